// The mother's cycle: countdown, warning, room check, follow, bell and clock loop, observed
// through the trace (dialogue line, sounds, animation states, state changes).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "enemy/CharacterLookAtPlayer.h"
#include "enemy/DoorBell.h"
#include "enemy/FemaleAI.h"
#include "enemy/PlayerDetection_Handler.h"
#include "enemy/RandomDialogues.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/navigation.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "game_world.h"
#include "player/move/core/Player.h"

using engine::Vector3;
using nlohmann::json;
using State = FemaleAI::MomState;

namespace {

// Frame length for the mother's tests. An event due between two frames appears on the next one, so
// the time checks allow one kDt for each wait in the chain, plus a little for rounding.
constexpr float kDt = 0.05f;

// Clip lengths chosen so each one is easy to tell apart in time.
void AddTestClips() {
  // Registers the assets under the ids that the scene text names, data/TestSounds, anim/TestMother
  // and clips/TAmbient, so it has to run before the scene is loaded.
  auto sounds = std::make_unique<SoundsData>();
  sounds->id = "data/TestSounds";
  // The clips/T prefix is added here and again in the fixture's Sounds(), so tests name a clip by
  // its bare name.
  auto clip = [](const std::string& name, float length) {
    return engine::Ref<engine::AudioClip>(engine::AudioClip::Create("clips/T" + name, length));
  };
  sounds->_BellSound = clip("Bell", 1.0f);
  sounds->_MomBellTriggerSound = clip("BellTrigger", 2.0f);
  sounds->CheckBoy = clip("CheckBoy", 2.0f);
  sounds->GoToRoom = clip("GoToRoom", 1.0f);
  sounds->DontNotice = clip("DontNotice", 2.0f);
  sounds->WaitASec = clip("WaitASec", 2.0f);
  sounds->SonInRoom = clip("SonInRoom", 2.0f);
  sounds->TryingToEscape = clip("TryingToEscape", 2.0f);
  sounds->clockSound = clip("Clock", 0.8f);  // ticks out of step with the whole seconds
  sounds->TrainSound = clip("Train", 3.0f);
  sounds->_MomLeftStepsSound = clip("StepLeft", 0.2f);
  sounds->_MomRightStepsSound = clip("StepRight", 0.2f);
  engine::AssetDatabase::Add(std::move(sounds));
  engine::AudioClip::Create("clips/TAmbient", 1.0f);

  auto ctrl = std::make_unique<engine::AnimatorController>();
  ctrl->id = "anim/TestMother";
  // An entry state of its own, so every traced state below was asked for.
  for (const char* s : {"Entry", "Idle", "Walking", "Washing", "Slap"}) ctrl->AddState(s);
  engine::AssetDatabase::Add(std::move(ctrl));
}

// Reads the countdown of the base class, which only the catch may arm.
class MotherProbe : public FemaleAI {
 public:
  // Counts expiries without calling the base version, so an expiry leaves a mark here and has no
  // further effect.
  void TimerFunc() override { ++baseExpiries; }
  // The countdown fields are read through a derived class, so the tests need this type in the
  // scene in place of FemaleAI; Options::motherType selects it.
  bool baseArmed() const { return _StartTime; }
  float baseLeft() const { return _Time; }
  int baseExpiries = 0;
};

struct Options {
  // Equal limits make the random draw a fixed number. A test that sets one should set both.
  float minTimer = 30;
  float maxTimer = 30;
  Vector3 player{10, 0, 8};  // away from her path; the tests set isPlayerInRoom themselves
  const char* motherType = "FemaleAI";
};

// Home, Room and Outside lie on one line at x = 0, 8 and -8, on a floor whose top is at y = 0. At
// speed 4 a leg of 8 units takes about 2 s, and acceleration 100 reaches full speed within one
// frame. Expected times in the tests build on these numbers.
std::string SceneJson(const Options& s) {
  // References are object paths, so several fields of the mother can name "Mother" and get
  // different components of it. The ambient pause of 1000 s keeps ambient lines out of the trace.
  // The dialogue line and the countdown start inactive and the look-at disabled, so the tests can
  // see them being switched on.
  json scene = {
      {"settings", {{"navigation", {{"agentRadius", 0.3}, {"agentHeight", 1.8}}}}},
      {"objects",
       json::array({
           {{"name", "Audio"},
            {"components", json::array({{{"type", "SoundManager"},
                                         {"audioSource", {{"ref", "Audio/Effects"}}},
                                         {"loopAudioSource", {{"ref", "Audio/Loop"}}}}})},
            {"children", json::array({
                             {{"name", "Effects"}, {"components", json::array({{{"type", "AudioSource"}, {"playOnAwake", false}}})}},
                             {{"name", "Loop"}, {"components", json::array({{{"type", "AudioSource"}, {"playOnAwake", false}, {"loop", true}}})}},
                         })}},
           {{"name", "Tuning"},
            {"components", json::array({{{"type", "CorvaneDataManager"},
                                         {"_ServerGameData", {{"minTimer", s.minTimer}, {"maxTimer", s.maxTimer}}}}})}},
           {{"name", "Floor"}, {"layer", "Concrete"}, {"position", {0, -0.1, 0}},
            {"components", json::array({{{"type", "BoxCollider"}, {"size", {40, 0.2, 40}}}})}},
           {{"name", "Home"}, {"position", {0, 0, 0}}},
           {{"name", "Room"}, {"position", {8, 0, 0}}},
           {{"name", "Outside"}, {"position", {-8, 0, 0}}},
           {{"name", "UI"},
            {"components", json::array({{{"type", "UI_Manager"}, {"DialogueText", {{"ref", "UI/Line"}}}}})},
            {"children", json::array({
                             {{"name", "Line"}, {"active", false}, {"components", json::array({{{"type", "Text"}}})}},
                             {{"name", "TimerObject"}, {"active", false},
                              {"children", json::array({{{"name", "Number"}, {"components", json::array({{{"type", "Text"}}})}}})}},
                         })}},
           {{"name", "Ambient"},
            {"components", json::array({{{"type", "RandomDialogues"},
                                         {"dialogues", {"ambient"}},
                                         {"dialogueSounds", {"clips/TAmbient"}},
                                         {"_DurationMinTime", 1000},
                                         {"_DurationMaxTime", 1000}}})}},
           {{"name", "Player"}, {"tag", "Player"}, {"position", {s.player.x, s.player.y, s.player.z}},
            {"components", json::array({{{"type", "Player"}}})}},
           {{"name", "Vision"},
            {"components", json::array({{{"type", "PlayerDetection_Handler"}, {"_FemaleAI", {{"ref", "Mother"}}}}})}},
           {{"name", "Bell"}, {"tag", "DoorBell"},
            {"components", json::array({{{"type", "EventName"}, {"funnelEventName", "DoorBell"}}, {{"type", "DoorBell"}}})}},
           {{"name", "Mother"}, {"position", {0, 0, 0}},
            {"components",
             json::array({
                 {{"type", "NavMeshAgent"}, {"speed", 4}, {"acceleration", 100}},
                 {{"type", "Animator"}, {"controller", "anim/TestMother"}},
                 {{"type", "CharacterLookAtPlayer"}, {"enabled", false}, {"player", {{"ref", "Player"}}}, {"animator", {{"ref", "Mother"}}}},
                 {{"type", s.motherType},
                  {"_Animator", {{"ref", "Mother"}}},
                  {"originalPosition", {{"ref", "Home"}}},
                  {"roomPosition", {{"ref", "Room"}}},
                  {"outsidePosition", {{"ref", "Outside"}}},
                  {"agent", {{"ref", "Mother"}}},
                  {"TimerObject", {{"ref", "UI/TimerObject"}}},
                  {"Timer", {{"ref", "UI/TimerObject/Number"}}},
                  {"_PlayerDetection_Handler", {{"ref", "Vision"}}}},
             })}},
           {{"name", "GM"},
            {"components", json::array({{{"type", "GameManager"},
                                         {"uI_Manager", {{"ref", "UI"}}},
                                         {"movementController", {{"ref", "Player"}}},
                                         {"SoundData", "data/TestSounds"},
                                         {"_RandomDialogues", {{"ref", "Ambient"}}},
                                         {"_femaleAI", {{"ref", "Mother"}}}}})}},
       })},
  };
  return scene.dump();
}

class MotherTest : public ::testing::Test {
 protected:
  // Loads without stepping, so a test can still set fields such as isPlayerInRoom before her first
  // frame. A failed ASSERT in here leaves this helper, not the calling test.
  void Load(const Options& s = {}) {
    // Registered before loading, because the scene names its component types by text and
    // "MotherProbe" would otherwise be unknown.
    engine::ComponentRegistry::Global().Register<MotherProbe>("MotherProbe");
    AddTestClips();
    ASSERT_TRUE(world.LoadSceneJson(SceneJson(s))) << world.error();
    // Looked up by the base type, which also finds a MotherProbe.
    mom = world.Find("Mother")->GetComponent<FemaleAI>();
    ASSERT_NE(mom, nullptr);
  }
  void Run(float seconds) { world.StepSeconds(seconds, kDt); }
  // Steps until `done` holds; fails the test after `seconds`.
  void RunUntil(const std::function<bool()>& done, float seconds) {
    // The limit becomes a number of frames: 20 s is about 400. On a timeout the failure is
    // recorded but the calling test carries on with its next line.
    ASSERT_TRUE(world.StepUntil(done, static_cast<int>(seconds / kDt), kDt)) << "not within " << seconds << " s";
  }
  double Now() const { return engine::Time::time; }

  std::vector<json> Events(const std::string& kind) { return world.trace().OfKind(kind); }
  // Compares the whole text, so spacing counts: the warning line ends with a space, and a search
  // without it finds nothing.
  std::vector<json> Lines(const std::string& text) {
    std::vector<json> out;
    for (auto& e : Events("dialogue"))
      if (e["text"] == text) out.push_back(e);
    return out;
  }
  // An empty mode accepts every way of playing. "oneshot" picks clips laid over the channel, and
  // "main" picks the source's own clip, which the clock loop uses.
  std::vector<json> Sounds(const std::string& clip, const std::string& mode = "") {
    std::vector<json> out;
    for (auto& e : Events("sound"))
      if (e["clip"] == "clips/T" + clip && (mode.empty() || e["mode"] == mode)) out.push_back(e);
    return out;
  }
  // Entries are requests for a state, not time spent in it, so the size tells how often she was
  // sent into that animation.
  std::vector<json> Anims(const std::string& state) {
    std::vector<json> out;
    for (auto& e : Events("anim"))
      if (e["object"] == "Mother" && e["state"] == state) out.push_back(e);
    return out;
  }
  // Reads the object's own flag, which is what the countdown display switches.
  bool TimerShown() const { return world.Find("UI/TimerObject")->activeSelf(); }
  std::string TimerNumber() const {
    return world.Find("UI/TimerObject/Number")->GetComponent<engine::Text>()->text();
  }
  std::string Line() const { return world.Find("UI/Line")->GetComponent<engine::Text>()->text(); }
  RandomDialogues* Ambient() const { return world.Find("Ambient")->GetComponent<RandomDialogues>(); }
  void RunUntilState(State s, float seconds) {
    RunUntil([&] { return mom->currentState == s; }, seconds);
  }
  // Runs until she has arrived in her current state.
  void RunUntilArrived(float seconds) {
    RunUntil([&] { return mom->hasReachedDestination; }, seconds);
  }
  engine::AudioSource* Effects() const { return world.Find("Audio/Effects")->GetComponent<engine::AudioSource>(); }
  engine::NavMeshAgent* Agent() const { return world.Find("Mother")->GetComponent<engine::NavMeshAgent>(); }
  // The clock loop restarts its clip one clip length (0.8 s) after the last start.
  void ExpectClockTicksOneClipApart() {
    auto ticks = Sounds("Clock", "main");
    // With fewer than two ticks the loop below would compare nothing and pass.
    ASSERT_GE(ticks.size(), 2u);
    // 0.8 s is 16 frames; a restart may land one frame to either side.
    for (size_t i = 1; i < ticks.size(); ++i)
      EXPECT_NEAR(ticks[i]["t"].get<double>() - ticks[i - 1]["t"].get<double>(), 0.8, kDt + 1e-3) << "tick " << i;
  }
  // Once the loop is told to stop, the clip in progress plays to its end and no tick follows.
  void ExpectClockEndsAfterItsCurrentClip() {
    // The ticks are copied before stepping, since their number is compared again at the end. The
    // call needs a clock clip still playing and moves the world on by more than 2 s, so checks of
    // the present moment belong before it.
    const auto ticks = Sounds("Clock", "main");
    ASSERT_FALSE(ticks.empty());
    const double last = ticks.back()["t"].get<double>();
    ASSERT_TRUE(Effects()->isPlaying()) << "the clip in progress is not cut off";
    EXPECT_EQ(Effects()->clip->id, "clips/TClock");
    RunUntil([&] { return !Effects()->isPlaying(); }, 1.0f);
    EXPECT_NEAR(Now() - last, 0.8, kDt + 1e-3) << "it ends with the clip, not before";
    // Two seconds would hold at least two more ticks if the loop were still alive.
    Run(2);
    EXPECT_EQ(Sounds("Clock", "main").size(), ticks.size()) << "the loop has ended";
  }

  gametest::GameWorld world;
  FemaleAI* mom = nullptr;
};

TEST_F(MotherTest, StartDrawsCountdownShowsLineAndWashesAtHerPlace) {
  Load({.minTimer = 30, .maxTimer = 30});
  world.Step(1, kDt);
  EXPECT_TRUE(world.Find("UI/Line")->activeSelf()) << "the dialogue line is made visible before her first frame";
  EXPECT_TRUE(mom->isTimerActive);
  // One frame is already taken off, so the draw and the first decrement happen in the same frame.
  EXPECT_NEAR(mom->timer, 30 - kDt, 1e-4);
  world.Step(2, kDt);
  ASSERT_EQ(Anims("Washing").size(), 1u) << "standing at her place counts as arriving";
  // Her starting state is already the one for going home, which is why she begins by arriving and
  // washing.
  EXPECT_EQ(mom->currentState, State::ReturningToOriginal);
}

TEST_F(MotherTest, WarningAt15AnnouncesOnceAndTicksTheClock) {
  Load({.minTimer = 30, .maxTimer = 30});
  // Set before the first step; otherwise the warning would find him away and start his thoughts.
  mom->isPlayerInRoom = true;
  RunUntil([&] { return TimerShown(); }, 20);
  EXPECT_NEAR(mom->timer, 15, kDt);
  EXPECT_EQ(TimerNumber(), "15");
  EXPECT_EQ(Line(), "I should check on the boy. ");
  EXPECT_TRUE(Ambient()->waitForDialog) << "the announcement holds the ambient lines back";
  // From the warning at 15, five seconds bring the label to 10, during which the announcement must
  // not repeat.
  Run(5);
  EXPECT_EQ(TimerNumber(), "10");
  EXPECT_EQ(Lines("I should check on the boy. ").size(), 1u);
  EXPECT_EQ(Sounds("CheckBoy", "oneshot").size(), 1u);
  // The clock restarts its 0.8 s clip on the effects channel while the warning lasts.
  auto ticks = Sounds("Clock", "main");
  // 5 s hold six restarts of 0.8 s after the first tick. If each slipped to 0.85 s there would
  // still be six ticks, the last at 4.25 s.
  ASSERT_GE(ticks.size(), 6u);
  EXPECT_NEAR(ticks[0]["t"].get<double>(), Now() - 5, 1e-3) << "the first tick comes with the warning";
  ExpectClockTicksOneClipApart();
  EXPECT_TRUE(Lines("I need to get back to the room.").empty()) << "he is in his room";
}

// Her lines go out on the shared effects channel unless she has a placed source of her own (as
// in the house): then they come from where she is, so the boy can tell where she speaks.
TEST_F(MotherTest, HerLinesComeFromHerOwnPlacedSourceWhenSheHasOne) {
  for (bool placed : {false, true}) {
    SCOPED_TRACE(placed ? "a placed source of her own" : "no source of her own");
    Load({.minTimer = 16, .maxTimer = 16});
    if (placed) {
      // Added before her first frame, so it is there when she first speaks.
      auto* own = world.Find("Mother")->AddComponent<engine::AudioSource>();
      own->playOnAwake = false;
      own->spatialBlend = 1;
    }
    // Empties the list of plays, so the search below cannot pick up a line from the previous pass.
    engine::SilentAudio::Clear();
    // From 16 the warning comes after one second.
    RunUntil([&] { return TimerShown(); }, 5);
    const engine::AudioPlay* line = nullptr;
    // Keeps a pointer into the list of plays, so the world must not be stepped until the checks
    // below are done.
    for (const auto& p : engine::SilentAudio::plays())
      if (p.clip == "clips/TCheckBoy") line = &p;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->source, placed ? "Mother" : "Effects");
    EXPECT_EQ(line->spatialBlend > 0, placed);
    if (placed) EXPECT_LT(engine::Vector3::Distance(line->position, mom->transform()->position()), 1e-3f);
  }
}

TEST_F(MotherTest, BoyAwayAtWarningHearsHisThoughtsThenTheyClear) {
  Load({.minTimer = 30, .maxTimer = 30});
  RunUntil([&] { return TimerShown(); }, 20);
  const double warning = Now();
  // Covers the whole chain after the warning: first thought at 1.5 s, second at 3.0 s, line
  // cleared at 5.5 s.
  Run(6);
  auto first = Lines("I need to get back to the room.");
  // The text uses the typographic apostrophe U+2019; a plain one would match nothing.
  auto second = Lines("I hope she hasn\u2019t noticed that I left... I hope she hasn\u2019t noticed...");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NEAR(first[0]["t"].get<double>() - warning, 1.5, kDt + 1e-3);
  // The second thought follows two waits of 1.5 s and each may overrun by a frame, hence twice
  // kDt.
  EXPECT_NEAR(second[0]["t"].get<double>() - warning, 3.0, 2 * kDt + 1e-3);
  EXPECT_EQ(Sounds("GoToRoom").size(), 1u);
  EXPECT_EQ(Sounds("DontNotice").size(), 1u);
  EXPECT_FALSE(Ambient()->waitForDialog) << "the second thought releases the ambient lines";
  EXPECT_EQ(Line(), "") << "cleared 2.5 s after the second thought";
}

TEST_F(MotherTest, CountdownOf15OrLessStartsInTheWarningPhase) {
  Load({.minTimer = 12, .maxTimer = 12});
  mom->isPlayerInRoom = true;
  // A single frame has to be enough, since 12 is already below the threshold of 15. The label
  // reads 12 although that frame leaves about 11.95 on the timer.
  world.Step(1, kDt);
  EXPECT_TRUE(TimerShown());
  EXPECT_EQ(TimerNumber(), "12");
  EXPECT_EQ(Lines("I should check on the boy. ").size(), 1u);
}

TEST_F(MotherTest, CountdownEndSendsHerToTheRoomWithTheTrain) {
  Load({.minTimer = 16, .maxTimer = 16});
  mom->isPlayerInRoom = true;
  RunUntilState(State::CheckingRoom, 20);
  // The expiry undoes the whole warning at once: countdown and clock off, value zero, label hidden
  // and emptied, line cleared. These checks come before the clock helper, which steps the world.
  EXPECT_FALSE(mom->isTimerActive);
  EXPECT_FALSE(mom->isClockSoundPlaying);
  EXPECT_FALSE(mom->PlayCheckSound);
  EXPECT_EQ(mom->timer, 0.0f);
  EXPECT_FALSE(TimerShown());
  EXPECT_EQ(TimerNumber(), "");
  EXPECT_EQ(Line(), "");
  ASSERT_EQ(Sounds("Train", "oneshot").size(), 1u);
  ExpectClockTicksOneClipApart();
  ExpectClockEndsAfterItsCurrentClip();
}

TEST_F(MotherTest, RoomCheckWithTheBoyInHisRoomSendsHerHomeWithANewCountdown) {
  Load({.minTimer = 16, .maxTimer = 16});
  mom->isPlayerInRoom = true;
  RunUntilState(State::CheckingRoom, 20);
  RunUntil([&] { return !Lines("Well!").empty(); }, 10);
  const double well = Lines("Well!")[0]["t"].get<double>();
  EXPECT_EQ(Anims("Idle").size(), 1u);
  EXPECT_TRUE(world.Find("Mother")->GetComponent<CharacterLookAtPlayer>()->enabled()) << "she turns to look at him";
  RunUntilState(State::ReturningToOriginal, 10);
  auto wait = Lines("Wait a second... something\u2019s wrong here.");
  auto normal = Lines("Okay, everything seems normal. My son\u2019s in his room.");
  ASSERT_EQ(wait.size(), 1u);
  ASSERT_EQ(normal.size(), 1u);
  // Counted from "Well!", the check runs through waits of 1.5, 2.5 and 1.5 s, so the later events
  // fall at 4.0 and 5.5 s. The tolerance grows by one frame with each wait.
  EXPECT_NEAR(wait[0]["t"].get<double>() - well, 1.5, kDt + 1e-3);
  EXPECT_NEAR(normal[0]["t"].get<double>() - well, 4.0, 2 * kDt + 1e-3);
  EXPECT_NEAR(Now() - well, 5.5, 3 * kDt + 1e-3);
  EXPECT_EQ(Line(), "");
  EXPECT_TRUE(mom->isTimerActive) << "the new countdown runs while she walks back";
  // Still the full 16: in the frame that sends her home the new countdown is armed but has not yet
  // lost any time.
  EXPECT_NEAR(mom->timer, 16, 1e-3);
  EXPECT_FALSE(world.Find("Mother")->GetComponent<CharacterLookAtPlayer>()->enabled());
  EXPECT_FALSE(Ambient()->waitForDialog);
  EXPECT_TRUE(Lines("Alex you are trying to escape again.").empty());
}

TEST_F(MotherTest, BoyEnteringDuringTheCheckStillHearsTheEscapeLineThenSheGoesHome) {
  Load({.minTimer = 16, .maxTimer = 16});
  RunUntilState(State::CheckingRoom, 20);
  RunUntil([&] { return !Lines("Well!").empty(); }, 10);
  Run(2);  // she has decided he is away; now he slips back in
  mom->isPlayerInRoom = true;
  // His presence is looked at twice. The first look has already chosen the escape line, which is
  // still spoken. The later one decides between following him and going home, and now finds him
  // in.
  RunUntilState(State::ReturningToOriginal, 10);
  EXPECT_EQ(Lines("Alex you are trying to escape again.").size(), 1u);
  EXPECT_EQ(Sounds("TryingToEscape").size(), 1u);
  EXPECT_TRUE(Lines("Okay, everything seems normal. My son\u2019s in his room.").empty());
  EXPECT_TRUE(mom->isTimerActive);
  EXPECT_NEAR(mom->timer, 16, 1e-3);
}

TEST_F(MotherTest, FollowSequenceTracksTheBoyAndCatchesHimOnlyWithinATenth) {
  // He stands 6 units from the room point she walks to, so reaching the room does not bring her
  // within catching distance.
  Load({.minTimer = 16, .maxTimer = 16, .player = {8, 0, 6}});
  RunUntilState(State::CheckingRoom, 20);
  RunUntilState(State::MoveToDynamicLocation, 15);
  auto* agent = Agent();
  auto* player = world.Find("Player");
  auto* boy = player->GetComponent<Tovik::Player>();
  Run(1);
  // He runs off; within half a second she is heading for where he is now.
  player->transform()->setPosition({-6, 0, 6});
  // A follow step comes every half second, so 0.55 s is one step plus one frame.
  Run(0.55f);
  EXPECT_LT(Vector3::Distance(agent->destination(), {-6, 0, 6}), 0.3f);
  EXPECT_TRUE(boy->CanMove) << "not caught while more than 0.1 away";
  EXPECT_TRUE(Lines("Come Here").empty());
  // Standing exactly where she stands, he is caught at the next follow step: the detection
  // handler freezes him, and after its scolding sends her to him for the slap.
  player->transform()->setPosition(world.Find("Mother")->transform()->position());
  // She is stopped so that she cannot walk away from him before the next follow step measures the
  // distance.
  agent->setIsStopped(true);
  Run(0.55f);
  EXPECT_FALSE(boy->CanMove) << "the catch was handed to the detection handler";
  RunUntil([&] { return !Lines("Come Here").empty(); }, 10);
  EXPECT_EQ(mom->currentState, State::MoveToDynamicLocation);
  EXPECT_LT(Vector3::Distance(agent->destination(), player->transform()->position()), 0.3f)
      << "the handler got the boy himself and sent her to him";
}

TEST_F(MotherTest, BoyReachingHisRoomWhileFollowedSendsHerHomeAndTheZeroCountdownFiresAtOnce) {
  Load({.minTimer = 16, .maxTimer = 16, .player = {8, 0, 6}});
  RunUntilState(State::MoveToDynamicLocation, 40);
  Run(1);
  mom->isPlayerInRoom = true;
  // The limit of 1 s spans two follow steps. His object stays where it was; the isPlayerInRoom
  // flag alone ends the pursuit.
  RunUntilState(State::ReturningToOriginal, 1);
  EXPECT_FALSE(mom->isTimerActive) << "the countdown is not re-armed by the follow step";
  EXPECT_EQ(mom->timer, 0.0f);
  // The first cycle has already played both sounds, so the counts are taken here and exactly one
  // more of each is expected later.
  const size_t checks = Sounds("CheckBoy").size();
  const size_t trains = Sounds("Train").size();
  RunUntilState(State::CheckingRoom, 20);
  // Her arrival home re-activated the countdown at 0: warning and expiry in the same frame.
  auto check = Sounds("CheckBoy");
  auto train = Sounds("Train");
  ASSERT_EQ(check.size(), checks + 1);
  ASSERT_EQ(train.size(), trains + 1);
  EXPECT_EQ(check.back()["frame"], train.back()["frame"]);
  EXPECT_EQ(Line(), "") << "the warning line was set and cleared within that frame";
}

TEST_F(MotherTest, BellAtTenHidesTheCountdownRearmsItAt18AndTheWarningReturnsLater) {
  Load({.minTimer = 20, .maxTimer = 20});
  mom->isPlayerInRoom = true;
  world.Step(1, kDt);
  // From 20 this falls five seconds after the warning, with the clock ticking and the label shown,
  // so the bell has something to hide.
  RunUntil([&] { return mom->timer <= 10; }, 15);
  EXPECT_EQ(TimerNumber(), "10");
  // The state is changed directly, without the door bell object. The checks up to the clock helper
  // hold at once, before another frame runs.
  mom->ChangeState(State::BellRing);
  EXPECT_FALSE(TimerShown());
  EXPECT_EQ(mom->timer, 18.0f);
  EXPECT_FALSE(mom->isTimerActive);
  EXPECT_EQ(Line(), "I wonder whos at the door this hour ill go check.");
  EXPECT_EQ(Sounds("BellTrigger", "oneshot").size(), 1u);
  ExpectClockEndsAfterItsCurrentClip();
  // Outside, 20 s there, home again, then the countdown from 18 passes 15 once more.
  RunUntil([&] { return Lines("I should check on the boy. ").size() == 2; }, 60);
  EXPECT_EQ(TimerNumber(), "15");
  EXPECT_EQ(mom->currentState, State::ReturningToOriginal);
}

TEST_F(MotherTest, BellAbove15KeepsTheCountdownValue) {
  Load({.minTimer = 40, .maxTimer = 40});
  // Leaves about 35, well above the limit of 15 at or below which the bell would set 18.
  Run(5);
  const float before = mom->timer;
  ASSERT_GT(before, 15);
  mom->ChangeState(State::BellRing);
  // Exact equality, because the value must be left untouched and not recomputed.
  EXPECT_EQ(mom->timer, before);
  Run(3);
  EXPECT_EQ(mom->timer, before) << "frozen outside ReturningToOriginal";
}

TEST_F(MotherTest, BellWhileStandingAtHerPlaceRunsTwoOutsideWaits) {
  Load({.minTimer = 60, .maxTimer = 60});
  Run(1);
  mom->ChangeState(State::BellRing);
  const double bell = Now();
  world.Step(1, kDt);
  ASSERT_EQ(Anims("Idle").size(), 1u) << "she stands at her last destination: arrival next frame";
  auto* self = world.Find("Mother");
  // The arrival flag is already set from standing at home, so the distance to the outside point is
  // needed as well to recognise the second arrival.
  RunUntil([&] {
    return mom->hasReachedDestination && Vector3::Distance(self->transform()->position(), {-8, 0, 0}) < 0.6f;
  }, 15);
  const double outside = Now();
  // She waits 6 s before setting out and then walks 8 units, so she cannot be there sooner.
  EXPECT_GT(outside - bell, 6.0);
  // The first wait (from the arrival at home) returns her 20 s after the bell, she being outside.
  RunUntil([&] { return mom->currentState == State::ReturningToOriginal; }, 25);
  EXPECT_NEAR(Now() - bell, 20.0, 2 * kDt);
  // The first washing was at the start, so a count of two means she has come home again.
  RunUntil([&] { return Anims("Washing").size() == 2; }, 15);
  // The second wait ends 20 s after the arrival outside: she is home and arrived, so she is
  // sent home again.
  const size_t walks = Anims("Walking").size();
  RunUntil([&] { return Anims("Walking").size() == walks + 1; }, 20);
  EXPECT_NEAR(Now() - outside, 20.0, 2 * kDt);
}

TEST_F(MotherTest, BellWhileWalkingKeepsHerCourseUntilTheWaitEnds) {
  Load({.minTimer = 60, .maxTimer = 60});
  Run(0.5f);
  // Half a second at speed 4 takes her about 2 units, so the bell finds her on the way with the
  // room as her destination.
  mom->ChangeState(State::CheckingRoom);  // walking to the room
  Run(0.5f);
  auto* agent = world.Find("Mother")->GetComponent<engine::NavMeshAgent>();
  mom->ChangeState(State::BellRing);
  // 5.5 s is half a second short of the 6 s wait, and the further second goes half a second past
  // it. The two checks enclose the moment her destination changes.
  Run(5.5f);
  EXPECT_LT(Vector3::Distance(agent->destination(), {8, 0, 0}), 0.3f) << "still heading for the room";
  Run(1);
  EXPECT_LT(Vector3::Distance(agent->destination(), {-8, 0, 0}), 0.3f) << "6 s after the bell she heads outside";
}

TEST_F(MotherTest, ASecondBellTapRestartsTheBellHandlingAndBothWaitsSendHerOut) {
  Load({.minTimer = 60, .maxTimer = 60});
  Run(1);
  auto* agent = Agent();
  // At speed 1 the 8 units take 8 s. The second wait ends 3 s after she sets out, when she is
  // about 3 units along.
  agent->speed = 1;  // still on her way out when the second wait ends
  auto* bell = world.Find("Bell")->GetComponent<DoorBell>();
  const std::string answer = "I wonder whos at the door this hour ill go check.";
  bell->PlaybellSound();
  const double first = Now();
  Run(3);
  // A value of 12 lies in the warning range, so the second bell handling has to raise it to 18.
  // From 60 it would have been left alone and the repeat would not show.
  mom->timer = 12;  // as if the warning had begun meanwhile
  mom->isTimerActive = true;
  bell->PlaybellSound();
  const double second = Now();
  EXPECT_EQ(mom->timer, 18.0f) << "the second tap runs the bell handling again";
  EXPECT_FALSE(mom->isTimerActive);
  EXPECT_EQ(Lines(answer).size(), 2u);
  EXPECT_EQ(Line(), answer);
  // The first wait is not cancelled: 6 s after the first tap she sets out from her place.
  const Vector3 outside{-8, 0, 0};
  RunUntil([&] { return Vector3::Distance(agent->destination(), outside) < 0.3f; }, 4);
  EXPECT_NEAR(Now() - first, 6.0, kDt + 1e-3);
  // The first corner of a path is where it was calculated from. It is kept to tell this path from
  // the later one, which has the same destination.
  const Vector3 setOut = agent->path().corners.front();
  EXPECT_LT(Vector3::Distance(setOut, {0, 0, 0}), 0.3f);
  // The second wait ends 6 s after the second tap and works her path out again from where she walks.
  RunUntil([&] { return Vector3::Distance(agent->path().corners.front(), setOut) > 0.5f; }, 4);
  EXPECT_NEAR(Now() - second, 6.0, kDt + 1e-3);
  EXPECT_LT(Vector3::Distance(agent->path().corners.front(), world.Find("Mother")->transform()->position()), 0.3f);
  EXPECT_LT(Vector3::Distance(agent->destination(), outside), 0.3f);
}

TEST_F(MotherTest, HerWholeCycleNeverArmsTheCountdownOfTheBase) {
  Load({.minTimer = 16, .maxTimer = 16, .player = {8, 0, 6}, .motherType = "MotherProbe"});
  auto* probe = dynamic_cast<MotherProbe*>(mom);
  ASSERT_NE(probe, nullptr);
  bool armed = false;
  auto watchUntil = [&](const std::function<bool()>& done, float seconds) {
    RunUntil([&] {
      // Remembered across frames, because a countdown armed for a moment and cleared again would
      // be missed by a check at the end.
      armed = armed || probe->baseArmed();
      return done();
    }, seconds);
  };
  // Warning, room check with him away, follow, his return, the zero countdown, a check with
  // him in, home, and a bell.
  watchUntil([&] { return mom->currentState == State::MoveToDynamicLocation; }, 40);
  mom->isPlayerInRoom = true;
  watchUntil([&] { return mom->currentState == State::CheckingRoom; }, 20);
  watchUntil([&] { return mom->currentState == State::ReturningToOriginal; }, 20);
  // Rung in the frame she is sent home, so she gets back to her place by way of the bell handling,
  // still carrying her fresh countdown.
  mom->ChangeState(State::BellRing);
  // Washing comes once at the start, once after the pursuit and once after the bell, so the third
  // marks the end of the whole round.
  watchUntil([&] { return Anims("Washing").size() == 3; }, 40);
  EXPECT_FALSE(armed);
  // Together with the flag, this shows that the base countdown neither ran nor expired. The
  // mother's own countdown is a separate one.
  EXPECT_EQ(probe->baseExpiries, 0);
  EXPECT_EQ(probe->baseLeft(), 0.0f);
}

// Sends her off from the physics step, as the dog does.
class PhysicsStepSender : public engine::Behaviour {
 public:
  FemaleAI* mom = nullptr;
  bool armed = false;
  int afterRuns = 0;
  int sentFrame = 0;
  void FixedUpdate() override {
    // A one-shot switch: it is cleared before sending, so a second physics step within the same
    // frame does not send her again.
    if (!armed) return;
    armed = false;
    sentFrame = engine::Time::frameCount;
    // The callback is to run when she arrives. It captures this component, which therefore has to
    // stay alive until the walk is over.
    mom->ChangeState(State::MoveToDynamicLocation, [this] { ++afterRuns; }, Vector3(8, 0, 0));
  }
};

TEST_F(MotherTest, ADestinationSetEarlierInTheFrameIsNotAnArrivalAtTheOldOne) {
  Load({.minTimer = 60, .maxTimer = 60});
  Run(1);
  ASSERT_TRUE(mom->hasReachedDestination) << "washing at her place";
  auto* sender = world.CreateWith<PhysicsStepSender>("Dog");
  sender->mom = mom;
  // Brings the new component into the running world before it is armed.
  world.Step(1, kDt);
  sender->armed = true;
  world.Step(1, kDt);
  // Confirms that the send happened within the frame just stepped, so the arrival check that
  // follows is made in the very frame where old path and new destination could be mixed up.
  ASSERT_EQ(sender->sentFrame, engine::Time::frameCount);
  EXPECT_FALSE(mom->hasReachedDestination) << "the old path's distance must not count for the new one";
  EXPECT_EQ(sender->afterRuns, 0);
  // Waits for exactly one callback, and the position check then ties it to the real arrival at the
  // room point.
  RunUntil([&] { return sender->afterRuns == 1; }, 10);
  EXPECT_LT(Vector3::Distance(world.Find("Mother")->transform()->position(), {8, 0, 0}), 0.6f);
}

TEST_F(MotherTest, PausePanelFreezesTheCountdown) {
  Load({.minTimer = 30, .maxTimer = 30});
  Run(1);
  mom->StopResumeTimerForPausePanel(true);
  const float before = mom->timer;
  // Game time goes on while the panel is open, so the unchanged value comes from the freeze itself
  // and not from a stopped clock.
  world.StepSeconds(3, kDt);
  EXPECT_EQ(mom->timer, before);
  mom->StopResumeTimerForPausePanel(false);
  world.StepSeconds(1, kDt);
  EXPECT_LT(mom->timer, before);
}

TEST_F(MotherTest, StateChangesAreTracedByName) {
  Load({.minTimer = 16, .maxTimer = 16});
  mom->isPlayerInRoom = true;
  RunUntilState(State::CheckingRoom, 20);
  auto states = Events("state");
  ASSERT_FALSE(states.empty());
  // The last entry is the latest change. Its value is the enumerator's name, not its number, so
  // renaming a state also changes the trace.
  EXPECT_EQ(states.back()["object"], "Mother");
  EXPECT_EQ(states.back()["field"], "currentState");
  EXPECT_EQ(states.back()["value"], "CheckingRoom");
}

}  // namespace
