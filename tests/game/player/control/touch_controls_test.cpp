// The touch controls of the player's control canvas, driven by fingers on the screen: the
// stick's values, knob and floating base, its fade and keyboard fallback, the first-move
// tutorial, the run field and the look area.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/ApplicationManager.h"
#include "enemy/FemaleAI.h"
#include "engine/input.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "game_world.h"
#include "player/control/Joystick.h"
#include "player/control/RunField.h"
#include "player/control/TouchField.h"

namespace {

using namespace Tovik;
using engine::ScriptedInput;
using engine::Vector2;

constexpr float kDt = 1.0f / 60.0f;
// The canvas layout of prefabs/player/ControlCanvas on the 1920 x 1080 screen.
const Vector2 kStick{300, 300};  // the base's home, 250 across
// The rectangle's size matters to the tests below: their moves are chosen to land clearly inside
// or clearly outside it.
const Vector2 kRun{300, 700};    // run field, 300 x 200
const Vector2 kLook{1400, 600};

class TouchTest : public ::testing::Test {
 protected:
  gametest::GameWorld world;
  Joystick* stick = nullptr;
  // Every value the stick has announced since SetUp, in order. Tests read the last entry for the
  // current event and the size to count events.
  std::vector<Vector2> values;

  void SetUp() override {
    // Reset before and after each test, so that no state held by ApplicationManager passes from
    // one test to another.
    ApplicationManager::ResetForTests();
    ASSERT_TRUE(world.LoadScene("dev/PlayerSandbox")) << world.error();
    stick = world.Find("ControlCanvas/Controls/Joystick")->GetComponent<Joystick>();
    stick->OnJoystickDragged.Add([this](Vector2 v) { values.push_back(v); });
    world.Step(2, kDt);
  }
  void TearDown() override { ApplicationManager::ResetForTests(); }

  engine::RectTransform* Base() { return stick->background.get(); }
  // Measured from the base, so it stays comparable when the base floats; BaseScreen gives the
  // place on the screen instead.
  Vector2 Knob() { return stick->handle->rectTransform()->anchoredPosition(); }
  Vector2 BaseScreen() {
    engine::Vector3 p = Base()->position();
    return {p.x, p.y};
  }
};

TEST_F(TouchTest, HalfAHalfWidthGivesAHalfAndFarOutsideStopsAtTheEdge) {
  // Pressing exactly on the home position leaves the floating base where it is, so the offsets
  // below are measured from a known centre.
  ScriptedInput::TouchBegin(0, kStick);
  world.Step(1, kDt);
  // The base is 250 across, so its half width is 125 and 62.5 / 125 = 0.5.
  ScriptedInput::TouchMove(0, kStick + Vector2(62.5f, 0));
  world.Step(1, kDt);
  ASSERT_FALSE(values.empty());
  EXPECT_NEAR(values.back().x, 0.5f, 1e-4f);
  EXPECT_NEAR(values.back().y, 0.0f, 1e-4f);
  EXPECT_NEAR(Knob().x, 62.5f, 1e-3f);

  // The offset is about 1273 long, far beyond 125. Only its length is cut, so the direction
  // survives: both parts become 0.707 in size.
  ScriptedInput::TouchMove(0, kStick + Vector2(-900, 900));
  world.Step(1, kDt);
  EXPECT_NEAR(values.back().magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(values.back().x, -std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(values.back().y, std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(Knob().magnitude(), 125.0f, 1e-2f) << "the knob stops at the base's edge";

  size_t before = values.size();
  ScriptedInput::TouchEnd(0, kStick + Vector2(-900, 900));
  world.Step(1, kDt);
  ASSERT_EQ(values.size(), before + 1) << "one release event";
  EXPECT_EQ(values.back(), Vector2::zero());
  EXPECT_EQ(Knob(), Vector2::zero());
  // InputV still holds the last drag after the release. Code that must notice the stop has to
  // listen to the event, since polling this field would show full deflection.
  EXPECT_GT(stick->InputV.magnitude(), 0.99f) << "the value itself is kept";
}

TEST_F(TouchTest, AFloatingStickFollowsThePressThenFadesAndGoesHome) {
  EXPECT_FLOAT_EQ(stick->joystick->color.a, 0.0f) << "invisible until pressed";
  // The offset is about 144 long, more than the base's half width of 125.
  Vector2 press = kStick + Vector2(120, -80);  // inside the stick area, off the base
  ScriptedInput::TouchBegin(0, press);
  world.Step(1, kDt);
  EXPECT_NEAR(BaseScreen().x, press.x, 1e-3f);
  EXPECT_NEAR(BaseScreen().y, press.y, 1e-3f);
  EXPECT_FLOAT_EQ(stick->joystick->color.a, 1.0f);
  ASSERT_FALSE(values.empty());
  // The base moves under the finger before the value is worked out, so the first event is zero and
  // not a jump towards the press.
  EXPECT_EQ(values.back(), Vector2::zero()) << "pressed at the base's centre";

  // The fade: a critically damped approach to 0 with the stick's smooth time, one step a
  // frame from the release frame on.
  float a = 1, vel = 0;
  // This repeats the usual smooth-damp formula with target 0, so the expected curve is computed
  // independently of the stick's own code.
  const float omega = 2 / stick->timeToFadeIn;
  auto step = [&] {
    float x = omega * kDt;
    // k approximates exp(-x) by a polynomial. The same coefficients are needed here, since the
    // comparison below allows only 1e-4 of difference.
    float k = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float t = (vel + omega * a) * kDt;
    vel = (vel - omega * t) * k;
    a = (a + t) * k;
  };
  ScriptedInput::TouchEnd(0, press);
  world.Step(1, kDt);
  // The release frame already fades once, so the model takes a step too; leaving it out would put
  // every later comparison one frame behind.
  step();
  for (int i = 0; i < 10; ++i) {
    world.Step(1, kDt);
    step();
    EXPECT_NEAR(stick->joystick->color.a, a, 1e-4f) << "step " << i;
    EXPECT_NEAR(stick->handle->color.a, a, 1e-4f);
  }
  EXPECT_NEAR(BaseScreen().x, press.x, 1e-3f) << "still where it was pressed while visible";
  // The base goes home only once the stick is nearly invisible, at an alpha of 0.01 or less, so
  // the player does not see it jump. The move is checked one frame later.
  ASSERT_TRUE(world.StepUntil([&] { return stick->joystick->color.a <= 0.01f; }, 600, kDt));
  world.Step(1, kDt);
  EXPECT_NEAR(BaseScreen().x, kStick.x, 1e-3f);
  EXPECT_NEAR(BaseScreen().y, kStick.y, 1e-3f);
}

TEST_F(TouchTest, KeysGiveOneEventOnThePressEdgeAndAnyReleaseStops) {
  ScriptedInput::KeyDown(engine::KeyCode::W);
  world.Step(1, kDt);
  EXPECT_EQ(values.back(), Vector2(0, 1));
  size_t n = values.size();
  world.Step(5, kDt);
  EXPECT_EQ(values.size(), n) << "held keys repeat nothing";
  ScriptedInput::KeyDown(engine::KeyCode::D);
  world.Step(1, kDt);
  // W is still down, yet the result is not a diagonal: only keys pressed in the same frame are
  // combined.
  EXPECT_EQ(values.back(), Vector2(1, 0)) << "the second key replaces the first";
  ScriptedInput::KeyUp(engine::KeyCode::W);
  world.Step(1, kDt);
  EXPECT_EQ(values.back(), Vector2::zero()) << "releasing any stops, though D is held";
  // A and S go down together and give a diagonal of length 1, so each part is -0.707. D has been
  // held since earlier, and its release in this frame adds the stop.
  ScriptedInput::KeyDown(engine::KeyCode::A);
  ScriptedInput::KeyDown(engine::KeyCode::S);
  ScriptedInput::KeyUp(engine::KeyCode::D);
  world.Step(1, kDt);
  // Presses and a release in one frame: the press's direction, then the release's stop.
  ASSERT_GE(values.size(), 2u);
  EXPECT_NEAR(values[values.size() - 2].x, -std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(values[values.size() - 2].y, -std::sqrt(0.5f), 1e-4f);
  EXPECT_EQ(values.back(), Vector2::zero());
}

TEST_F(TouchTest, TheTutorialHoldsTheCountdownUntilTheFirstHalfUnitOfMovement) {
  auto* mother = world.Find("Mother")->GetComponent<FemaleAI>();
  engine::SceneObject* panel = world.Find("TutorialPanel");
  ASSERT_TRUE(world.Find("HintButton")->activeSelf());
  ScriptedInput::TouchBegin(0, kStick);
  world.Step(1, kDt);
  // 120 / 125 = 0.96, so the player walks at nearly full deflection.
  ScriptedInput::TouchMove(0, kStick + Vector2(0, 120));
  for (int i = 0; i < 200; ++i) {
    // Set to true again before every frame, so the check proves that the hold clears it each frame
    // and not just once.
    mother->isTimerActive = true;
    world.Step(1, kDt);
    // Leaves before the two checks below, because in the frame that completes the tutorial the
    // panel is already open.
    if (engine::Prefs::GetInt("isTutorial") == 1) break;
    EXPECT_FALSE(mother->isTimerActive) << "frame " << i;
    EXPECT_FALSE(panel->activeSelf());
  }
  // Tells a completed tutorial from a loop that simply ran out of its 200 frames.
  ASSERT_EQ(engine::Prefs::GetInt("isTutorial"), 1);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_FALSE(world.Find("HintButton")->activeSelf()) << "the tutorial hides the paid hint button";
  EXPECT_GT(engine::Vector3::Distance(world.Find("Player")->transform()->position(), stick->lastPosition), 0.5f);
  mother->isTimerActive = true;
  world.Step(5, kDt);
  EXPECT_TRUE(mother->isTimerActive) << "the hold ends with the tutorial";
}

TEST_F(TouchTest, RunFieldFollowsTheFingerInAndOutUntilItLifts) {
  auto* run = world.Find("ControlCanvas/Controls/RunField")->GetComponent<RunField>();
  auto* outline = run->GetComponent<engine::Outline>();
  ScriptedInput::TouchBegin(1, kRun);
  world.Step(1, kDt);
  EXPECT_TRUE(run->InRunField);
  EXPECT_TRUE(outline->enabled());
  // The field is 200 high, so a move of 300 up leaves it.
  ScriptedInput::TouchMove(1, kRun + Vector2(0, 300));
  world.Step(1, kDt);
  EXPECT_FALSE(run->InRunField);
  EXPECT_FALSE(outline->enabled());
  // The same finger comes back without a new press, so entering must count as well as pressing.
  ScriptedInput::TouchMove(1, kRun + Vector2(20, 20));
  world.Step(1, kDt);
  EXPECT_TRUE(run->InRunField);
  // Lifted while inside: the end of the touch alone has to clear the flag and the outline.
  ScriptedInput::TouchEnd(1, kRun + Vector2(20, 20));
  world.Step(1, kDt);
  EXPECT_FALSE(run->InRunField);
  EXPECT_FALSE(outline->enabled());
}

TEST_F(TouchTest, TheLookAreaSmoothsEachPhysicsStepAndDecaysWhenTheFingerHoldsStill) {
  auto* look = world.Find("ControlCanvas/Controls/LookArea")->GetComponent<TouchField>();
  ScriptedInput::TouchBegin(0, kLook);
  world.Step(1, kDt);
  ASSERT_TRUE(look->isPressed);
  ScriptedInput::TouchMove(0, kLook + Vector2(50, 30));
  world.Step(1, kDt);
  Vector2 swipe = look->GetSwipeDirection();
  EXPECT_GT(swipe.x, 0);
  EXPECT_LT(swipe.y, 0) << "dragging up looks up";
  // Held still: each physics step keeps 1 - 0.02 x 10 of the smoothed value.
  float before = look->smoothedTouchDist.x;
  // The physics step is made equal to the frame, so exactly one smoothing step runs and the factor
  // of 0.8 is applied once.
  engine::Time::fixedDeltaTime = 0.02f;
  world.Step(1, 0.02f);
  EXPECT_NEAR(look->smoothedTouchDist.x, before * 0.8f, 1e-3f);
  ScriptedInput::TouchEnd(0, kLook + Vector2(50, 30));
  // One second holds about 50 physics steps, and 0.8 to the power 50 is about 0.00001, well below
  // the tolerance.
  world.Step(60, kDt);
  EXPECT_NEAR(look->GetSwipeDirection().magnitude(), 0.0f, 1e-3f);
}

TEST_F(TouchTest, TheLookFollowsItsOwnFingerWhenTheStickFingerLifts) {
  auto* look = world.Find("ControlCanvas/Controls/LookArea")->GetComponent<TouchField>();
  // One physics step per frame makes touchDist the finger's movement in that frame.
  engine::Time::fixedDeltaTime = kDt;
  ScriptedInput::TouchBegin(0, kStick);
  // The look finger comes down second on purpose: when finger 0 lifts, finger 1 moves up in the
  // list of touches, and a look that went by list position would jump.
  ScriptedInput::TouchBegin(1, kLook);
  world.Step(1, kDt);
  ASSERT_TRUE(look->isPressed);
  ScriptedInput::TouchMove(1, kLook + Vector2(12, 0));
  world.Step(1, kDt);
  EXPECT_NEAR(look->touchDist.x, 12.0f, 1e-3f);
  // The stick finger lifts while the look finger holds still: the view must not move.
  ScriptedInput::TouchEnd(0, kStick);
  for (int i = 0; i < 5; ++i) {
    world.Step(1, kDt);
    EXPECT_NEAR(look->touchDist.magnitude(), 0.0f, 1e-3f) << "step " << i;
  }
  ScriptedInput::TouchMove(1, kLook + Vector2(20, -4));
  world.Step(1, kDt);
  // From 12 to 20 is 8: the distance counts from the finger's last place, not from the press. The
  // y value keeps its sign here, unlike in GetSwipeDirection.
  EXPECT_NEAR(look->touchDist.x, 8.0f, 1e-3f);
  EXPECT_NEAR(look->touchDist.y, -4.0f, 1e-3f);
}

}  // namespace
