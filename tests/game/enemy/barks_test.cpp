// Ambient lines, the look-at, the player turn, the slap shake and the door bell.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "enemy/CameraShake.h"
#include "enemy/CharacterLookAtPlayer.h"
#include "enemy/DoorBell.h"
#include "enemy/FemaleAI.h"
#include "enemy/PlayerLookAtEnemy.h"
#include "enemy/RandomDialogues.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "flow/GameManager.h"
#include "flow/UI_Manager.h"
#include "game_world.h"
#include "world/EventName.h"

using engine::Quaternion;
using engine::Vector3;
using nlohmann::json;

namespace {

// A gameplay manager with a dialogue line and a sound manager, and nothing else.
struct Frame {
  // Builds the objects inside the given world and keeps plain pointers to them, so a Frame must
  // not be used after its world is gone. The fixture below therefore declares the world before the
  // frame.
  explicit Frame(gametest::GameWorld& world) {
    auto* ui = world.CreateWith<UI_Manager>("UI");
    line = world.Create("Line", ui->transform())->AddComponent<engine::Text>();
    ui->DialogueText = line;
    auto* audio = world.Create("Audio");
    effects = audio->AddComponent<engine::AudioSource>();
    // The tests count sound events exactly, so the source must not start by itself.
    effects->playOnAwake = false;
    auto* sm = audio->AddComponent<SoundManager>();
    sm->audioSource = effects;
    auto* gmObject = world.Create("GM");
    gm = gmObject->AddComponent<GameManager>();
    gm->uI_Manager = ui;
  }
  engine::Text* line = nullptr;
  engine::AudioSource* effects = nullptr;
  GameManager* gm = nullptr;
};

// Flattens the dialogue trace into (time, text) pairs in recorded order. Clearing the line is
// traced too, as an entry with empty text, so an empty result means that nothing was even cleared.
std::vector<std::pair<double, std::string>> Dialogue(gametest::GameWorld& world) {
  std::vector<std::pair<double, std::string>> out;
  for (auto& e : world.trace().OfKind("dialogue")) out.emplace_back(e["t"].get<double>(), e["text"].get<std::string>());
  return out;
}

class AmbientLinesTest : public ::testing::Test {
 protected:
  // Equal minimum and maximum fix the pause at 2 s, which lets the tests name the moment a line is
  // due without depending on a random draw.
  void SetUp() override {
    frame = std::make_unique<Frame>(world);
    ambient = world.CreateWith<RandomDialogues>("Ambient");
    ambient->dialogues = {"Where is the soap?"};
    ambient->dialogueSounds = {engine::AudioClip::Create("clips/TSoap", 1.0f)};
    ambient->_DurationMinTime = 2.0f;
    ambient->_DurationMaxTime = 2.0f;
    ambient->waitForDialog = true;  // cleared before the first frame
  }
  gametest::GameWorld world;
  std::unique_ptr<Frame> frame;
  RandomDialogues* ambient = nullptr;
};

// The line is due at 2 s and its clip lasts 1 s. The first run stops at 2.1 s, while the clip
// plays, and the second at 3.1 s, just after it ends.
TEST_F(AmbientLinesTest, ALineIsSpokenWithItsClipAndClearedWhenTheClipEnds) {
  world.StepSeconds(2.1f, 0.05f);
  EXPECT_FALSE(ambient->waitForDialog);
  EXPECT_EQ(frame->line->text(), "Where is the soap?");
  auto sounds = world.trace().OfKind("sound");
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0]["clip"], "clips/TSoap");
  EXPECT_EQ(sounds[0]["mode"], "oneshot");
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_EQ(frame->line->text(), "");
}

TEST_F(AmbientLinesTest, EachLineIsSpokenWithTheClipOfTheSameIndex) {
  // Lengths differ too, so a line held for another line's clip shows as well.
  ambient->dialogues = {"Where is the soap?", "This kitchen again.", "Is he studying?"};
  // Appended in the order of the new dialogues, behind the soap clip from SetUp, so that indices 1
  // and 2 line up.
  ambient->dialogueSounds.emplace_back(engine::AudioClip::Create("clips/TKitchen", 1.5f));
  ambient->dialogueSounds.emplace_back(engine::AudioClip::Create("clips/TStudy", 0.5f));
  const std::map<std::string, std::pair<std::string, double>> clipOf = {
      {"Where is the soap?", {"clips/TSoap", 1.0}},
      {"This kitchen again.", {"clips/TKitchen", 1.5}},
      {"Is he studying?", {"clips/TStudy", 0.5}},
  };
  // Long enough for the random picks to reach all three lines; the set check at the end relies on
  // it.
  world.StepSeconds(40.0f, 0.05f);
  const auto lines = world.trace().OfKind("dialogue");
  const auto sounds = world.trace().OfKind("sound");
  std::set<std::string> spoken;
  // Entries come in pairs, a line and then its clearing. The bound i + 1 < size drops a last line
  // that is still being spoken when the run stops.
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string text = lines[i]["text"];
    ASSERT_TRUE(clipOf.contains(text)) << "line " << i << ": \"" << text << "\"";
    spoken.insert(text);
    const auto& [clip, length] = clipOf.at(text);
    // Sound and line are paired by frame number rather than by position in the trace, so a clip
    // played a frame late, or two clips for one line, would fail the count.
    size_t withIt = 0;
    for (auto& s : sounds)
      if (s["frame"] == lines[i]["frame"]) {
        ++withIt;
        EXPECT_EQ(s["clip"], clip) << text;
      }
    EXPECT_EQ(withIt, 1u) << text;
    EXPECT_EQ(lines[i + 1]["text"], "") << "cleared after " << text;
    // One 0.05 s frame of tolerance plus rounding room: the 1.5 s kitchen clip may hold its line
    // from about 1.45 to 1.55 s, which stays clear of the other two lengths.
    EXPECT_NEAR(lines[i + 1]["t"].get<double>() - lines[i]["t"].get<double>(), length, 0.051) << text;
  }
  EXPECT_EQ(spoken.size(), 3u) << "the seed's picks cover every line";
}

// Held from 1.0 to 2.5 s, the component meets the end of its pause at 2.0 s and skips. The next
// pause runs from 2.0 to 4.0 s. Had it started at the release, the line would come at 4.5 s,
// outside both the 4.3 s run and the 0.11 s tolerance.
TEST_F(AmbientLinesTest, APauseEndingWhileHeldSkipsTheLineAndStartsANewPause) {
  world.StepSeconds(1.0f, 0.05f);
  ambient->waitForDialog = true;
  world.StepSeconds(1.5f, 0.05f);  // the pause ends at 2 s while held
  ambient->waitForDialog = false;
  world.StepSeconds(1.3f, 0.05f);  // 3.8 s: a postponed line would have been spoken by now
  EXPECT_TRUE(Dialogue(world).empty());
  world.StepSeconds(0.5f, 0.05f);
  auto lines = Dialogue(world);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].first, 4.0, 0.11) << "a fresh 2 s pause from the skip";
}

TEST_F(AmbientLinesTest, MissingClipsAreReportedAndNothingIsSpoken) {
  ambient->dialogueSounds.clear();
  // Five seconds cover more than two pauses of 2 s, so the silence cannot be a first pause still
  // running.
  world.StepSeconds(5.0f, 0.05f);
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error,
                                   "Please assign dialogues and sounds to the arrays in the inspector."));
  EXPECT_TRUE(Dialogue(world).empty());
}

// She faces +Z; the player stands at `degrees` off her facing, 4 units away.
struct LookCase {
  // The two flags are the expected outcome for this angle: whether the head look is applied and
  // whether the whole body turns. Both false means she ignores him.
  float degrees;
  bool head;
  bool body;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LookCase. It makes a failing case print its angle and expectation instead of raw bytes.
void PrintTo(const LookCase& c, std::ostream* os) {
  *os << c.degrees << " degrees: " << (c.head ? "head" : c.body ? "body" : "nothing");
}

class LookAtTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookAtTest, HeadWithinSixtyBodyBeyondOneFiftyNothingBetween) {
  const LookCase c = GetParam();
  gametest::GameWorld world;
  auto* mom = world.Create("Mother");
  auto* animator = mom->AddComponent<engine::Animator>();
  auto* look = mom->AddComponent<CharacterLookAtPlayer>();
  auto* player = world.Create("Player");
  const float rad = c.degrees * engine::Mathf::Deg2Rad;
  // She stays at the origin with no rotation, so his position doubles as the direction to him. At
  // 100 degrees it is about (3.94, 0, -0.69).
  Vector3 at{4 * std::sin(rad), 0, 4 * std::cos(rad)};
  // The threshold case must be exactly on it: scan single float steps of x either way.
  if (c.degrees == 150.0f) {
    const Vector3 start = at;
    // Even i steps x down and odd i steps it up, by i / 2 + 1 floats from the start: one down, one
    // up, two down, two up, and so on to 2000 each way. The angle is tested before the first step
    // and after each try.
    for (int i = 0; i < 4000 && Vector3::Angle(Vector3::forward(), at) != c.degrees; ++i) {
      at = start;
      for (int k = 0; k <= i / 2; ++k) at.x = std::nextafter(at.x, i % 2 ? 10.0f : -10.0f);
    }
  }
  player->transform()->setPosition(at);
  look->player = player;
  look->animator = animator;
  // Measured from the position read back from the transform, not from the computed vector.
  const float angle = Vector3::Angle(Vector3::forward(), player->transform()->position());
  if (c.degrees == 150.0f) {
    ASSERT_EQ(angle, 150.0f) << "the case must sit exactly on the threshold";
  }
  world.Step(1, 0.1f);  // Start sets isInitialized; the first Update runs in the same frame
  // Called by hand, after the frame, to apply the head look whose weight is checked next.
  look->OnAnimatorIK(0);
  if (c.head) {
    EXPECT_EQ(animator->lookAt().weight, 1.0f);
    EXPECT_EQ(animator->lookAt().position, player->transform()->position());
  } else {
    EXPECT_EQ(animator->lookAt().weight, 0.0f);
  }
  const float after = Vector3::Angle(mom->transform()->forward(), player->transform()->position());
  if (c.body) {
    EXPECT_LT(after, angle) << "she turns towards him";
  } else {
    // Exact equality, so even a slight turn in the head or nothing cases fails.
    EXPECT_EQ(mom->transform()->rotation(), Quaternion::identity());
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, LookAtTest,
                         ::testing::Values(LookCase{30, true, false}, LookCase{100, false, false},
                                           LookCase{150, false, false}, LookCase{170, false, true}),
                         [](const auto& p) { return "Degrees" + std::to_string(static_cast<int>(p.param.degrees)); });

// He stands straight ahead, where the head case would give weight 1. A weight of 0 can then come
// only from the guards: first the missing initialization, then the missing player.
TEST(LookAtTest, NothingBeforeTheFirstFrameOrWithoutAPlayer) {
  gametest::GameWorld world;
  auto* mom = world.Create("Mother");
  auto* animator = mom->AddComponent<engine::Animator>();
  auto* look = mom->AddComponent<CharacterLookAtPlayer>();
  look->animator = animator;
  auto* player = world.Create("Player");
  player->transform()->setPosition({0, 0, 4});
  look->player = player;
  look->OnAnimatorIK(0);
  EXPECT_EQ(animator->lookAt().weight, 0.0f) << "not initialized yet";
  look->player = nullptr;
  world.Step(1, 0.1f);
  look->OnAnimatorIK(0);
  EXPECT_EQ(animator->lookAt().weight, 0.0f);
}

TEST(PlayerLookAtEnemyTest, MissingEnemyWarnsAndPresentOneTurnsThePlayerLevel) {
  gametest::GameWorld world;
  auto* holder = world.Create("Holder");
  // Kept inactive until the player is assigned, so that the component wakes with exactly one
  // reference missing. The warning is expected on activation, before any frame has run.
  holder->SetActive(false);
  auto* turn = holder->AddComponent<PlayerLookAtEnemy>();
  auto* player = world.Create("Player");
  turn->player = player;
  holder->SetActive(true);
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "Player or Enemy Transform is not assigned!"));
  world.Step(5, 0.1f);
  EXPECT_EQ(player->transform()->rotation(), Quaternion::identity());

  auto* enemy = world.Create("Enemy");
  // The full direction would give a forward y of 3 / sqrt(34), about 0.51; the level one is (1, 0,
  // 0).
  enemy->transform()->setPosition({5, 3, 0});  // to his right and above
  turn->enemy = enemy;
  // The enemy is assigned while the component is already running, and five seconds give the turn
  // time to finish.
  world.StepSeconds(5.0f, 0.05f);
  const Vector3 f = player->transform()->forward();
  EXPECT_NEAR(f.x, 1.0f, 1e-3) << "turned to face her";
  EXPECT_NEAR(f.y, 0.0f, 1e-5) << "the height difference is ignored";
}

TEST(CameraShakeTest, SlapJoltsRightThenLeftThenSettlesExactlyWhereItWas) {
  gametest::GameWorld world;
  auto* cam = world.Create("Camera");
  cam->transform()->setLocalPosition({1, 2, 3});
  auto* shake = cam->AddComponent<CameraShake>();
  // Duration 2.5: steps of 0.5, 0.25 and 0.75 s, whole numbers of 1/16 s frames.
  const float dt = 0.0625f;
  shake->SlapEffect(2.5f, 0.4f);
  world.Step(8, dt);
  EXPECT_NEAR(cam->transform()->localPosition().x, 1.4f, 1e-4);
  // From x = 1 the first jolt adds the full 0.4, giving 1.4, and the second ends half that far on
  // the other side, at 0.8.
  world.Step(4, dt);
  EXPECT_NEAR(cam->transform()->localPosition().x, 0.8f, 1e-4);
  world.Step(12, dt);
  // Compared exactly, because the end must restore the remembered position and not merely come
  // close to it.
  EXPECT_EQ(cam->transform()->localPosition().x, 1.0f);
  EXPECT_EQ(cam->transform()->localPosition().y, 2.0f);
  EXPECT_EQ(cam->transform()->localPosition().z, 3.0f);
}

TEST(CameraShakeTest, OverlappingShakesLeaveTheLastFinishersStart) {
  gametest::GameWorld world;
  auto* cam = world.Create("Camera");
  auto* shake = cam->AddComponent<CameraShake>();
  shake->SlapEffect(0.3f, 0.4f);
  // The first jolt takes a fifth of the duration, here 0.06 s, so 0.04 s stops while the camera is
  // still moving outwards.
  world.Step(4, 0.01f);
  const float midway = cam->transform()->localPosition().x;
  ASSERT_GT(midway, 0.05f);
  shake->SlapEffect(0.3f, 0.4f);  // remembers the moved position
  // Well past both shakes. The second one ends last and puts back its own start, the midway point,
  // rather than the original 0.
  world.StepSeconds(1.0f, 0.01f);
  EXPECT_EQ(cam->transform()->localPosition().x, midway);
}

TEST(DoorBellTest, EveryTapRingsWritesTheLineAndRestartsHerBellHandling) {
  gametest::GameWorld world;
  Frame frame(world);
  auto sounds = std::make_unique<SoundsData>();
  sounds->id = "data/TBellSounds";
  sounds->_BellSound = engine::AudioClip::Create("clips/TBell", 1.0f);
  sounds->_MomBellTriggerSound = engine::AudioClip::Create("clips/TBellTrigger", 2.0f);
  // The database takes ownership of the asset and returns a base pointer, hence the downcast.
  frame.gm->SoundData = static_cast<SoundsData*>(engine::AssetDatabase::Add(std::move(sounds)));
  auto* mom = world.CreateWith<FemaleAI>("Mother");
  mom->bellRingingDuration = 6.0f;
  frame.gm->_femaleAI = mom;
  auto* bellObject = world.Create("DoorBell");
  bellObject->setTag("DoorBell");
  bellObject->AddComponent<EventName>()->funnelEventName = "DoorBell";
  auto* bell = bellObject->AddComponent<DoorBell>();
  world.Step(1, 0.1f);
  // Drops whatever the first frame traced, so the counts below belong to the tap alone.
  world.trace().Clear();

  // No frame is stepped before the checks: both lines, both sounds and the state change have to
  // happen inside this call.
  bell->PlaybellSound();
  auto lines = Dialogue(world);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front().second, "The bell is ringing!");
  EXPECT_EQ(lines.back().second, "I wonder whos at the door this hour ill go check.");
  EXPECT_EQ(frame.line->text(), "I wonder whos at the door this hour ill go check.") << "her answer stays up";
  EXPECT_EQ(mom->currentState, FemaleAI::MomState::BellRing);
  auto played = world.trace().OfKind("sound");
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0]["clip"], "clips/TBell");
  EXPECT_EQ(played[1]["clip"], "clips/TBellTrigger");

  world.StepSeconds(3.0f, 0.1f);
  // The value has to lie at or below 15 for the bell handling to show, since a larger countdown is
  // kept as it is. Here 12 becomes 18.
  mom->timer = 12.0f;  // a warning that began meanwhile
  mom->isTimerActive = true;
  world.trace().Clear();
  bell->PlaybellSound();
  played = world.trace().OfKind("sound");
  ASSERT_EQ(played.size(), 2u) << "the second tap rings again";
  EXPECT_EQ(played[0]["clip"], "clips/TBell");
  EXPECT_EQ(played[1]["clip"], "clips/TBellTrigger");
  lines = Dialogue(world);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front().second, "The bell is ringing!");
  EXPECT_EQ(lines.back().second, "I wonder whos at the door this hour ill go check.");
  EXPECT_EQ(mom->timer, 18.0f) << "her bell handling ran again";
  EXPECT_FALSE(mom->isTimerActive);
  EXPECT_FALSE(world.log().Contains(engine::LogLevel::Error, "EventName"));
}

}  // namespace
