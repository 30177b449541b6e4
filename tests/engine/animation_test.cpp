// Clips, animators and the clip player: states, transitions, parameters, events, poses.
#include "engine/animation.h"
#include "engine/ui.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/testing.h"
#include "engine/time.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// Answers clip events by name, remembering the game time of each call.
class EventListener : public Behaviour {
 public:
  // Filled and counted by the tests, which look at how many calls arrived rather than at the
  // recorded times.
  std::vector<double> steps;
  std::vector<int> ikLayers;
  std::vector<std::string> seenStateInIk;
  // Not a virtual override: clip events reach it through the string "OnStep" that RegisterListener
  // binds to this method, so renaming either side alone breaks the link.
  void OnStep() { steps.push_back(Time::time); }
  void OnAnimatorIK(int layer) override {
    ikLayers.push_back(layer);
    // The guard lets the listener sit on an object that has no Animator, as it does in
    // ClipPlayerTest.
    if (auto* a = GetComponent<Animator>()) {
      // Recorded before the look-at calls so that a test can tell which state was current when the
      // pass ran.
      seenStateInIk.push_back(a->GetCurrentStateName());
      // The values are set again in each pass because a look-at lasts for one pass only. The
      // arguments are the overall weight and the body weight; the head weight keeps its default,
      // which IkPassFollowsTheUpdateAndKeepsLookAtValues expects to be 1.
      a->SetLookAtWeight(0.7f, 0.2f);
      a->SetLookAtPosition({1, 2, 3});
    }
  }
};

// Safe to call from every helper and fixture: the registration sits in the initialiser of a
// function-local static, which runs once per process however many tests ask for it.
void RegisterListener() {
  static bool done = [] {
    // Binds the type and its event method by name. An event whose "function" is "OnStep" can find
    // the listener only after this has run.
    ComponentRegistry::Global().Register<EventListener>("AnimTestEventListener").Method("OnStep", &EventListener::OnStep);
    return true;
  }();
  (void)done;
}

// Builds a controller from inline JSON. Malformed JSON text throws from parse, while a well-formed
// but invalid controller comes back null with the reason in error. EXPECT only records that
// failure, so the caller still receives the null. The caller owns the result and must keep it
// alive while the world steps, since Make hands the animator a raw pointer.
std::unique_ptr<AnimatorController> Controller(const std::string& json) {
  RegisterListener();
  std::string error;
  auto c = AnimatorController::FromJson(nlohmann::json::parse(json), "anim/test", "test.json", error);
  EXPECT_TRUE(c) << error;
  return c;
}

// The clip counterpart of Controller, with the same ownership and failure behaviour. It does not
// register the listener, so a fixture whose clips carry events has to call RegisterListener
// itself.
std::unique_ptr<AnimationClip> Clip(const std::string& json) {
  std::string error;
  auto c = AnimationClip::FromJson(nlohmann::json::parse(json), "anim/clips/test", "clip.json", error);
  EXPECT_TRUE(c) << error;
  return c;
}

// Returns the states an object entered, in order, taken from the "anim" entries of the world's
// trace. The entry state is included. Objects are matched by name, so two objects sharing a name
// would be merged.
std::vector<std::string> States(testing::World& w, const std::string& object) {
  std::vector<std::string> out;
  for (auto& e : w.trace().OfKind("anim"))
    if (e["object"] == object) out.push_back(e["state"].get<std::string>());
  return out;
}

class AnimatorTest : public ::testing::Test {
 protected:
  testing::World world;
  // The three pointers stay null until Make runs, so each test calls Make before it uses them.
  SceneObject* body = nullptr;
  Animator* animator = nullptr;
  EventListener* listener = nullptr;

  // Builds the hierarchy that the curve paths refer to: an empty path means Mother itself and
  // "Arm" means her child. The controller is assigned last, and no frame has run when this
  // returns.
  void Make(AnimatorController* c) {
    body = world.Create("Mother");
    world.Create("Arm", body->transform());
    listener = body->AddComponent<EventListener>();
    animator = body->AddComponent<Animator>();
    animator->controller = c;
  }
};

// A slap clip that moves the arm and the body, then returns to idle at its end.
constexpr const char* kSlapController = R"({
  "parameters": [{"name": "walk", "type": "bool"}],
  "entry": "Idle",
  "states": [
    {"name": "Idle", "clip": {"length": 1, "loop": true,
      "curves": [{"path": "Arm", "property": "localPosition", "keys": [[0, [0, 0, 0]]]}]}},
    {"name": "Slap", "clip": {"length": 0.45,
      "curves": [{"path": "Arm", "property": "localPosition", "keys": [[0, [0, 0, 0]], [0.45, [0, 0, 0.9]]]},
                 {"path": "", "property": "localPosition", "keys": [[0, [0, 0, 0]], [0.45, [0, 0, 0.45]]]}]}}
  ],
  "transitions": [{"from": "Slap", "to": "Idle", "exitTime": 1}]
})";

// Follows one full cycle: entry state, a forced Play, then the return through the exitTime
// transition. Slap begins at 0 after the first frame, so its times count from the Play call.
TEST_F(AnimatorTest, PlaysANamedStateAndReturnsAtTheEndOfItsClip) {
  auto c = Controller(kSlapController);
  Make(c.get());
  world.Step(1, 0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");

  animator->Play("Slap");
  // Checked with no step in between: Play switches the state at once rather than on the next
  // frame.
  EXPECT_TRUE(animator->IsInState("Slap"));
  world.Step(2, 0.1f);
  Transform* arm = body->transform()->Find("Arm");
  EXPECT_NEAR(arm->localPosition().z, 0.4f, 1e-4f);  // halfway through the slap
  // The curve with the empty path moves the animator's own object: 0.45 × 0.2 / 0.45 = 0.2. The
  // arm's curve gives 0.9 × 0.2 / 0.45 = 0.4 at the same moment.
  EXPECT_NEAR(body->transform()->localPosition().z, 0.2f, 1e-4f);
  AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Slap"));
  EXPECT_NEAR(info.length, 0.45f, 1e-6f);
  // Normalized time is the elapsed share of the clip, here 0.2 s of 0.45 s, or about 0.444.
  EXPECT_NEAR(info.normalizedTime, 0.2f / 0.45f, 1e-4f);

  world.Step(2, 0.1f);  // 0.4 s in: not yet at the end
  EXPECT_EQ(animator->GetCurrentStateName(), "Slap");
  world.Step(1, 0.1f);  // 0.5 s: the clip ended during this frame
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
  // The trace holds one entry per state entered, not one per frame, although six frames ran.
  EXPECT_EQ(States(world, "Mother"), (std::vector<std::string>{"Idle", "Slap", "Idle"}));
}

TEST_F(AnimatorTest, PlayOfTheCurrentStateKeepsItsTimeUnlessATimeIsGiven) {
  auto c = Controller(kSlapController);
  Make(c.get());
  animator->Play("Slap");
  world.Step(2, 0.1f);
  // Without a time argument this is a no-op for the state already playing, so the 0.2 s already
  // played are kept.
  animator->Play("Slap");
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f / 0.45f, 1e-4f);
  // An explicit time restarts the state even though it is current.
  animator->Play("Slap", 0, 0.0f);
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f, 1e-6f);
  // Idle comes first although no frame ran before the first Play: the animator enters its entry
  // state before it serves the request. The second Slap comes from the call with an explicit time;
  // the call without one adds nothing.
  EXPECT_EQ(States(world, "Mother"), (std::vector<std::string>{"Idle", "Slap", "Slap"}));
}

TEST_F(AnimatorTest, RootMotionLeavesTheObjectsOwnPositionToTheGame) {
  auto c = Controller(kSlapController);
  Make(c.get());
  // A position the clip would never produce, so any write by the empty-path curve would show.
  // Without root motion that curve would put z at 0.2.
  body->transform()->setLocalPosition({5, 0, 5});
  animator->applyRootMotion = true;
  animator->Play("Slap");
  world.Step(2, 0.1f);
  // Root motion holds back only the object's own position; child curves still apply.
  EXPECT_NEAR(body->transform()->Find("Arm")->localPosition().z, 0.4f, 1e-4f);
  EXPECT_EQ(body->transform()->localPosition(), Vector3(5, 0, 5));
}

TEST_F(AnimatorTest, ATriggerFiresOneTransitionOnly) {
  // There is no "entry" member, so play begins in the first state listed, A. Both transitions wait
  // for the same trigger, which shows whether the first one uses it up.
  auto c = Controller(R"({
    "parameters": [{"name": "Jump", "type": "trigger"}],
    "states": [{"name": "A"}, {"name": "B"}, {"name": "C"}],
    "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Jump"}]},
                    {"from": "B", "to": "C", "conditions": [{"parameter": "Jump"}]}]
  })");
  Make(c.get());
  animator->SetTrigger("Jump");
  world.Step(1);
  EXPECT_EQ(animator->GetCurrentStateName(), "B");
  // Five more frames give B to C its chance. Were the trigger still set after A to B, the state
  // would be C by now.
  world.Step(5);
  EXPECT_EQ(animator->GetCurrentStateName(), "B");

  // A trigger reset before the frame never fires.
  animator->Play("A");
  animator->SetTrigger("Jump");
  animator->ResetTrigger("Jump");
  world.Step(2);
  EXPECT_EQ(animator->GetCurrentStateName(), "A");
}

TEST_F(AnimatorTest, AnAnyStateTriggerReentersNoStateByItself) {
  // The transition has "anyState" instead of "from", so it is also a candidate while Jump itself
  // is playing.
  auto c = Controller(R"({
    "parameters": [{"name": "Jump", "type": "trigger"}],
    "states": [{"name": "Idle"}, {"name": "Jump", "clip": {"length": 1}}],
    "transitions": [{"anyState": true, "to": "Jump", "conditions": [{"parameter": "Jump"}]}]
  })");
  Make(c.get());
  animator->SetTrigger("Jump");
  world.Step(1, 0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Jump");
  animator->SetTrigger("Jump");  // already there: the trigger waits, the state does not restart
  world.Step(1, 0.1f);
  // Both frames count towards Jump: the first takes the transition and still advances the new
  // state by 0.1 s, the second adds another 0.1 s of the 1 s clip. A restart on the second trigger
  // would leave about 0.1 here.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f, 1e-4f);
  EXPECT_EQ(States(world, "Mother"), (std::vector<std::string>{"Idle", "Jump"}));
}

// One row of the condition table: the JSON fragments spliced into a two-state controller, the
// change made to the parameter, and whether that change should take the transition.
struct ConditionCase {
  const char* name;
  const char* parameter;  // JSON of the parameter
  const char* condition;  // JSON of the condition
  // Runs after one frame has already passed with the parameter at its default.
  std::function<void(Animator&)> set;
  bool moves;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of a dump of the struct's bytes.
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.name; }

// AnimatorTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class AnimatorConditionTest : public AnimatorTest, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(AnimatorConditionTest, TransitionFollowsTheParameter) {
  const ConditionCase& k = GetParam();
  // The fragments are pasted between raw string pieces, so each must be a complete JSON object
  // with its own braces.
  auto c = Controller(std::string(R"({"parameters": [)") + k.parameter + R"(],
    "states": [{"name": "Idle"}, {"name": "Sweep"}],
    "transitions": [{"from": "Idle", "to": "Sweep", "conditions": [)" + k.condition + "]}]}");
  Make(c.get());
  // A frame on defaults first, so that the later move can only come from set. This is why some
  // cases declare a default: FloatLess starts at 1, because 0 would already satisfy "less": 0.1.
  world.Step(1);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");  // defaults do not move it
  k.set(*animator);
  world.Step(1);
  EXPECT_EQ(animator->GetCurrentStateName(), k.moves ? "Sweep" : "Idle");
}

// The cases also pin the edges of the format. BoolStillFalse leaves out "equals", which then asks
// for true, so false does not move it. FloatGreaterIsStrict sets exactly 0.5 against "greater":
// 0.5 and must stay put. The last argument turns each case name into the test's suffix, so names
// have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Modes, AnimatorConditionTest,
    ::testing::Values(
        ConditionCase{"BoolTrue", R"({"name": "clean", "type": "bool"})", R"({"parameter": "clean", "equals": true})",
                      [](Animator& a) { a.SetBool("clean", true); }, true},
        ConditionCase{"BoolStillFalse", R"({"name": "clean", "type": "bool"})", R"({"parameter": "clean"})",
                      [](Animator& a) { a.SetBool("clean", false); }, false},
        ConditionCase{"BoolFalse", R"({"name": "clean", "type": "bool", "default": true})",
                      R"({"parameter": "clean", "equals": false})", [](Animator& a) { a.SetBool("clean", false); }, true},
        ConditionCase{"FloatGreater", R"({"name": "Move", "type": "float"})", R"({"parameter": "Move", "greater": 0.5})",
                      [](Animator& a) { a.SetFloat("Move", 0.6f); }, true},
        ConditionCase{"FloatGreaterIsStrict", R"({"name": "Move", "type": "float"})",
                      R"({"parameter": "Move", "greater": 0.5})", [](Animator& a) { a.SetFloat("Move", 0.5f); }, false},
        ConditionCase{"FloatLess", R"({"name": "Move", "type": "float", "default": 1})",
                      R"({"parameter": "Move", "less": 0.1})", [](Animator& a) { a.SetFloat("Move", 0.05f); }, true},
        ConditionCase{"IntEquals", R"({"name": "Stage", "type": "int"})", R"({"parameter": "Stage", "equals": 2})",
                      [](Animator& a) { a.SetInteger("Stage", 2); }, true},
        ConditionCase{"IntOther", R"({"name": "Stage", "type": "int"})", R"({"parameter": "Stage", "equals": 2})",
                      [](Animator& a) { a.SetInteger("Stage", 3); }, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AnimatorTest, ABoolHoldsItsValueAndDrivesBothWays) {
  auto c = Controller(R"({
    "parameters": [{"name": "clean", "type": "bool"}],
    "states": [{"name": "Idle"}, {"name": "Sweep"}],
    "transitions": [{"from": "Idle", "to": "Sweep", "conditions": [{"parameter": "clean", "equals": true}]},
                    {"from": "Sweep", "to": "Idle", "conditions": [{"parameter": "clean", "equals": false}]}]
  })");
  Make(c.get());
  animator->SetBool("clean", true);
  // Three frames rather than one: if reading the bool cleared it, the opposite transition would
  // carry the state back to Idle.
  world.Step(3);
  EXPECT_TRUE(animator->GetBool("clean"));  // a bool is not consumed
  EXPECT_EQ(animator->GetCurrentStateName(), "Sweep");
  animator->SetBool("clean", false);
  world.Step(1);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

// Bad names and types are reported and otherwise ignored, so a mistake in game code neither stops
// the game nor changes the animator.
TEST_F(AnimatorTest, UnknownParametersAndStatesWarnOnceNamingTheController) {
  auto c = Controller(R"({"name": "Camera", "parameters": [{"name": "Move", "type": "float"}],
                          "states": [{"name": "Idle"}]})");
  Make(c.get());
  // Repeated calls with the same unknown name, as a per-frame script would make them, should leave
  // a single log entry.
  for (int i = 0; i < 3; ++i) animator->SetFloat("Speed", 1);
  animator->SetBool("Move", true);  // wrong type
  animator->Play("Fell");
  int about = 0;
  // Counts only warnings that quote "Speed", because the two mistakes after it log warnings of
  // their own.
  for (auto& e : world.log().entries())
    if (e.level == LogLevel::Warning && e.text.find("\"Speed\"") != std::string::npos) ++about;
  EXPECT_EQ(about, 1);
  // The warning uses the "name" member of the JSON, not the id "anim/test" that the Controller
  // helper passes.
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "controller \"Camera\""));
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "which is a float, not a bool"));
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "no state \"Fell\""));
  // The rejected SetBool must not have written to the float, which is still at its default.
  EXPECT_FLOAT_EQ(animator->GetFloat("Move"), 0.0f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, IkPassFollowsTheUpdateAndKeepsLookAtValues) {
  auto c = Controller(R"({"states": [{"name": "Idle"}, {"name": "Walking"}],
                          "transitions": [{"from": "Idle", "to": "Walking", "exitTime": 1}]})");
  Make(c.get());
  // Idle has no clip to wait for, so its exitTime of 1 is met in the very first frame and Walking
  // is reached before the IK pass.
  world.Step(1);
  // The pass sees the state the frame's update reached.
  EXPECT_EQ(listener->ikLayers, std::vector<int>{0});
  EXPECT_EQ(listener->seenStateInIk, std::vector<std::string>{"Walking"});
  EXPECT_FLOAT_EQ(animator->lookAt().weight, 0.7f);
  EXPECT_FLOAT_EQ(animator->lookAt().bodyWeight, 0.2f);
  EXPECT_FLOAT_EQ(animator->lookAt().headWeight, 1.0f);
  EXPECT_EQ(animator->lookAt().position, Vector3(1, 2, 3));
  Time::timeScale = 0;
  // At time scale 0 the IK pass is skipped altogether, so the count stays at the one call from the
  // first frame.
  world.Step(3);
  EXPECT_EQ(listener->ikLayers.size(), 1u);
  // A look-at lasts one pass: once nobody sets it, the head lets go.
  Time::timeScale = 1;
  // A disabled listener no longer answers the pass, so nothing renews the look-at and its weight
  // falls back to 0.
  listener->setEnabled(false);
  world.Step(1);
  EXPECT_FLOAT_EQ(animator->lookAt().weight, 0.0f);
}

// The same "alpha" property drives whichever component the target object carries: a CanvasGroup on
// the body, an Image on the arm.
TEST_F(AnimatorTest, AlphaCurvesFadeTheCanvasGroupElseTheGraphic) {
  auto c = Controller(R"({"states": [{"name": "FadeOut", "clip": {"length": 1, "curves": [
                            {"path": "", "property": "alpha", "keys": [[0, 0], [1, 1]]},
                            {"path": "Arm", "property": "alpha", "keys": [[0, 1], [1, 0]]}]}}]})");
  Make(c.get());
  auto* group = body->AddComponent<CanvasGroup>();
  auto* image = world.Find("Mother/Arm")->AddComponent<Image>();
  // Half of the 1 s clip: the group rises from 0 to 0.5 while the image falls from 1 to 0.5.
  world.Step(2, 0.25f);
  EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
  EXPECT_NEAR(image->color.a, 0.5f, 1e-4f);
  // Now 1.5 s in, past the end of a clip that does not loop, so both curves hold their last keys.
  world.Step(4, 0.25f);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_FLOAT_EQ(image->color.a, 0.0f);
  EXPECT_FLOAT_EQ(image->color.r, 1.0f) << "only the alpha changes";
  std::string error;
  // An alpha key takes a single number, so a three-element value is refused. The error path
  // keys[0][1] points at the value half of the first [time, value] pair.
  auto bad = AnimatorController::FromJson(nlohmann::json::parse(R"({"states": [{"name": "A", "clip": {"length": 1,
      "curves": [{"path": "", "property": "alpha", "keys": [[0, [1, 1, 1]]]}]}}]})"), "anim/bad", "bad.json", error);
  EXPECT_EQ(bad, nullptr);
  EXPECT_NE(error.find("keys[0][1]"), std::string::npos) << error;
}

// ---- clip events ----

TEST_F(AnimatorTest, ClipEventsFireOncePerPassIncludingLoopWrapsAndLongFrames) {
  // The 0.125 s steps are exact in binary, so playback lands on 0.25 without rounding. The test
  // depends on this to tell reaching an event's time from passing it.
  auto c = Controller(R"({"states": [{"name": "Walking", "clip": {"length": 1, "loop": true,
                          "events": [{"time": 0.25, "function": "OnStep"}]}}]})");
  Make(c.get());
  world.Step(2, 0.125f);  // 0.25 s: playback reaches the event's time but has not passed it
  EXPECT_TRUE(listener->steps.empty());
  // At 0.375 s the event at 0.25 has been passed, so it fires now.
  world.Step(1, 0.125f);
  EXPECT_EQ(listener->steps.size(), 1u);
  world.Step(7, 0.125f);  // 1.25 s: next pass reaches it again
  EXPECT_EQ(listener->steps.size(), 1u);
  // At 1.375 s the second pass has gone by its own 0.25 mark, which gives the second call.
  world.Step(1, 0.125f);
  EXPECT_EQ(listener->steps.size(), 2u);

  // Frames longer than the clip: every pass counts.
  auto fast = Controller(R"({"states": [{"name": "Run", "clip": {"length": 0.1, "loop": true,
                             "events": [{"time": 0.05, "function": "OnStep"}]}}]})");
  // Swapping the controller on a live animator starts it in the new controller's first state. The
  // counter is cleared so that only Run's events are counted.
  animator->controller = fast.get();
  listener->steps.clear();
  // One 0.3 s frame over a 0.1 s clip passes the event at 0.05, 0.15 and 0.25 s, hence three
  // calls.
  world.Step(1, 0.3f);
  EXPECT_EQ(listener->steps.size(), 3u);
}

// An event at the clip's very end is a special case: playback stops there and can never go past
// it, so arriving has to count.
TEST_F(AnimatorTest, EventsOfAClipThatPlaysOnceFireOnceEvenAtItsEnd) {
  auto c = Controller(R"({"states": [{"name": "Bark", "clip": {"length": 1,
                          "events": [{"time": 0.5, "function": "OnStep"}, {"time": 1, "function": "OnStep"}]}}]})");
  Make(c.get());
  world.Step(1, 0.3f);
  EXPECT_TRUE(listener->steps.empty());
  world.Step(1, 0.3f);  // passes 0.5 within the frame
  EXPECT_EQ(listener->steps.size(), 1u);
  // The clip ends on the second of these frames, at 1.2 s. The other frames spent at the end must
  // not fire the event again.
  world.Step(10, 0.3f);  // reaches the end once, then stays there
  EXPECT_EQ(listener->steps.size(), 2u);
}

TEST_F(AnimatorTest, AnEventWithNoReceiverWarnsOnce) {
  auto c = Controller(R"({"states": [{"name": "Walk", "clip": {"length": 0.2, "loop": true,
                          "events": [{"time": 0.1, "function": "PlayMomStepSound"}]}}]})");
  Make(c.get());
  // 1.5 s holds seven full passes of the 0.2 s clip, so the event comes up many times but is
  // reported once.
  world.Step(30, 0.05f);
  EXPECT_EQ(world.log().Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "\"PlayMomStepSound\""));
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesStatesPosesAndEvents) {
  auto c = Controller(kSlapController);
  Make(c.get());
  animator->Play("Slap");
  world.Step(2, 0.1f);
  Time::timeScale = 0;
  // Two seconds of frames at scale 0, more than enough to finish the 0.45 s clip if unscaled time
  // leaked in.
  world.Step(20, 0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Slap");
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f / 0.45f, 1e-4f);
  Time::timeScale = 1;
  // Playback resumes from 0.2 s and reaches 0.5 s, past the clip's end, so the exit transition is
  // taken as usual.
  world.Step(3, 0.1f);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

// ---- the clip format ----

TEST(AnimationClipTest, CurvesInterpolateAndActivationSteps) {
  // Keys may be written as {"time", "value"} objects or as [time, value] pairs, and both forms are
  // used here.
  auto clip = Clip(R"({"length": 2,
    "curves": [{"path": "Lid", "property": "localRotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [90, 0, 0]}]},
               {"path": "Lid", "property": "localScale", "keys": [[1, [1, 1, 1]], [2, [3, 1, 1]]]}],
    "activation": [{"path": "Spark", "keys": [[0, false], [0.5, true], [1.5, false]]}]})");
  // ASSERT rather than EXPECT, because the lines below dereference the clip.
  ASSERT_TRUE(clip);
  // With no "name" in the JSON, the clip takes the last part of its id, "anim/clips/test".
  EXPECT_EQ(clip->name, "test");
  EXPECT_NEAR(clip->curves[0].Evaluate(0.5f).x, 45.0f, 1e-4f);
  EXPECT_NEAR(clip->curves[0].Evaluate(1.7f).x, 90.0f, 1e-4f);  // holds after the last key
  EXPECT_NEAR(clip->curves[1].Evaluate(0.2f).x, 1.0f, 1e-4f);   // holds before the first
  // Halfway between the keys at 1 s and 2 s: 1 + (3 - 1) × 0.5 = 2.
  EXPECT_NEAR(clip->curves[1].Evaluate(1.5f).x, 2.0f, 1e-4f);
  // Activation does not interpolate: each key's value holds until the next, and a key applies from
  // its exact time on, so 0.49 is still off and 0.5 is on.
  EXPECT_FALSE(clip->activations[0].Evaluate(0.49f));
  EXPECT_TRUE(clip->activations[0].Evaluate(0.5f));
  EXPECT_FALSE(clip->activations[0].Evaluate(1.9f));
}

// One invalid controller together with what its error must say.
struct BadContent {
  const char* name;
  const char* json;
  const char* path;     // the JSON path the error names
  const char* message;  // and a piece of what it says
};

void PrintTo(const BadContent& c, std::ostream* os) { *os << c.name; }

class BadControllerTest : public ::testing::TestWithParam<BadContent> {};

// The JSON of each case is well-formed; only its content is wrong. So parse succeeds and FromJson
// has to return null with an error that leads an author to the spot.
TEST_P(BadControllerTest, NamesTheFileThePathAndTheFault) {
  std::string error;
  auto json = nlohmann::json::parse(GetParam().json);
  EXPECT_FALSE(AnimatorController::FromJson(json, "anim/bad", "content/anim/bad.json", error));
  EXPECT_NE(error.find("content/anim/bad.json"), std::string::npos) << error;
  // A substring match, so a short path such as "$.transitions[0]" would also accept an error about
  // one of its members.
  EXPECT_NE(error.find(GetParam().path), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Some paths are worth noting. EventPastTheEnd is reported at the clip's length, not at the event.
// EventWithoutFunction has a second event with a negative time, yet the error must name events[0].
// NeverEnding shows that a transition needs conditions or an exitTime. MissingClipFile gives the
// clip as a string, which is an id to load rather than an inline clip.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadControllerTest,
    ::testing::Values(
        BadContent{"NoStates", R"({"parameters": []})", "$.states", "at least one state"},
        BadContent{"UnknownTarget", R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
                   "$.transitions[0].to", "no state \"B\""},
        BadContent{"UndeclaredParameter",
                   R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "Jump"}]}]})",
                   "$.transitions[0].conditions[0]", "no parameter \"Jump\""},
        BadContent{"GreaterOnBool",
                   R"({"parameters": [{"name": "clean", "type": "bool"}], "states": [{"name": "A"}, {"name": "B"}],
                       "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "clean", "greater": 1}]}]})",
                   "$.transitions[0].conditions[0].greater", "does not apply to bool"},
        BadContent{"NeverEnding", R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})",
                   "$.transitions[0]", "conditions or an \"exitTime\""},
        BadContent{"BadProperty",
                   R"({"states": [{"name": "A", "clip": {"curves": [{"property": "position", "keys": [[0, [0, 0, 0]]]}]}}]})",
                   "$.states[0].clip.curves[0].property", "unknown property \"position\""},
        BadContent{"ShortVector",
                   R"({"states": [{"name": "A", "clip": {"curves": [{"property": "localScale", "keys": [[0, [1, 1]]]}]}}]})",
                   "$.states[0].clip.curves[0].keys[0][1]", "expected [x, y, z]"},
        BadContent{"EventPastTheEnd",
                   R"({"states": [{"name": "A", "clip": {"length": 1, "events": [{"time": 2, "function": "F"}]}}]})",
                   "$.states[0].clip.length", "past the clip's end"},
        BadContent{"MisspeltCurveMember",
                   R"({"states": [{"name": "A", "clip": {"curves": [{"pth": "Leaf", "property": "alpha", "keys": [[0, 1]]}]}}]})",
                   "$.states[0].clip.curves[0].pth", "unknown member \"pth\""},
        BadContent{"EventWithoutFunction",
                   R"({"states": [{"name": "A", "clip": {"events": [{"time": 0}, {"time": -1, "function": "F"}]}}]})",
                   "$.states[0].clip.events[0].function", "needs \"time\" and \"function\""},
        BadContent{"MissingClipFile", R"({"states": [{"name": "A", "clip": "anim/clips/DoesNotExist"}]})",
                   "$.states[0].clip", "cannot load clip \"anim/clips/DoesNotExist\""}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- content files and scenes ----

class AnimationContentTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = testsupport::MakeTempDir("sneakout_anim_");
  testing::World world;

  void SetUp() override {
    RegisterListener();
    // Created up front because the ofstream in Write does not make missing directories.
    std::filesystem::create_directories(dir / "anim/clips");
    // From here on, content ids are resolved inside the temporary directory.
    Content::SetRoot(dir);
  }
  void TearDown() override {
    // Cleared before the directory goes, so that the content root does not keep pointing at a
    // deleted path.
    Content::SetRoot({});
    std::filesystem::remove_all(dir);
  }
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before the next line loads it.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

// Follows the whole chain by id: the scene names a controller, the controller names a clip, and
// both are found under the content root without their .json extension.
TEST_F(AnimationContentTest, ASceneAnimatorLoadsItsControllerAndClipsById) {
  Write("anim/clips/DogWalk.json", R"({"length": 0.5, "loop": true,
    "curves": [{"path": "Tail", "property": "localRotation", "keys": [[0, [0, 0, 0]], [0.5, [0, 40, 0]]]}]})");
  Write("anim/dog_scene_test.json", R"({"states": [{"name": "Walking", "clip": "anim/clips/DogWalk"}]})");
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [{"name": "Dog",
      "components": [{"type": "Animator", "controller": "anim/dog_scene_test"}],
      "children": [{"name": "Tail"}]}]})"))
      << world.error();
  // Halfway through the 0.5 s clip, so the tail has turned 40 × 0.5 = 20 degrees.
  world.Step(1, 0.25f);
  SceneObject* dog = world.Find("Dog");
  EXPECT_EQ(dog->GetComponent<Animator>()->GetCurrentStateName(), "Walking");
  EXPECT_NEAR(world.Find("Dog/Tail")->transform()->localEulerAngles().y, 20.0f, 1e-3f);
  // The loaded clip can also be found in the asset database under the id the controller used, and
  // is named after that id's last part.
  EXPECT_EQ(dynamic_cast<AnimationClip*>(AssetDatabase::Find("anim/clips/DogWalk"))->name, "DogWalk");
}

// A fault in a referenced controller fails the scene load, and the world's error carries both the
// JSON path and the file name.
TEST_F(AnimationContentTest, ABrokenControllerFileFailsTheSceneLoadWithItsPath) {
  Write("anim/broken_scene_test.json", R"({"states": [{"name": "A", "speed": "fast"}]})");
  EXPECT_FALSE(world.LoadSceneJson(R"({"objects": [{"name": "Dog",
      "components": [{"type": "Animator", "controller": "anim/broken_scene_test"}]}]})"));
  EXPECT_NE(world.error().find("$.states[0].speed"), std::string::npos) << world.error();
  EXPECT_NE(world.error().find("broken_scene_test.json"), std::string::npos) << world.error();
}

// ---- the clip player ----

class ClipPlayerTest : public ::testing::Test {
 protected:
  testing::World world;
  // Owned by the fixture, since the players keep only raw pointers to it. Its "name" is the key
  // that Play, GetState and operator[] look up.
  std::unique_ptr<AnimationClip> open = Clip(R"({"name": "OpenDoor", "length": 1,
      "curves": [{"path": "Leaf", "property": "localRotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}],
      "events": [{"time": 0.5, "function": "OnStep"}]})");
  SceneObject* door = nullptr;
  Animation* player = nullptr;
  EventListener* listener = nullptr;

  void SetUp() override {
    RegisterListener();
    door = world.Create("Door");
    world.Create("Leaf", door->transform());
    listener = door->AddComponent<EventListener>();
    player = door->AddComponent<Animation>();
    player->clips.push_back(open.get());
  }
  // The leaf's turn in degrees, which is 90 times the normalized time.
  float yaw() { return door->transform()->Find("Leaf")->localEulerAngles().y; }
};

TEST_F(ClipPlayerTest, ABackwardsRunFromPointSixStopsAtTheStartInTime) {
  AnimationState* s = (*player)["OpenDoor"];
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->length(), 1.0f);
  s->speed = -1.3f;
  // Set before Play, which must keep this starting point instead of rewinding the clip.
  s->setNormalizedTime(0.6f);
  ASSERT_TRUE(player->Play("OpenDoor"));
  // 0.6 × 1 s / 1.3 = 0.4615 s: 27 frames of 1/60 s are not enough, 28 are.
  world.Step(27, 1.0f / 60);
  EXPECT_TRUE(player->IsPlaying("OpenDoor"));
  EXPECT_GT(s->normalizedTime(), 0.0f);
  // Each frame takes off 1.3 / 60, about 0.0217. After 27 frames 0.6 - 0.585 = 0.015 is left, so
  // the next frame would overshoot and is clamped to 0.
  EXPECT_NEAR(s->normalizedTime(), 0.6f - 27 * 1.3f / 60, 1e-4f);
  world.Step(1, 1.0f / 60);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FLOAT_EQ(s->normalizedTime(), 0.0f);
  EXPECT_NEAR(yaw(), 0.0f, 1e-3f);
  world.Step(10, 1.0f / 60);  // stays at the start, not looping
  EXPECT_FLOAT_EQ(s->normalizedTime(), 0.0f);
  EXPECT_EQ(listener->steps.size(), 1u);  // passed 0.5 once on the way back
}

TEST_F(ClipPlayerTest, AFinishedClipHoldsItsPoseAndStartsOverWhenPlayedAgain) {
  ASSERT_TRUE(player->Play("OpenDoor"));
  // 1.75 s of frames for a 1 s clip: it stops by itself and keeps the open pose at 90 degrees.
  world.Step(7, 0.25f);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FLOAT_EQ(player->GetState("OpenDoor")->normalizedTime(), 1.0f);
  EXPECT_NEAR(yaw(), 90.0f, 1e-3f);
  // A finished clip begins again from 0, so one 0.25 s frame gives 0.25 instead of staying at 1.
  player->Play("OpenDoor");
  world.Step(1, 0.25f);
  EXPECT_NEAR(player->GetState("OpenDoor")->normalizedTime(), 0.25f, 1e-5f);
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(ClipPlayerTest, PlayThenForwardSpeedOpensAClosedDoorFromItsStart) {
  // Closed by a backwards run: at 0 with a negative speed. Opening plays first and sets the
  // speed after, so the direction is only known when the frame runs.
  AnimationState* s = player->GetState("OpenDoor");
  s->speed = -1.3f;
  s->setNormalizedTime(0.0f);
  // At this point the speed is still negative and the time is already at the end of a backwards
  // run. If Play settled the starting point now, it could treat the clip as finished and jump to
  // the other end.
  player->Play("OpenDoor");
  s->speed = 1.0f;
  world.Step(1, 0.25f);
  EXPECT_NEAR(s->normalizedTime(), 0.25f, 1e-5f);
  EXPECT_NEAR(yaw(), 22.5f, 1e-3f);
}

TEST_F(ClipPlayerTest, UnknownClipsAndTimeScaleZero) {
  EXPECT_FALSE(player->Play("LockedAnim"));
  EXPECT_EQ(player->GetState("LockedAnim"), nullptr);
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "no clip named \"LockedAnim\""));
  player->Play("OpenDoor");
  world.Step(1, 0.25f);
  Time::timeScale = 0;
  world.Step(5, 0.25f);
  // A scale of 0 pauses the clip without stopping it: the time holds at 0.25 and the player still
  // reports that it is playing.
  EXPECT_NEAR(player->GetState("OpenDoor")->normalizedTime(), 0.25f, 1e-5f);
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(ClipPlayerTest, PlayAutomaticallyStartsTheDefaultClipWhenEnabled) {
  SceneObject* gate = world.Create("Gate");
  world.Create("Leaf", gate->transform());
  // Inactive while the component is added and given its clip; otherwise it would be enabled before
  // there was a default clip to start.
  gate->SetActive(false);
  auto* p = gate->AddComponent<Animation>();
  p->clip = open.get();
  gate->SetActive(true);
  // True before any frame runs, so activation itself starts the clip. The clip is found by name
  // although only the clip member was set, not the clips list.
  EXPECT_TRUE(p->IsPlaying("OpenDoor"));
  world.Step(2, 0.25f);
  EXPECT_NEAR(gate->transform()->Find("Leaf")->localEulerAngles().y, 45.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
