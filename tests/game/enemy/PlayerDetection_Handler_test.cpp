/*
 * Plays a mother's sight and the catch that follows in a small house built from JSON, and checks
 * each stage against game time. Contact with her sight box prepares a ray; a ray that hits the boy
 * clears isSoundTrigger once, freezes him and starts the approach, the scolding and the slap.
 * AfterFunc then fades, and loads the next punishment scene or shows the failure panel. Some tests
 * call AfterFunc directly to reach that last stage without a catch. The controller must be
 * registered before a scene is loaded, and the counters pass between stages through the
 * preferences.
 */
#include "enemy/PlayerDetection_Handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/ApplicationManager.h"
#include "audio/SoundManager.h"
#include "enemy/CharacterLookAtPlayer.h"
#include "enemy/FemaleAI.h"
#include "enemy/RandomDialogues.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/content.h"
#include "engine/navigation.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/time.h"
#include "game_world.h"
#include "player/move/core/Player.h"
#include "player/camera/TovikCameraRotation.h"
#include "tasks/DogController.h"

namespace {

using engine::Prefs;
using engine::Vector3;
using MomState = FemaleAI::MomState;

// Frames of a binary fraction of a second, so that "exactly 1 s" is exact.
constexpr float kDt = 1.0f / 16.0f;

// Compared with the spoken lines byte by byte, so the curly apostrophes and dashes are written as
// escapes; a plain apostrophe would not match. Line i goes with clip i of kLineClips.
const char* const kLines[] = {
    "Alax, there you are. You\u2019ve been sneaking around again.",
    "I told you, you have to study. If you don\u2019t, I\u2019ll punish you again. Do you understand?",
    "I\u2014I was just... I was just getting some air. I wasn\u2019t",
    "Don\u2019t lie to me. You know what happens when you disobey.",
    "This time, no excuses",
};
const char* const kLineClips[] = {"clips/momChat1", "clips/momChat2", "clips/momChat3", "clips/momChat4",
                                  "clips/momChat5"};

void AddMotherController() {
  // Each test and each case comes through here, so an entry that is already there is kept. The
  // scene text names the controller by this id, which must be registered before the load.
  if (engine::AssetDatabase::Find("anim/test_mother")) return;
  auto c = std::make_unique<engine::AnimatorController>();
  c->id = "anim/test_mother";
  for (const char* s : {"Idle", "Walking", "Washing", "Slap"}) c->AddState(s);
  engine::AssetDatabase::Add(std::move(c));
}

struct Layout {
  Vector3 boy{0, 0, 8};   // the mother stands at the origin looking along +z
  bool wall = false;      // a wall between them at z = 4
  bool dog = false;
  // 18432 is 2048 + 16384, two layer bits. The floor and the mother are on other layers, so the
  // ray passes through them and can end only at a wall or at something on the Player layer.
  int layerMask = 18432;  // Player | Walls
  std::string sequence = R"(["SweepKitchen", "SweepHall", "SweepYard"])";
  std::string own = R"([{"ref": "Mother"}])";  // her _OwnObjects
  std::string extra;                           // more objects, each with a leading comma
  // Where her sight sits: "child" of the mother (as in the house), or a top-level object
  // listed "before" or "after" her, so that it updates before or after she does.
  std::string vision = "child";
};

std::string VisionPath(const Layout& s) { return s.vision == "child" ? "Mother/Vision" : "Vision"; }

std::string V(Vector3 v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// The house reduced to what the catch touches: the mother at her place (which is also her
// room point) with her sight in front of her, the boy, his camera, the panels, the effects
// channel, and a countdown too long to matter.
std::string House(const Layout& s) {
  // The box is 14 deep and centred 7 ahead, so it covers z 0 to 14 and x -2 to 2: the boy at (0,
  // 0, 8) is inside, at (12, 0, -12) well outside. sceneSequence and SceneEventName go by the same
  // index, so SweepKitchen is reported as Sweeping. The mother stands at the origin, so the same
  // position serves for a child and for a top-level object.
  const std::string vision = R"(
      {"name": "Vision", "layer": "Ignore Raycast", "position": [0, 1.6, 0], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [4, 3.4, 14], "center": [0, 0, 7]},
        {"type": "PlayerDetection_Handler", "_OwnObjects": )" + s.own + R"(, "_LayerMask": )" +
         std::to_string(s.layerMask) + R"(, "_FemaleAI": {"ref": "Mother"}, "_Animator": {"ref": "Mother"},
         "_Camera": {"ref": "PunishCam"}, "_CameraShake": {"ref": "PunishCam"},
         "sceneSequence": )" + s.sequence + R"(, "SceneEventName": ["Sweeping", "Dishes", "Laundry"],
         "AIFace": {"ref": "Mother/Face"}, "PlayerCamera": {"ref": "Boy/Camera"}}]})";
  std::string dog = s.dog ? R"(,
    {"name": "Dog", "position": [-8, 0, 0], "components": [{"type": "DogController", "_FemaleAI": {"ref": "Mother"}}]})"
                          : "";
  std::string wall = s.wall ? R"(,
    {"name": "Wall", "layer": "Walls", "position": [0, 1.25, 4], "components": [{"type": "BoxCollider", "size": [6, 2.5, 0.2]}]})"
                            : "";
  // The boy's camera is turned 90 degrees, towards +x, so that the later turn to her face is a
  // real one. Her speed of 2.5 covers at most 4 of the 8 units to him in the 1.6 s before she
  // stops, so by default the scolding comes before the slap.
  return R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "Tuning", "components": [{"type": "CorvaneDataManager", "_ServerGameData": {"minTimer": 500, "maxTimer": 500}}]},
    {"name": "Analytics", "components": [{"type": "AnalyticsManager"}, {"type": "AnalyticsStarter"}]},
    {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
                                     {"type": "SoundManager", "audioSource": {"ref": "Sound"}, "loopAudioSource": {"ref": "Sound"}}]},
    {"name": "Ambient", "components": [{"type": "RandomDialogues"}]},
    {"name": "UI", "components": [{"type": "UI_Manager", "DialogueText": {"ref": "UI/Line"}, "fadeScreen": {"ref": "UI/Fade"},
                                   "GameFailedCanvas": {"ref": "UI/Failed"}}],
     "children": [{"name": "Line", "components": [{"type": "Text"}]}, {"name": "Fade", "active": false},
                  {"name": "Failed", "active": false}, {"name": "Controls"}]},
    {"name": "Manager", "components": [{"type": "GameManager", "uI_Manager": {"ref": "UI"}, "movementController": {"ref": "Boy"},
                                        "SoundData": "data/SoundsData", "_RandomDialogues": {"ref": "Ambient"},
                                        "_femaleAI": {"ref": "Mother"}, "PlayerCanvas": {"ref": "UI/Controls"}}]},
    {"name": "Spot", "position": [0, 0, 0]},
    {"name": "PunishCam", "active": false, "position": [2, 1.6, 6], "components": [{"type": "Camera"}, {"type": "CameraShake"}]},
    {"name": "Boy", "tag": "Player", "layer": "Player", "position": )" + V(s.boy) + R"(, "components": [
      {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]}, {"type": "Player"}],
     "children": [{"name": "Camera", "position": [0, 1.6, 0], "rotation": [0, 90, 0], "components": [{"type": "TovikCameraRotation"}]}]},
    )" + (s.vision == "before" ? vision + "," : "") + R"(
    {"name": "Mother", "layer": "Enemy", "components": [
      {"type": "NavMeshAgent", "speed": 2.5, "angularSpeed": 0, "updateRotation": false},
      {"type": "Animator", "controller": "anim/test_mother"},
      {"type": "CharacterLookAtPlayer", "enabled": false, "player": {"ref": "Boy"}, "animator": {"ref": "Mother"}},
      {"type": "FemaleAI", "_Animator": {"ref": "Mother"}, "agent": {"ref": "Mother"}, "originalPosition": {"ref": "Spot"},
       "roomPosition": {"ref": "Spot"}, "_PlayerDetection_Handler": {"ref": ")" + VisionPath(s) + R"("}}],
     "children": [
      {"name": "Face", "position": [0, 1.7, 0.1]})" + (s.vision == "child" ? "," + vision : "") + R"(]})" +
         (s.vision == "after" ? "," + vision : "") + dog + wall + s.extra + "]}";
}

// The tests tell the stages apart by three fields of the sight: isSoundTrigger is true until he is
// caught, startRaycast while a prepared ray waits for a hit, taskComplete from the slap on. The
// pointers are taken from the house, so no test uses them after a punishment scene has replaced
// it.
class CatchTest : public ::testing::Test {
 protected:
  void SetUp() override { ApplicationManager::ResetForTests(); }

  void Load(const Layout& s = {}) {
    AddMotherController();
    ASSERT_TRUE(world.LoadSceneJson(House(s), "House")) << world.error();
    sight = world.Find(VisionPath(s))->GetComponent<PlayerDetection_Handler>();
    mother = world.Find("Mother")->GetComponent<FemaleAI>();
    agent = world.Find("Mother")->GetComponent<engine::NavMeshAgent>();
    boy = world.Find("Boy")->GetComponent<Tovik::Player>();
    camera = world.Find("Boy/Camera");
    if (s.dog) dog = world.Find("Dog")->GetComponent<DogController>();
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const auto& e : world.trace().OfKind("dialogue")) out.push_back(e["text"].get<std::string>());
    return out;
  }
  int Count(const std::string& line) {
    int n = 0;
    for (const auto& l : Lines()) n += l == line;
    return n;
  }
  // Steps frame by frame until `done`; the game time it then holds.
  double StepUntil(const std::function<bool()>& done, float limitSeconds = 60.0f) {
    // The limit is turned into frames: 60 s / 0.0625 s = 960. Running out fails the test but does
    // not end it, and the time returned is then that of the last frame.
    EXPECT_TRUE(world.StepUntil(done, static_cast<int>(limitSeconds / kDt), kDt));
    return engine::Time::time;
  }
  bool Active(const char* path) { return world.Find(path) && world.Find(path)->activeSelf(); }

  gametest::GameWorld world;
  PlayerDetection_Handler* sight = nullptr;
  FemaleAI* mother = nullptr;
  engine::NavMeshAgent* agent = nullptr;
  Tovik::Player* boy = nullptr;
  engine::SceneObject* camera = nullptr;
  DogController* dog = nullptr;
};

TEST_F(CatchTest, SeenWhileSheChecksHisRoomHeIsIgnoredUntilTheCheckEnds) {
  Layout s;
  s.boy = {12, 0, -12};
  Load(s);
  world.Step(1, kDt);
  mother->ChangeState(MomState::CheckingRoom);  // her room point is where she stands
  world.Find("Boy")->transform()->setPosition({0, 0, 8});
  // Four seconds in plain view: her state alone has to hold back the ray, so startRaycast stays
  // false and no ray is left waiting.
  world.StepSeconds(4.0f, kDt);
  EXPECT_EQ(mother->currentState, MomState::CheckingRoom);
  EXPECT_FALSE(sight->startRaycast);
  EXPECT_TRUE(sight->isSoundTrigger);
  EXPECT_TRUE(boy->CanMove);
  // The check ends with him missing: she follows, and her sight now finds him.
  StepUntil([&] { return !sight->isSoundTrigger; }, 5.0f);
  EXPECT_EQ(mother->currentState, MomState::MoveToDynamicLocation);
  EXPECT_FALSE(boy->CanMove);
}

TEST_F(CatchTest, SheLooksOnlyAtTheBoyHimselfAndNotAtHerOwnColliders) {
  struct Case {
    const char* what;
    Layout layout;
  };
  Layout decoy;  // a "Player"-tagged stand-in without the boy's component in full view
  decoy.boy = {12, 0, -12};
  decoy.extra = R"(,
    {"name": "Decoy", "tag": "Player", "layer": "Player", "position": [0, 0, 8], "components": [
      {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]}]})";
  Layout own;  // the boy himself listed among her own colliders
  own.own = R"([{"ref": "Mother"}, {"ref": "Boy"}])";
  // Each rule is tried in a world of its own for 16 frames. An ordinary catch begins within that
  // second, so an untouched isSoundTrigger means the collider was passed over, not that time ran
  // out.
  for (const Case& c : {Case{"tagged without Player", decoy}, Case{"one of her own", own}}) {
    SCOPED_TRACE(c.what);
    gametest::GameWorld fresh;
    AddMotherController();
    ASSERT_TRUE(fresh.LoadSceneJson(House(c.layout), "House")) << fresh.error();
    auto* handler = fresh.Find(VisionPath(c.layout))->GetComponent<PlayerDetection_Handler>();
    fresh.StepSeconds(1.0f, kDt);
    EXPECT_FALSE(handler->startRaycast);
    EXPECT_TRUE(handler->isSoundTrigger);
    EXPECT_TRUE(fresh.Find("Boy")->GetComponent<Tovik::Player>()->CanMove);
  }
}

TEST_F(CatchTest, RayIntoAWallIsDroppedAndPreparedAgainOnTheNextStep) {
  Layout s;
  s.wall = true;
  Load(s);
  // Three frames give time for the contact, the ray and its drop. A hit on the wall has to clear
  // startRaycast, or the old ray would stay in use and the origin below could not follow her.
  world.Step(3, kDt);
  EXPECT_FALSE(sight->startRaycast);
  EXPECT_TRUE(sight->isSoundTrigger);
  EXPECT_NEAR(sight->origin.x, 0.0f, 1e-4f);
  // Each step prepares a fresh ray from where she stands now.
  world.Find("Mother")->transform()->setPosition({0.5f, 0, 0});
  world.Step(1, kDt);
  EXPECT_NEAR(sight->origin.x, 0.5f, 1e-4f);
  EXPECT_TRUE(boy->CanMove);
  world.Find("Wall")->SetActive(false);
  world.Step(1, kDt);
  EXPECT_FALSE(sight->isSoundTrigger);
  EXPECT_FALSE(boy->CanMove);
}

TEST_F(CatchTest, ARayThatHitsNothingStaysPendingWithItsFirstOriginAndDirection) {
  Layout s;
  // With an empty mask the ray neither hits nor is dropped, so it stays pending. While
  // startRaycast is true no new ray is prepared, which is why origin and direction are compared
  // exactly after she has moved.
  s.layerMask = 0;  // nothing can be hit
  Load(s);
  world.Step(3, kDt);
  ASSERT_TRUE(sight->startRaycast);
  const Vector3 origin = sight->origin, direction = sight->direction;
  EXPECT_NEAR(direction.magnitude(), 1.0f, 1e-5f);
  world.Find("Mother")->transform()->setPosition({1, 0, 0});
  world.Step(3, kDt);
  EXPECT_TRUE(sight->startRaycast);
  EXPECT_TRUE(sight->origin == origin);
  EXPECT_TRUE(sight->direction == direction);
  EXPECT_TRUE(sight->isSoundTrigger);
}

TEST_F(CatchTest, SeenInHisRoomHeIsNeverCaughtAndADogThatSentHerIsCalmed) {
  Layout s;
  s.dog = true;
  Load(s);
  mother->isPlayerInRoom = true;
  world.Step(1, kDt);
  // A quiet dog is left alone while she is not heading for him.
  world.Step(3, kDt);
  EXPECT_FALSE(dog->isConditionFalse);
  EXPECT_EQ(mother->currentState, MomState::ReturningToOriginal);

  // Barking sends her to him, and only now may the sight act on the dog: it ends the barking and
  // sets isConditionFalse, the flag that stayed false above while she was not heading for him.
  dog->StartBarking();
  world.Step(3, kDt);
  EXPECT_FALSE(dog->isBarking);
  EXPECT_FALSE(dog->catchPlayer);
  EXPECT_TRUE(dog->isConditionFalse);
  EXPECT_TRUE(world.Find("Mother")->GetComponent<CharacterLookAtPlayer>()->enabled());

  world.StepSeconds(10.0f, kDt);
  EXPECT_TRUE(sight->isSoundTrigger);
  EXPECT_FALSE(sight->taskComplete);
  EXPECT_TRUE(boy->CanMove);
  EXPECT_EQ(Count(kLines[0]), 0);
}

TEST_F(CatchTest, ASecondSightingOnlyClearsTheDogsFlagAndRefreshesHerDestination) {
  Layout s;
  s.dog = true;
  Load(s);
  world.Step(3, kDt);
  ASSERT_FALSE(sight->isSoundTrigger);
  ASSERT_TRUE(sight->startRaycast);

  // He is pushed along the line of the pending ray (it aims at his feet); the dog barks again.
  world.StepSeconds(0.5f, kDt);
  const Vector3 further{0, 0, 6};
  // He goes from z = 8 to z = 6 with x unchanged, so the pending ray still meets him. At 2.5 units
  // a second she is still well short of 6 by then, so he remains ahead of her.
  world.Find("Boy")->transform()->setPosition(further);
  dog->StartBarking();
  world.Step(1, kDt);
  EXPECT_FALSE(dog->catchPlayer);
  EXPECT_EQ(mother->currentState, MomState::MoveToDynamicLocation);
  world.Step(1, kDt);
  EXPECT_LT(Vector3::Distance(agent->destination(), further), 0.3f);

  // One approach only: each scolding line is said once.
  StepUntil([&] { return Count(kLines[4]) > 0; }, 40.0f);
  world.StepSeconds(3.0f, kDt);
  for (const char* line : kLines) EXPECT_EQ(Count(line), 1) << line;
  int freezes = 0;
  for (const auto& e : world.trace().OfKind("state")) freezes += e["field"] == "isSoundTrigger";
  EXPECT_EQ(freezes, 1);
}

TEST_F(CatchTest, TheCatchFreezesHimTurnsHisViewScoldsSlapsFadesAndLoadsThePunishment) {
  Load();
  // The record of plays is static, so it is emptied here before the slap's one-shots are counted.
  engine::SilentAudio::Clear();
  world.Step(1, kDt);
  const double seen = StepUntil([&] { return !sight->isSoundTrigger; }, 1.0f);
  EXPECT_FALSE(boy->CanMove);
  EXPECT_TRUE(world.Find("Ambient")->GetComponent<RandomDialogues>()->waitForDialog);
  EXPECT_FALSE(agent->isStopped());

  // 1.6 s later she stops and his view starts to turn; it ends on her face 1 s after that.
  const double stopped = StepUntil([&] { return agent->isStopped(); }, 3.0f);
  // 1.6 s is not a whole number of frames but 25.6 of them, so the stop comes on the 26th, at
  // 1.625 s. The tolerance of one frame covers this.
  EXPECT_NEAR(stopped - seen, 1.6, kDt + 1e-6);
  EXPECT_FALSE(camera->GetComponent<Tovik::TovikCameraRotation>()->enabled());
  const double faced = StepUntil([&] { return Count(kLines[0]) > 0; }, 3.0f);
  EXPECT_NEAR(faced - stopped, 1.0, kDt + 1e-6);
  // The face is at height 1.7 and the camera at 1.6, so a view turned to the mother's feet would
  // miss the limit of 0.01 degrees by far.
  const Vector3 toFace = world.Find("Mother/Face")->transform()->position() - camera->transform()->position();
  EXPECT_LT(Vector3::Angle(camera->transform()->forward(), toFace), 0.01f);
  EXPECT_FALSE(Active("UI/Controls"));
  EXPECT_TRUE(ApplicationManager::disableTouch);
  EXPECT_TRUE(world.Find("Mother")->GetComponent<CharacterLookAtPlayer>()->enabled());
  EXPECT_EQ(mother->_Animator->GetCurrentStateName(), "Idle");

  // Five lines, each on the effects channel for its clip's length, the next right after.
  auto* channel = world.Find("Sound")->GetComponent<engine::AudioSource>();
  double start = faced;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(kLines[i]);
    ASSERT_NE(channel->clip.get(), nullptr);
    EXPECT_EQ(channel->clip->id, kLineClips[i]);
    EXPECT_TRUE(channel->isPlaying());
    EXPECT_EQ(Lines().back(), kLines[i]);
    // A change of clip marks the next line, so the current clip is held by address and the loop
    // waits until the channel has another. start moves on with each line, so a late frame is not
    // carried over to the next.
    const engine::AudioClip* clip = channel->clip.get();
    const double next = StepUntil([&] { return channel->clip.get() != clip; }, 10.0f);
    EXPECT_NEAR(next - start, clip->length, kDt + 1e-6);
    start = next;
  }
  EXPECT_EQ(channel->clip.get(), nullptr);  // the last line takes its clip along
  // After the last line she walks in and slaps him.
  EXPECT_FALSE(agent->isStopped());
  EXPECT_FALSE(world.Find("Ambient")->GetComponent<RandomDialogues>()->waitForDialog);
  const double slap = StepUntil([&] { return sight->taskComplete; }, 10.0f);
  EXPECT_EQ(Lines().back(), "Come Here");
  EXPECT_EQ(mother->_Animator->GetCurrentStateName(), "Slap");
  EXPECT_TRUE(mother->_Animator->applyRootMotion);
  EXPECT_FALSE(world.Find("Boy")->activeSelf());
  EXPECT_TRUE(Active("PunishCam"));
  int slapSounds = 0;
  for (const auto& p : engine::SilentAudio::plays())
    slapSounds += p.oneShot && (p.clip == "clips/MomDetection" || p.clip == "clips/MomSlap");
  EXPECT_EQ(slapSounds, 2);

  // The shake jolts the punishment camera 0.2 s later and puts it back.
  engine::Transform* cam = world.Find("PunishCam")->transform();
  const Vector3 rest = cam->localPosition();
  float jolt = 0;
  // Eight frames make 0.5 s, past the 0.2 s delay. The largest offset is kept because the shake is
  // brief, and the exact comparison afterwards shows that the start position is put back, not just
  // approached.
  for (int i = 0; i < 8; ++i) {
    world.Step(1, kDt);
    jolt = std::max(jolt, std::fabs(cam->localPosition().x - rest.x));
  }
  EXPECT_GT(jolt, 0.1f);
  EXPECT_TRUE(cam->localPosition() == rest);

  const double fade = StepUntil([&] { return Active("UI/Fade"); }, 2.0f);
  // 1 s is exactly 16 frames and all times are multiples of 1/16, so equality can be asked for.
  EXPECT_DOUBLE_EQ(fade - slap, 1.0);
  const double load = StepUntil([&] { return engine::SceneManager::GetActiveScene().name == "SweepKitchen"; }, 2.0f);
  // The load is carried out at the start of the frame after it was asked for.
  EXPECT_DOUBLE_EQ(load - kDt - fade, 1.0);
  // Both keys were absent and count as 0: one punishment is added, and the index already points at
  // the next scene, SweepHall.
  EXPECT_EQ(Prefs::GetInt("FailedAttempts", -1), 1);
  EXPECT_EQ(Prefs::GetInt("CurrentSceneIndex", -1), 1);
  bool reported = false;
  for (const auto& e : world.trace().OfKind("analytics"))
    reported |= e["name"] == "PunishmentEventDetails" && e["params"]["location"] == "Home" &&
                e["params"]["sublocation"] == "Sweeping";
  EXPECT_TRUE(reported);
}

// Her sight re-sends her towards him every frame while its ray hits him; whether it updates
// before or after her, and wherever it sits in the scene, she still arrives and slaps him.
TEST_F(CatchTest, SheArrivesAndSlapsWhereverHerSightSitsAndWhenItUpdates) {
  for (const char* place : {"child", "before", "after"}) {
    SCOPED_TRACE(place);
    gametest::GameWorld fresh;
    AddMotherController();
    Layout s;
    s.vision = place;
    ASSERT_TRUE(fresh.LoadSceneJson(House(s), "House")) << fresh.error();
    auto* handler = fresh.Find(VisionPath(s))->GetComponent<PlayerDetection_Handler>();
    // Five lines take well under 30 s; she walks the last few metres in two more.
    EXPECT_TRUE(fresh.StepUntil([&] { return handler->taskComplete; }, static_cast<int>(40.0f / kDt), kDt));
    EXPECT_EQ(fresh.trace().OfKind("dialogue").back()["text"], "Come Here");
  }
}

TEST_F(CatchTest, ThreePunishmentsServedShowTheFailurePanelInstead) {
  struct Case {
    int failed;
    bool loads;
  };
  // The stored count decides before it is raised: 2 is below three, so it becomes 3 and a scene
  // loads; 3 and anything above, such as 7, show the panel.
  for (Case c : {Case{2, true}, Case{3, false}, Case{7, false}}) {
    SCOPED_TRACE(c.failed);
    gametest::GameWorld fresh;
    Prefs::SetInt("FailedAttempts", c.failed);
    Prefs::SetInt("CurrentSceneIndex", 1);
    AddMotherController();
    Layout s;
    s.boy = {12, 0, -12};  // out of her sight
    ASSERT_TRUE(fresh.LoadSceneJson(House(s), "House")) << fresh.error();
    auto* handler = fresh.Find(VisionPath(s))->GetComponent<PlayerDetection_Handler>();
    auto* channel = fresh.Find("Sound")->GetComponent<engine::AudioSource>();
    fresh.Step(1, kDt);
    EXPECT_EQ(handler->failedCount, c.failed);
    std::string error;
    // A clip is put on the channel only so that its removal can be seen in the failure cases,
    // along with the mute.
    channel->clip = engine::AudioClip::Load("clips/Clock", error);
    handler->AfterFunc();
    const double slap = engine::Time::time;
    ASSERT_TRUE(fresh.StepUntil([&] { return fresh.Find("UI/Fade")->activeSelf(); }, 40, kDt));
    const double fade = engine::Time::time;
    EXPECT_DOUBLE_EQ(fade - slap, 1.0);
    // The load is carried out at the start of the frame after it was asked for.
    ASSERT_TRUE(fresh.StepUntil([&] {
      return c.loads ? engine::SceneManager::GetActiveScene().name != "House" : fresh.Find("UI/Failed")->activeSelf();
    }, 40, kDt));
    // The panel shows in the frame that asks for it, 1 s after the fade, while the scene load
    // takes one frame more, so 1.0625 s.
    EXPECT_DOUBLE_EQ(engine::Time::time - fade, c.loads ? 1.0 + kDt : 1.0);
    fresh.StepSeconds(0.5f, kDt);
    if (c.loads) {
      EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "SweepHall");
      EXPECT_EQ(Prefs::GetInt("FailedAttempts", -1), 3);
      EXPECT_EQ(Prefs::GetInt("CurrentSceneIndex", -1), 2);
    } else {
      EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "House");
      EXPECT_TRUE(fresh.Find("UI/Failed")->activeSelf());
      // Failing deletes the count, so the next run starts from none, but leaves CurrentSceneIndex
      // at 1, since no scene was used up.
      EXPECT_FALSE(Prefs::HasKey("FailedAttempts"));
      EXPECT_EQ(Prefs::GetInt("CurrentSceneIndex", -1), 1);
      EXPECT_TRUE(channel->mute);
      EXPECT_EQ(channel->clip.get(), nullptr);
    }
  }
}

TEST_F(CatchTest, RunningPastTheLastPunishmentWipesTheStoreAndStartsTheListAgain) {
  // Three scenes have the indices 0 to 2, so 3 is one past the end. The wipe has to come before
  // the new index is stored; in the other order no CurrentSceneIndex would be left. The count of 1
  // goes with the rest, so FailedAttempts is not stored for this punishment.
  Prefs::SetInt("CurrentSceneIndex", 3);
  Prefs::SetInt("FailedAttempts", 1);
  Prefs::SetInt("Door_4", 1);
  Prefs::SetInt("music_enabled", 0);
  Prefs::SetString("InventoryData", "{\"keys\":[]}");
  Layout s;
  s.boy = {12, 0, -12};
  Load(s);
  world.Step(1, kDt);
  sight->AfterFunc();
  world.StepSeconds(2.5f, kDt);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "SweepKitchen");
  EXPECT_EQ(Prefs::Keys(), std::vector<std::string>{"CurrentSceneIndex"});
  EXPECT_EQ(Prefs::GetInt("CurrentSceneIndex", -1), 1);
}

TEST_F(CatchTest, ABadSavedSceneIndexStartsTheListOverWithoutWipingTheStore) {
  // A negative index is damage, not a finished list, so it is logged and treated as 0, while the
  // other keys stay.
  Prefs::SetInt("CurrentSceneIndex", -4);
  Prefs::SetInt("Door_4", 1);
  Layout s;
  s.boy = {12, 0, -12};
  Load(s);
  world.Step(1, kDt);
  sight->AfterFunc();
  world.StepSeconds(2.5f, kDt);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "SweepKitchen");
  EXPECT_EQ(Prefs::GetInt("Door_4", 0), 1);
  EXPECT_EQ(Prefs::GetInt("CurrentSceneIndex", -1), 1);
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "CurrentSceneIndex"));
}

TEST_F(CatchTest, AnEmptySceneListLoadsNothingAndLosesNothing) {
  Prefs::SetInt("CurrentSceneIndex", 2);
  Prefs::SetInt("FailedAttempts", 1);
  Prefs::SetInt("Door_4", 1);
  Layout s;
  s.boy = {12, 0, -12};
  // With no scene to go to, the wipe for a finished list must not happen either: index 2 is past
  // the end of an empty list, yet the door, the count and the index are all kept.
  s.sequence = "[]";
  Load(s);
  world.Step(1, kDt);
  sight->AfterFunc();
  world.StepSeconds(2.5f, kDt);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "House");
  EXPECT_EQ(Prefs::GetInt("Door_4", 0), 1);
  EXPECT_EQ(Prefs::GetInt("FailedAttempts", -1), 1);
  EXPECT_EQ(Prefs::GetInt("CurrentSceneIndex", -1), 2);
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "sceneSequence"));
}

TEST_F(CatchTest, ArrivingBeforeTheScoldingEndsSlapsAtOnceAndCutsTheRemainingLines) {
  Layout s;
  s.boy = {0, 0, 2.5f};  // she is on him within the 1.6 s before she stops
  Load(s);
  world.Step(1, kDt);
  const double seen = StepUntil([&] { return !sight->isSoundTrigger; }, 1.0f);
  const double slap = StepUntil([&] { return sight->taskComplete; }, 3.0f);
  EXPECT_LT(slap - seen, 1.6);
  const double load = StepUntil([&] { return engine::SceneManager::GetActiveScene().name == "SweepKitchen"; }, 4.0f);
  // The later stages keep their times when the scolding is cut: 1 s to the fade and 1 s to the
  // load, plus the frame for carrying it out.
  EXPECT_DOUBLE_EQ(load - kDt - slap, 2.0);
  EXPECT_EQ(Count("Come Here"), 1);
  // The slap has to cancel the pending scolding, or the lines would still be spoken over the fade.
  EXPECT_EQ(Count(kLines[4]), 0);
}

}  // namespace
