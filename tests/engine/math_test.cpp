/*
 * Pins down the conventions and numeric edges of the math types: Euler order and signs, the range
 * of angles read back, short-way blending, thresholds for zero length and equality, damping and
 * random ranges. Expected values are mostly worked out by hand; where many answers are valid, a
 * property is checked instead, such as two rotations carrying the basis vectors alike. The
 * comparison helpers at the top return assertion results that print both values on failure. Random
 * numbers come from one static generator, so tests that draw from it seed it first.
 */
#include "engine/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace engine {
namespace {

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tol = 1e-5f) {
  // Compares each component on its own, with a tolerance the caller can widen. A NaN fails,
  // because it is never less than or equal to the tolerance.
  Vector3 d = actual - expected;
  if (std::fabs(d.x) <= tol && std::fabs(d.y) <= tol && std::fabs(d.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs expected ("
         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Angles compared modulo 360.
::testing::AssertionResult SameAngles(Vector3 actual, Vector3 expected, float tolDeg) {
  for (int i = 0; i < 3; ++i) {
    // DeltaAngle takes the shortest difference, so 330 and -30 count as the same angle.
    if (std::fabs(Mathf::DeltaAngle(actual[i], expected[i])) > tolDeg)
      return ::testing::AssertionFailure()
             << "angles (" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
             << expected.x << ", " << expected.y << ", " << expected.z << ")";
  }
  return ::testing::AssertionSuccess();
}

// Two rotations agree when they carry the basis the same way.
::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float tol = 1e-4f) {
  // Where three perpendicular axes end up fixes a rotation completely. Comparing quaternion
  // components would not do, since q and -q differ in sign but turn everything the same way.
  for (Vector3 v : {Vector3::forward(), Vector3::up(), Vector3::right()}) {
    auto r = Near(a * v, b * v, tol);
    // Hands back the failed result as it is, so the message shows the vector that differs.
    if (!r) return r;
  }
  return ::testing::AssertionSuccess();
}

// Sine and cosine of 30 degrees, used in the expected vectors below.
constexpr float kS30 = 0.5f;
constexpr float kC30 = 0.8660254f;

// ---------------------------------------------------------------- Euler and basis vectors

struct EulerCase {
  Vector3 euler;
  Vector3 forward, up, right;  // where each basis vector ends up
};

// GoogleTest calls this to show a parameter in its output. It is found through the parameter's
// namespace, so it has to stay in the same one as EulerCase.
void PrintTo(const EulerCase& c, std::ostream* os) {
  *os << "euler (" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")";
}

class EulerBasis : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerBasis, RotatesBasisVectors) {
  const EulerCase& c = GetParam();
  Quaternion q = Quaternion::Euler(c.euler);
  EXPECT_TRUE(Near(q * Vector3::forward(), c.forward));
  EXPECT_TRUE(Near(q * Vector3::up(), c.up));
  EXPECT_TRUE(Near(q * Vector3::right(), c.right));
}

// The combined cases fix the order. For (90, 0, 90) the right vector (1, 0, 0) first rolls to (0,
// 1, 0), and the pitch then carries that to (0, 0, 1). With pitch first it would end at (0, 1, 0).
INSTANTIATE_TEST_SUITE_P(
    Math, EulerBasis,
    ::testing::Values(
        EulerCase{{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
        // Negative pitch looks up.
        EulerCase{{-30, 0, 0}, {0, kS30, kC30}, {0, kC30, -kS30}, {1, 0, 0}},
        EulerCase{{90, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
        // Positive yaw turns forward to the right.
        EulerCase{{0, 90, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        EulerCase{{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        EulerCase{{0, 180, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
        // Positive roll carries right to up.
        EulerCase{{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        // Order: roll first, then pitch, then yaw.
        EulerCase{{30, 90, 0}, {kC30, -kS30, 0}, {kS30, kC30, 0}, {0, 0, -1}},
        EulerCase{{90, 0, 90}, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1}},
        EulerCase{{0, 90, 90}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}));

TEST(MathQuaternion, EulerAnglesAreInRangeAndRoundTrip) {
  struct Case {
    Vector3 euler;
    float tolDeg;
  };
  // Pitch stays between -90 and 90 here, as a larger one reads back as a different but equal set
  // of angles. Yaw and roll may be any size: 370 returns as 10.
  const std::vector<Case> cases = {
      {{0, 0, 0}, 1e-3f},        {{-30, 0, 0}, 1e-3f},     {{10, 20, 30}, 1e-3f},
      {{-45, -120, 200}, 1e-3f}, {{60, 370, -10}, 1e-3f},  {{89, 45, 30}, 1e-3f},
      {{-89, 300, -75}, 1e-3f},  {{0, 180, 180}, 1e-3f},   {{-0.001f, 0, 0}, 1e-3f},
      // Close to straight up/down, float precision thins out but the angles must hold.
      {{89.9f, 30, 40}, 0.02f},  {{-89.9f, 100, -20}, 0.02f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.euler.x << ", " << c.euler.y << ", " << c.euler.z);
    Vector3 e = Quaternion::Euler(c.euler).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      // The upper bound is strict. Adding 360 to a very small negative angle can round to exactly
      // 360 in float, which has to read back as 0 instead.
      EXPECT_LT(e[i], 360.0f);
    }
    EXPECT_TRUE(SameAngles(e, c.euler, c.tolDeg));
  }
  // A small upward look reads back just under 360, not as a negative.
  EXPECT_NEAR(Quaternion::Euler(-30, 0, 0).eulerAngles().x, 330.0f, 1e-3f);
}

TEST(MathQuaternion, EulerAnglesAtStraightUpOrDownKeepTheOrientation) {
  // At a pitch of 90 or -90, yaw and roll turn about the same axis, so many pairs give one
  // orientation. The angles read back may differ from those put in, so the rebuilt rotation is
  // compared instead.
  for (Vector3 e : {Vector3{90, 30, 20}, Vector3{-90, 30, 20}, Vector3{90, -170, 0}}) {
    Quaternion q = Quaternion::Euler(e);
    Vector3 back = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
    EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q));
  }
}

TEST(MathQuaternion, EulerAnglesRoundTripOverManyOrientations) {
  // A fixed seed makes a failing orientation come up again on the next run.
  Random::InitState(7);
  for (int i = 0; i < 500; ++i) {
    // Yaw and roll cover two full turns each way, while pitch stops at 89 so that the angles
    // themselves can still be compared.
    Vector3 e{Random::Range(-89.0f, 89.0f), Random::Range(-720.0f, 720.0f),
              Random::Range(-720.0f, 720.0f)};
    SCOPED_TRACE(::testing::Message() << e.x << ", " << e.y << ", " << e.z);
    EXPECT_TRUE(SameAngles(Quaternion::Euler(e).eulerAngles(), e, 2e-3f));
  }
  // Right up to the vertical the angles read back must rebuild the same orientation,
  // even where the yaw/roll split itself is lost in rounding.
  for (int i = 0; i < 500; ++i) {
    // Odd rounds look down and even ones look up, covering the last degree before the vertical on
    // both sides.
    float pitch = (i % 2 ? 1.0f : -1.0f) * Random::Range(89.0f, 90.0f);
    Quaternion q = Quaternion::Euler(pitch, Random::Range(-180.0f, 180.0f),
                                     Random::Range(-180.0f, 180.0f));
    ASSERT_TRUE(SameRotation(Quaternion::Euler(q.eulerAngles()), q, 2e-5f)) << pitch;
  }
}

// ---------------------------------------------------------------- Slerp

TEST(MathQuaternion, SlerpGoesTheShortWay) {
  Quaternion a = Quaternion::identity();
  Quaternion b = Quaternion::Euler(0, 270, 0);  // same as -90: the short way is to the left
  // The long way round would give a yaw of 135; the short one gives -45.
  Quaternion mid = Quaternion::Slerp(a, b, 0.5f);
  EXPECT_TRUE(SameRotation(mid, Quaternion::Euler(0, -45, 0)));
  EXPECT_NEAR(Quaternion::Angle(a, mid), 45.0f, 1e-2f);

  // q and -q are one orientation; the result must not depend on which one is given.
  Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  // With the sign flipped, the dot product of the two quaternions changes sign too. A blend that
  // skipped the sign check would take the long way for one of the two forms.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), mid));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(negB, a, 0.5f), mid));
}

TEST(MathQuaternion, SlerpEndsAndClamp) {
  Quaternion a = Quaternion::Euler(10, 20, 30);
  Quaternion b = Quaternion::Euler(-40, 150, 5);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.0f), a));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1.0f), b));
  // Factors outside 0 to 1 are clamped, so 2 stops at b and -1 stays at a; nothing is
  // extrapolated.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a));
  // Evenly spread: a quarter of the way is a quarter of the angle.
  float total = Quaternion::Angle(a, b);
  EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, 0.25f)), total * 0.25f, 0.05f);
  // Nearly equal inputs stay finite.
  Quaternion c = Quaternion::Euler(10, 20.001f, 30);
  // The usual slerp formula divides by the sine of the angle between the inputs. These are 0.001
  // degrees of yaw apart, so that sine is close to zero and a plain division could lose all
  // precision.
  Quaternion n = Quaternion::Slerp(a, c, 0.5f);
  EXPECT_TRUE(std::isfinite(n.w));
  EXPECT_TRUE(SameRotation(n, a));
}

// ---------------------------------------------------------------- LookRotation

TEST(MathQuaternion, LookRotationPointsForwardAndStaysUpright) {
  // Includes unnormalized directions, both verticals and two that are nearly vertical, where the
  // default up hint gives little or nothing to build a right vector from.
  const std::vector<Vector3> dirs = {{0, 0, 1},  {0, 0, -1},       {1, 0, 0},      {-1, 0, 0},
                                     {1, 2, 3},  {-0.3f, -0.9f, 0.1f}, {0, 1, 0},  {0, -1, 0},
                                     {1e-3f, 1, 0}, {0, -5, 1e-4f},  {-4, 0.5f, -2}};
  for (Vector3 f : dirs) {
    SCOPED_TRACE(::testing::Message() << f.x << ", " << f.y << ", " << f.z);
    Quaternion q = Quaternion::LookRotation(f);
    // The result must be a unit quaternion, or rotating a vector would also scale it.
    EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    EXPECT_TRUE(q * Vector3::forward() == f.normalized());
    // With forward off the vertical there is no roll: right stays level, up stays up.
    if (std::fabs(f.normalized().y) < 0.99f) {
      EXPECT_NEAR((q * Vector3::right()).y, 0.0f, 1e-5f);
      EXPECT_GT((q * Vector3::up()).y, 0.0f);
    }
  }
}

TEST(MathQuaternion, LookRotationHonoursUpAndZeroForward) {
  // The up hint decides the roll. It is perpendicular to forward here, so it can be met exactly
  // and the rotated up vector lands on it.
  Quaternion rolled = Quaternion::LookRotation(Vector3::forward(), Vector3::right());
  EXPECT_TRUE(Near(rolled * Vector3::forward(), Vector3::forward()));
  EXPECT_TRUE(Near(rolled * Vector3::up(), Vector3::right()));

  // Looking back along the hint still gives a clean rotation.
  Quaternion q = Quaternion::LookRotation(Vector3::up(), Vector3::up());
  // Forward and hint are parallel, so their cross product is zero and another axis has to settle
  // the roll. Which roll comes out is left open; only the forward direction is checked.
  EXPECT_TRUE(q * Vector3::forward() == Vector3::up());

  // A forward of zero length, or of 1e-6 and so below the normalizing threshold, has no direction
  // and gives the exact identity.
  for (Vector3 f : {Vector3::zero(), Vector3{1e-6f, 0, 0}}) {
    Quaternion z = Quaternion::LookRotation(f);
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 0.0f);
    EXPECT_EQ(z.w, 1.0f);
  }
}

// ---------------------------------------------------------------- Vectors

TEST(MathVector, NormalizedIsZeroAtOrBelowTheThreshold) {
  // A length of exactly 1e-5 still counts as zero, while 1.5e-5 is scaled to full length. Zero in
  // gives zero out, not a division by zero.
  EXPECT_EQ(Vector3(1e-5f, 0, 0).normalized().x, 0.0f);
  EXPECT_EQ(Vector3(0, -0.5e-5f, 0).normalized().y, 0.0f);
  EXPECT_TRUE(Near(Vector3(1.5e-5f, 0, 0).normalized(), Vector3::right()));
  EXPECT_TRUE(Near(Vector3(0, 3, -4).normalized(), Vector3(0, 0.6f, -0.8f)));
  EXPECT_EQ(Vector2(1e-5f, 0).normalized().x, 0.0f);
  Vector2 n = Vector2(1.5e-5f, 0).normalized();
  EXPECT_NEAR(n.x, 1.0f, 1e-6f);
}

// Vectors are equal when their squared distance is below 1e-10. Two offsets of 7e-6 add up to
// 9.8e-11 and pass; two of 8e-6 add up to 1.28e-10 and do not. Comparing each component alone
// would accept both.
TEST(MathVector, EqualityUsesSquaredDistance) {
  EXPECT_TRUE(Vector3(0, 0, 0) == Vector3(0, 9e-6f, 0));
  EXPECT_FALSE(Vector3(0, 0, 0) == Vector3(0, 1.1e-5f, 0));
  // Each component below 1e-5 apart, but the distance is not.
  EXPECT_TRUE(Vector3(7e-6f, 7e-6f, 0) == Vector3::zero());
  EXPECT_FALSE(Vector3(8e-6f, 8e-6f, 0) == Vector3::zero());
  EXPECT_TRUE(Vector3(8e-6f, 8e-6f, 0) != Vector3::zero());
  EXPECT_FALSE(Vector2(8e-6f, 8e-6f) == Vector2::zero());
  EXPECT_TRUE(Vector2(7e-6f, 7e-6f) == Vector2::zero());
}

TEST(MathVector, AngleIsUnsignedDegrees) {
  struct Case {
    Vector3 a, b;
    float deg;
  };
  // Lengths do not matter as long as there is a direction. If either vector is zero the angle is
  // 0. The last two cases sit on either side of the cutoff: the product of squared lengths is
  // 1e-16 in one and 1e-12 in the other.
  const std::vector<Case> cases = {
      {{1, 0, 0}, {0, 1, 0}, 90},    {{0, 1, 0}, {1, 0, 0}, 90},     {{1, 0, 0}, {-2, 0, 0}, 180},
      {{1, 1, 0}, {3, 0, 0}, 45},    {{0, 0, 5}, {0, 0, 0.1f}, 0},   {{0, 0, 1}, {0, -1, -1}, 135},
      {{0, 0, 0}, {0, 0, 1}, 0},
      // Product of squared lengths 1e-16: too small to have a direction.
      {{1e-4f, 0, 0}, {0, 1e-4f, 0}, 0},
      {{1e-3f, 0, 0}, {0, 1e-3f, 0}, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z << " / " << c.b.x
                                      << "," << c.b.y << "," << c.b.z);
    EXPECT_NEAR(Vector3::Angle(c.a, c.b), c.deg, 1e-2f);
    // The flat version is compared with the 3D one at z = 0, not with c.deg, because dropping z
    // can change the angle. The 135 degree case loses its first vector entirely and becomes 0.
    EXPECT_NEAR(Vector2::Angle(Vector2(c.a.x, c.a.y), Vector2(c.b.x, c.b.y)),
                Vector3::Angle({c.a.x, c.a.y, 0}, {c.b.x, c.b.y, 0}), 1e-2f);
  }
  // The sign follows the third argument as axis. Forward to right about up is positive, the same
  // sense as positive yaw.
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f,
              1e-3f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::right(), Vector3::forward(), Vector3::up()), -90.0f,
              1e-3f);
}

TEST(MathVector, MoveTowards) {
  // The distance is 5, so a step of 1 covers a fifth of (3, 4, 0). A step of 5 lands on the
  // target, and equal points must not divide by their zero distance.
  EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 1), {0.6f, 0.8f, 0}));
  EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {3, 4, 0}, 5), {3, 4, 0}));
  EXPECT_TRUE(Near(Vector3::MoveTowards({1, 1, 1}, {1, 1, 1}, 0.5f), {1, 1, 1}));
  Vector2 m = Vector2::MoveTowards({0, 0}, {0, -10}, 2.5f);
  EXPECT_NEAR(m.x, 0.0f, 1e-6f);
  EXPECT_NEAR(m.y, -2.5f, 1e-6f);
}

// ---------------------------------------------------------------- Mathf

TEST(MathMathf, RoundToIntHalvesToEven) {
  // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and -2.5 gives -2. Always
  // rounding halves up or away from zero would fail here.
  const std::vector<std::pair<float, int>> cases = {
      {0.5f, 0},  {1.5f, 2},   {2.5f, 2},   {3.5f, 4},  {-0.5f, 0}, {-1.5f, -2},
      {-2.5f, -2}, {2.4f, 2},  {2.6f, 3},   {-2.6f, -3}, {0.0f, 0},  {7.0f, 7}};
  for (auto [v, want] : cases) EXPECT_EQ(Mathf::RoundToInt(v), want) << v;
}

TEST(MathMathf, MoveTowardsAndDeltaAngle) {
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
  // A step larger than the remaining distance stops at the target instead of passing it.
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 2, 3), 2);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(5, -5, 2), 3);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(1, 1, 0), 1);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
  // Results lie above -180 and up to 180, so a half turn comes back as positive: 540 - 360 = 180.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 540), 180);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(-720, 90), 90);
}

// The arguments of one damping step, followed by the value and the velocity expected after it.
struct DampCase {
  float current, target, velocity, smoothTime, maxSpeed, dt;
  float wantValue, wantVelocity;
};

void PrintTo(const DampCase& c, std::ostream* os) {
  *os << c.current << " to " << c.target << " at speed " << c.velocity << ", smooth " << c.smoothTime << ", max "
      << c.maxSpeed << ", dt " << c.dt;
}

class SmoothDampStep : public ::testing::TestWithParam<DampCase> {};

TEST_P(SmoothDampStep, MatchesHandWorkedStep) {
  const DampCase& c = GetParam();
  // SmoothDamp reads the velocity and writes the new one back, so each form gets its own copy to
  // start from.
  float vel = c.velocity;
  float v = Mathf::SmoothDamp(c.current, c.target, vel, c.smoothTime, c.maxSpeed, c.dt);
  EXPECT_NEAR(v, c.wantValue, 1e-5f);
  EXPECT_NEAR(vel, c.wantVelocity, 1e-4f);

  // The vector form does the same along each axis when the move is straight.
  Vector3 vel3{0, 0, c.velocity};
  // Movement along z alone must match the scalar result. For a move in several directions the
  // speed cap could act on the whole length, so only the straight case is compared.
  Vector3 v3 = Vector3::SmoothDamp({0, 0, c.current}, {0, 0, c.target}, vel3, c.smoothTime,
                                   c.maxSpeed, c.dt);
  EXPECT_NEAR(v3.z, c.wantValue, 1e-5f);
  EXPECT_NEAR(vel3.z, c.wantVelocity, 1e-4f);
}

constexpr float kInf = Mathf::Infinity;
// The first case in full: w = 2 / 0.5 = 4 and x = 4 * 0.1 = 0.4. Then t = (0 + 4 * 1) * 0.1 = 0.4,
// the velocity is (0 - 4 * 0.4) * k = -1.0725 and the value is (1 + 0.4) * k = 0.9384. In the
// capped case the distance is limited to speed 1 times 0.5 s = 0.5, so the aim is 10 - 0.5 = 9.5.
INSTANTIATE_TEST_SUITE_P(
    Math, SmoothDampStep,
    ::testing::Values(
        // w = 4, x = 0.4, k = 1/1.49184 = 0.6703132; t = 0.4; vel = -1.6k; a = 1.4k
        DampCase{1, 0, 0, 0.5f, kInf, 0.1f, 0.9384384f, -1.0725011f},
        // x = 0.08, k = 0.9231971; t = 0.08; vel = -0.32k; a = 1.08k
        DampCase{1, 0, 0, 0.5f, kInf, 0.02f, 0.9970529f, -0.2954231f},
        // Second step of the first case: c = 0.9384384, t = (-1.0725011 + 4c) * 0.1
        DampCase{0.9384384f, 0, -1.0725011f, 0.5f, kInf, 0.1f, 0.8087755f, -1.4378232f},
        // w = 20/3, x = 1/3, k = 0.7166556; c = -3; t = -0.95; vel = 7.3333k; a = 5 - 3.95k
        DampCase{2, 5, 1, 0.3f, kInf, 0.05f, 2.1692104f, 5.2554745f},
        // Speed cap: c clamps to 0.5 and the aim becomes 9.5; a = 9.5 + 0.7k
        DampCase{10, 0, 0, 0.5f, 1, 0.1f, 9.9692192f, -0.5362505f},
        // Would pass below the target (a = -2/6.8): lands on it and stops.
        DampCase{1, 0, -10, 0.5f, kInf, 0.5f, 0, 0},
        // Would pass above the target (a = 1 + 2/6.8): lands on it and stops.
        DampCase{0, 1, 10, 0.5f, kInf, 0.5f, 1, 0}));

TEST(MathMathf, SmoothDampStaysFiniteOnAPausedFrame) {
  // A paused frame (dt = 0) with the fade already at its target must not poison the state.
  float vel = 0;
  // Finding a velocity as distance over time would be 0 / 0 here, which is NaN.
  float a = Mathf::SmoothDamp(0, 0, vel, 0.3f, 0.0f);
  EXPECT_EQ(a, 0.0f);
  EXPECT_TRUE(std::isfinite(vel));
  // Uses the velocity left by the paused frame, since a bad value stored there would only show in
  // the next step.
  a = Mathf::SmoothDamp(1, 0, vel, 0.3f, 0.016f);
  EXPECT_TRUE(std::isfinite(a));
  EXPECT_LT(a, 1.0f);

  Vector3 vel3;
  Vector3 p = Vector3::SmoothDamp(Vector3::zero(), Vector3::zero(), vel3, 0.3f, 0.0f);
  EXPECT_TRUE(std::isfinite(vel3.x) && std::isfinite(p.x));
}

TEST(MathMathf, SmoothDampFadeReachesZeroWithoutGoingNegative) {
  float alpha = 1, vel = 0;
  // About 6.7 seconds at 30 frames per second, far longer than the smoothing time of 0.3. Value
  // and velocity carry over from step to step, so a small overshoot below zero in any step would
  // be caught.
  for (int i = 0; i < 200; ++i) {
    alpha = Mathf::SmoothDamp(alpha, 0, vel, 0.3f, kInf, 1.0f / 30.0f);
    ASSERT_GE(alpha, 0.0f);
  }
  EXPECT_LT(alpha, 0.01f);
}

// ---------------------------------------------------------------- Random

TEST(MathRandom, SameSeedSameSequence) {
  // Mixes float and int draws, so both kinds have to repeat in step from the same seed. The
  // argument types pick the overload.
  auto draw = [] {
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
      out.push_back(Random::Range(-3.0f, 7.0f));
      out.push_back(static_cast<float>(Random::Range(0, 1000)));
    }
    return out;
  };
  Random::InitState(1234);
  auto first = draw();
  Random::InitState(1234);
  EXPECT_EQ(draw(), first);
  // A neighbouring seed must lead to a different sequence.
  Random::InitState(1235);
  EXPECT_NE(draw(), first);
}

TEST(MathRandom, FloatRangeStaysInsideAndSpansBothEnds) {
  Random::InitState(99);
  float lo = 10, hi = -10;
  for (int i = 0; i < 20000; ++i) {
    float v = Random::Range(2.0f, 5.0f);
    ASSERT_GE(v, 2.0f);
    ASSERT_LE(v, 5.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    // Ends given in the wrong order are accepted and cover the same interval.
    float r = Random::Range(0.3f, 0.1f);  // reversed ends
    ASSERT_GE(r, 0.1f);
    ASSERT_LE(r, 0.3f);
    float w = Random::value();
    ASSERT_GE(w, 0.0f);
    ASSERT_LE(w, 1.0f);
  }
  // A hundredth of the 3-wide range is hit about once in 300 draws, so 20000 draws come this near
  // to both ends many times over.
  EXPECT_LT(lo, 2.01f);
  EXPECT_GT(hi, 4.99f);
  EXPECT_EQ(Random::Range(4.5f, 4.5f), 4.5f);
}

TEST(MathRandom, IntRangeExcludesTheTopAndHitsEveryValue) {
  Random::InitState(5);
  struct Case {
    int a, b;
  };
  // Negative and zero-crossing ranges are included because a plain remainder of a negative number
  // would land outside them.
  for (Case c : {Case{3, 8}, Case{-3, 0}, Case{0, 2}, Case{-1000000, -999995}}) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = Random::Range(c.a, c.b);
      ASSERT_GE(v, c.a);
      ASSERT_LT(v, c.b);
      seen.insert(v);
    }
    // The bounds were checked on every draw, so b - a distinct values means that each one came up.
    // For 3 to 8 these are 3, 4, 5, 6 and 7.
    EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a) << c.a << ".." << c.b;
  }
  // Equal ends leave no value below the top, and the result is then that end itself.
  EXPECT_EQ(Random::Range(4, 4), 4);
  EXPECT_EQ(Random::Range(7, 8), 7);
}

TEST(MathBounds, SqrDistanceIsToTheNearestPointOfTheBox) {
  const Bounds box{{1, 2, 3}, {1, 0.5f, 2}};  // x 0..2, y 1.5..2.5, z 1..5
  struct Case {
    Vector3 p;
    float sqr;
  };
  // Only the part outside the box counts on each axis, and inside or on the surface the result is
  // 0. For (3, 3.5, 7) the gaps are 1, 1 and 2, so the sum of squares is 1 + 1 + 4 = 6.
  for (Case c : {Case{{1, 2, 3}, 0}, Case{{2, 2.5f, 5}, 0}, Case{{4, 2, 3}, 4}, Case{{1, 0.5f, 3}, 1},
                 Case{{-1, 2, 0}, 2}, Case{{3, 3.5f, 7}, 6}})
    EXPECT_FLOAT_EQ(box.SqrDistance(c.p), c.sqr) << c.p.x << " " << c.p.y << " " << c.p.z;
}

}  // namespace
}  // namespace engine
