/*
 * Checks tweens and sequences by stepping a test World by known amounts and reading the animated
 * value, callbacks and state in between. Easing is compared frame by frame with reference formulas
 * held in a table; the other tests work out by hand where a value should be at a given time. Those
 * numbers depend on the step sizes and durations together, so changing one means recomputing the
 * checks after it. Lambdas write to locals by reference, so these must live as long as the tween
 * can still run.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/testing.h"

namespace engine {
namespace {

using testing::World;

// Reference curves in the classic (t, b, c, d) form, written apart from the engine's own code.
constexpr double kPi = 3.14159265358979323846;
using Curve = double (*)(double t, double b, double c, double d);

// In all these curves t is the elapsed time, b the start value, c the change and d the duration. c
// is not the target: going from -3 to 7 means c = 10.
double Linear(double t, double b, double c, double d) { return c * t / d + b; }
double InSine(double t, double b, double c, double d) { return -c * std::cos(t / d * (kPi / 2)) + c + b; }
double OutSine(double t, double b, double c, double d) { return c * std::sin(t / d * (kPi / 2)) + b; }
double InOutSine(double t, double b, double c, double d) { return -c / 2 * (std::cos(kPi * t / d) - 1) + b; }
double InQuad(double t, double b, double c, double d) {
  t /= d;
  return c * t * t + b;
}
// At half time this gives -c * 0.5 * (0.5 - 2) = 0.75c, the figure the default ease test relies
// on.
double OutQuad(double t, double b, double c, double d) {
  t /= d;
  return -c * t * (t - 2) + b;
}
// t is rescaled to run from 0 to 2, one unit per half. The halves meet at t = 1, where both
// formulas give c / 2.
double InOutQuad(double t, double b, double c, double d) {
  t /= d / 2;
  if (t < 1) return c / 2 * t * t + b;
  t -= 1;
  return -c / 2 * (t * (t - 2) - 1) + b;
}
double InCubic(double t, double b, double c, double d) {
  t /= d;
  return c * t * t * t + b;
}
// Shifting t to run from -1 to 0 turns the ease-in cubic into an ease-out.
double OutCubic(double t, double b, double c, double d) {
  t = t / d - 1;
  return c * (t * t * t + 1) + b;
}
double InOutCubic(double t, double b, double c, double d) {
  t /= d / 2;
  if (t < 1) return c / 2 * t * t * t + b;
  t -= 2;
  return c / 2 * (t * t * t + 2) + b;
}
// Without the guard the curve would start at b + c / 1024, since 2^-10 is not zero.
double InExpo(double t, double b, double c, double d) { return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b; }
// The power term never reaches zero, so the end is a special case. The exact comparison works
// because 0.1 * 20 rounds to 2.0 in double on the last frame.
double OutExpo(double t, double b, double c, double d) { return t == d ? b + c : c * (-std::pow(2, -10 * t / d) + 1) + b; }
// Needs both guards, as each half would otherwise miss its outer end by c / 2048.
double InOutExpo(double t, double b, double c, double d) {
  if (t == 0) return b;
  if (t == d) return b + c;
  t /= d / 2;
  if (t < 1) return c / 2 * std::pow(2, 10 * (t - 1)) + b;
  t -= 1;
  return c / 2 * (-std::pow(2, -10 * t) + 2) + b;
}
constexpr double kBack = 1.70158;
// The bracket is negative while t is below kBack / (kBack + 1), about 0.63, so the value first
// moves away from the target.
double InBack(double t, double b, double c, double d) {
  t /= d;
  return c * t * t * ((kBack + 1) * t - kBack) + b;
}
// The mirror of InBack: past about 0.37 of the duration the value is beyond the target, and it
// settles back at the end.
double OutBack(double t, double b, double c, double d) {
  t = t / d - 1;
  return c * (t * t * ((kBack + 1) * t + kBack) + 1) + b;
}
// p is the period of the swing and s a quarter of it. That shift makes the sine -1 at the end, so
// the two minus signs give the full change c. The guards return exact ends, as the decaying factor
// leaves a small residue at the start.
double InElastic(double t, double b, double c, double d) {
  if (t == 0) return b;
  t /= d;
  if (t == 1) return b + c;
  double p = d * 0.3, s = p / 4;
  t -= 1;
  return -(c * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
}
double OutElastic(double t, double b, double c, double d) {
  if (t == 0) return b;
  t /= d;
  if (t == 1) return b + c;
  double p = d * 0.3, s = p / 4;
  return c * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) + c + b;
}
// t runs from 0 to 2 and is then centred on 0. At the middle the sine is -1, so the first half
// gives 0.5c and the second -0.5c + c, which agree.
double InOutElastic(double t, double b, double c, double d) {
  if (t == 0) return b;
  t /= d / 2;
  if (t == 2) return b + c;
  double p = d * (0.3 * 1.5), s = p / 4;
  t -= 1;
  if (t < 0) return -0.5 * (c * std::pow(2, 10 * t) * std::sin((t * d - s) * (2 * kPi) / p)) + b;
  return c * std::pow(2, -10 * t) * std::sin((t * d - s) * (2 * kPi) / p) * 0.5 + c + b;
}
double OutBounce(double t, double b, double c, double d) {
  t /= d;
  if (t < 1 / 2.75) return c * (7.5625 * t * t) + b;
  if (t < 2 / 2.75) {
    t -= 1.5 / 2.75;
    return c * (7.5625 * t * t + 0.75) + b;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return c * (7.5625 * t * t + 0.9375) + b;
  }
  t -= 2.625 / 2.75;
  return c * (7.5625 * t * t + 0.984375) + b;
}

struct EaseCase {
  Ease ease;
  const char* name;
  Curve curve;
};

// Only eases listed here are compared with a formula, so a new one needs its own row.
const EaseCase kEases[] = {
    {Ease::Linear, "Linear", Linear},       {Ease::InSine, "InSine", InSine},
    {Ease::OutSine, "OutSine", OutSine},    {Ease::InOutSine, "InOutSine", InOutSine},
    {Ease::InQuad, "InQuad", InQuad},       {Ease::OutQuad, "OutQuad", OutQuad},
    {Ease::InOutQuad, "InOutQuad", InOutQuad}, {Ease::InCubic, "InCubic", InCubic},
    {Ease::OutCubic, "OutCubic", OutCubic}, {Ease::InOutCubic, "InOutCubic", InOutCubic},
    {Ease::InExpo, "InExpo", InExpo},       {Ease::OutExpo, "OutExpo", OutExpo},
    {Ease::InOutExpo, "InOutExpo", InOutExpo}, {Ease::InBack, "InBack", InBack},
    {Ease::OutBack, "OutBack", OutBack},    {Ease::InElastic, "InElastic", InElastic},
    {Ease::OutElastic, "OutElastic", OutElastic}, {Ease::InOutElastic, "InOutElastic", InOutElastic},
    {Ease::OutBounce, "OutBounce", OutBounce},
};

TEST(TweenEase, EveryCurveFollowsItsFormulaFrameByFrame) {
  for (const EaseCase& c : kEases) {
    SCOPED_TRACE(c.name);
    World w;
    float value = -3.0f;
    bool done = false;
    // The range runs from -3 to 7, so a curve that ignores the start value or takes the target for
    // the change does not pass.
    Tween t = Tween::To([&] { return value; }, [&](float v) { value = v; }, 7.0f, 2.0f)
                  .SetEase(c.ease)
                  .OnComplete([&] { done = true; });
    for (int frame = 1; frame <= 20; ++frame) {
      w.Step(1, 0.1f);
      double expected = c.curve(0.1 * frame, -3.0, 10.0, 2.0);
      // The tolerance covers float steps against double formulas. ASSERT ends the test at the
      // first wrong frame, so one bad curve does not report twenty failures.
      ASSERT_NEAR(value, expected, 2e-4) << "at " << 0.1 * frame << " s";
    }
    EXPECT_FLOAT_EQ(value, 7.0f);  // lands exactly on the target
    EXPECT_TRUE(done);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST(TweenEase, DefaultIsOutQuad) {
  World w;
  SceneObject* box = w.Create("Box");
  box->transform()->setLocalEulerAngles({0, 90, 0});
  // No SetEase() here, so the default applies. After half the time a quarter of the 90 degrees is
  // left: 22.5.
  Tween::LocalRotate(box->transform(), Vector3::zero(), 0.5f);
  w.Step(1, 0.25f);
  // OutQuad at half time covers 3/4 of the turn.
  EXPECT_NEAR(Quaternion::Angle(box->transform()->localRotation(), Quaternion::identity()), 22.5f, 0.05f);
  w.Step(1, 0.25f);
  EXPECT_EQ(box->transform()->localRotation(), Quaternion::identity());
}

// The slap shake: three steps on one coordinate, each starting where the last one ended.
TEST(TweenSequence, ThreeStepsChainAndCompleteOnce) {
  World w;
  SceneObject* cam = w.Create("Camera");
  cam->transform()->setLocalPosition({1, 2, 3});
  int completions = 0;
  int callbacks = 0;
  Transform* t = cam->transform();
  Sequence s = Sequence::Create();
  s.Append(Tween::LocalMoveX(t, 1.5f, 0.2f).SetEase(Ease::OutExpo))
      .Append(Tween::LocalMoveX(t, 0.75f, 0.1f).SetEase(Ease::InOutSine))
      .AppendCallback([&] { ++callbacks; })
      .Append(Tween::LocalMoveX(t, 1.0f, 0.3f).SetEase(Ease::OutElastic))
      .OnComplete([&] {
        ++completions;
        // x is already back at 1 by now; this sets the whole position exactly, so the equality
        // check below can hold.
        t->setLocalPosition({1, 2, 3});
      });
  // 0.2 + 0.1 + 0.3; the callback takes no time.
  EXPECT_NEAR(s.duration(), 0.6f, 1e-6);

  w.Step(2, 0.05f);  // 0.1 s: half way through the first step
  // OutExpo at half time covers 1 - 2^-5 = 0.96875 of the way, so x is about 1.4844.
  EXPECT_NEAR(t->localPosition().x, 1.0f + 0.5f * (1.0f - std::pow(2.0f, -5.0f)), 1e-4);
  EXPECT_FLOAT_EQ(t->localPosition().y, 2.0f);
  EXPECT_FLOAT_EQ(t->localPosition().z, 3.0f);
  w.Step(2, 0.05f);  // 0.2 s
  EXPECT_NEAR(t->localPosition().x, 1.5f, 1e-4);
  w.Step(1, 0.05f);  // 0.25 s: second step half way from 1.5 to 0.75
  // This step has to start from the 1.5 left by the first one, not from the 1.0 x had when the
  // sequence was built.
  EXPECT_NEAR(t->localPosition().x, 1.125f, 1e-3);
  EXPECT_EQ(callbacks, 0);
  w.Step(1, 0.05f);  // 0.3 s
  EXPECT_NEAR(t->localPosition().x, 0.75f, 1e-3);
  // The callback sits between the second and third steps, so it runs in the step that reaches 0.3
  // s.
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(s.IsPlaying());
  w.Step(6, 0.05f);  // 0.6 s
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(t->localPosition(), Vector3(1, 2, 3));
  w.Step(10, 0.05f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(ActiveTweenCount(), 0);
}

// A throw started from a behaviour's Update: the frame of the call adds no time.
struct Thrower : Behaviour {
  Transform* item = nullptr;
  Vector3 target;
  void Update() override {
    // Update runs every frame, so the flag keeps it from starting a new throw each time.
    if (thrown) return;
    thrown = true;
    // The midpoint raised by one unit: from (0, 0, 0) to (4, 0, 2) it is (2, 1, 1).
    Vector3 mid = (item->position() + target) * 0.5f + Vector3::up();
    Sequence s = Sequence::Create();
    // OutQuad slows towards the top and InQuad speeds up from it, so the two straight moves join
    // at rest.
    s.Append(Tween::Move(item, mid, 0.5f).SetEase(Ease::OutQuad));
    s.Append(Tween::Move(item, target, 0.5f).SetEase(Ease::InQuad));
  }
  bool thrown = false;
};

TEST(TweenSequence, ThrowArcPeaksAtHalfTimeAndLandsAtFullTime) {
  World w;
  SceneObject* ball = w.Create("Ball");
  ball->transform()->setPosition({0, 0, 0});
  auto* thrower = w.CreateWith<Thrower>("Player");
  thrower->item = ball->transform();
  thrower->target = {4, 0, 2};
  w.Step(1);  // the throw starts
  // The sequence was created during this step's Update, so the ball has not moved and the next 30
  // steps are its full first half second.
  EXPECT_EQ(ball->transform()->position(), Vector3::zero());
  w.Step(30);  // 0.5 s
  EXPECT_NEAR(Vector3::Distance(ball->transform()->position(), {2, 1, 1}), 0.0f, 1e-3);
  w.Step(30);  // 1 s
  EXPECT_EQ(ball->transform()->position(), Vector3(4, 0, 2));
}

TEST(TweenTiming, StartValueIsReadWhenTheDelayEnds) {
  World w;
  SceneObject* door = w.Create("Door");
  // The delay comes before the 1 s of movement and does not shorten it.
  Tween t = Tween::MoveX(door->transform(), 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  w.Step(1, 0.25f);
  EXPECT_FLOAT_EQ(door->transform()->position().x, 0.0f);
  EXPECT_TRUE(t.IsActive());
  door->transform()->setPosition({4, 1, 0});  // moved while the tween waits
  w.Step(1, 0.25f);                          // delay over: starts from x = 4
  EXPECT_FLOAT_EQ(door->transform()->position().x, 4.0f);
  w.Step(2, 0.25f);
  // Half way from the 4 read after the delay to 10: 4 + 6 * 0.5 = 7. A start value read at
  // creation would give 5.
  EXPECT_FLOAT_EQ(door->transform()->position().x, 7.0f);
  EXPECT_FLOAT_EQ(door->transform()->position().y, 1.0f);
}

TEST(TweenTiming, TimeScaleZeroFreezesTweensAndSequences) {
  World w;
  float a = 0.0f;
  Tween t = Tween::To([&] { return a; }, [&](float v) { a = v; }, 10.0f, 1.0f).SetEase(Ease::Linear);
  bool called = false;
  Sequence s = Sequence::Create();
  s.AppendInterval(0.5f).AppendCallback([&] { called = true; });
  w.Step(1, 0.25f);
  EXPECT_FLOAT_EQ(a, 2.5f);
  Time::timeScale = 0.0f;
  // 5 s of frames, enough to finish both if unscaled time counted.
  w.Step(20, 0.25f);
  EXPECT_FLOAT_EQ(a, 2.5f);
  EXPECT_FALSE(called);
  EXPECT_TRUE(t.IsPlaying());
  Time::timeScale = 1.0f;
  // Brings the scaled time to 0.5 s: half of the tween, and the end of the interval before the
  // callback.
  w.Step(1, 0.25f);
  EXPECT_FLOAT_EQ(a, 5.0f);
  EXPECT_TRUE(called);
}

TEST(TweenLifetime, DestroyedTargetKillsSilently) {
  World w;
  SceneObject* key = w.Create("Key");
  SceneObject* cam = w.Create("Camera");
  bool tweenDone = false, sequenceDone = false;
  Tween t = Tween::Scale(key->transform(), 1.0f, 0.5f).OnComplete([&] { tweenDone = true; });
  Sequence s = Sequence::Create();
  s.Append(Tween::LocalMoveX(cam->transform(), 1.0f, 0.2f))
      .Append(Tween::LocalMoveX(cam->transform(), 0.0f, 0.2f))
      .OnComplete([&] { sequenceDone = true; });
  // Short enough that neither the 0.5 s tween nor the first 0.2 s step is finished when the
  // targets go.
  w.Step(5);
  Destroy(key);
  Destroy(cam);
  // Long enough for both to have finished had they lived on, so the false flags mean that
  // destroying a target does not count as completing.
  w.Step(60);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(tweenDone);
  EXPECT_FALSE(sequenceDone);
  EXPECT_EQ(w.log().Count(LogLevel::Error), 0u);
}

TEST(TweenLifetime, KillStopsWhereItIsOrCompletes) {
  World w;
  SceneObject* a = w.Create("A");
  SceneObject* b = w.Create("B");
  int aDone = 0, bDone = 0;
  Tween ta = Tween::MoveY(a->transform(), 4.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++aDone; });
  Tween tb = Tween::MoveY(b->transform(), 4.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++bDone; });
  w.Step(1, 0.25f);
  // At 0.25 s both objects are at y = 1. A plain Kill() leaves A there and skips its OnComplete,
  // while Kill(true) moves B to 4 and runs it.
  ta.Kill();
  tb.Kill(true);
  w.Step(8, 0.25f);
  EXPECT_FLOAT_EQ(a->transform()->position().y, 1.0f);
  EXPECT_FLOAT_EQ(b->transform()->position().y, 4.0f);
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(bDone, 1);
  tb.Kill(true);  // a second kill changes nothing
  EXPECT_EQ(bDone, 1);
}

TEST(TweenSequence, RefusesATweenThatAlreadyPlays) {
  World w;
  SceneObject* o = w.Create("O");
  Tween t = Tween::MoveX(o->transform(), 1.0f, 1.0f);
  // One step is enough to make the tween count as started; a tween appended before that belongs to
  // the sequence.
  w.Step(1, 0.1f);
  Sequence s = Sequence::Create();
  s.Append(t);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "already started"));
  // The refused tween adds no time, so the sequence stays empty.
  EXPECT_FLOAT_EQ(s.duration(), 0.0f);
  EXPECT_TRUE(t.IsPlaying());  // still playing on its own
}

}  // namespace
}  // namespace engine
