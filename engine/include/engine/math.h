/*
 * Gives the engine its small value types for scalars, vectors, rotations, colours, boxes and rays,
 * plus the shared random generator. The types build on one another: vector interpolation and
 * angles go through the scalar helpers, and the boxes and rays are made of vectors. Operations
 * return new values, except for compound assignment, Normalize, writes through an index and the
 * velocity reference of SmoothDamp. Degenerate input such as a near-zero length mostly yields zero
 * instead of a division by zero. Only the random generator holds global state, so its results
 * depend on the order of calls.
 */
#pragma once
// Left-handed, Y up: +X right, +Y up, +Z forward. A positive rotation about an axis turns
// clockwise when looking along that axis, so a negative pitch looks up.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace engine {

// Scalar helpers. Sin, Cos and Atan2 work in radians, while the functions with Angle in their name
// work in degrees; convert with Deg2Rad and Rad2Deg.
struct Mathf {
  static constexpr float PI = 3.14159265358979f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  static constexpr float Epsilon = std::numeric_limits<float>::epsilon();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  // NaN fails both comparisons and comes back unchanged, so clamping does not remove it.
  static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  static float InverseLerp(float a, float b, float v) {
    // Equal ends would divide by zero, so they give 0. The ends may be in descending order: a =
    // 10, b = 0, v = 2 gives -8 / -10 = 0.8.
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
  }
  static float Abs(float v) { return std::fabs(v); }
  // Zero counts as positive, so the result is never 0.
  static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
  static float Min(float a, float b) { return a < b ? a : b; }
  static float Max(float a, float b) { return a > b ? a : b; }
  static float Sqrt(float v) { return std::sqrt(v); }
  static float Sin(float v) { return std::sin(v); }
  static float Cos(float v) { return std::cos(v); }
  static float Atan2(float y, float x) { return std::atan2(y, x); }
  static bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, about 0.001 at 1000. Near zero that share
    // would vanish, so the second term keeps a floor of about 9.5e-7.
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
  }
  // Halves round to the even neighbour (2.5 -> 2, 3.5 -> 4).
  static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
  // Rounds toward negative infinity, where a bare cast would drop the fraction: -0.5 gives -1, not
  // 0.
  static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
  static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
  static float Repeat(float t, float length) {
    // floor, unlike truncation, also wraps negative input: t = -30 with length 360 gives -30 + 360
    // = 330. The clamp catches rounding just outside the range, so a tiny negative t can return
    // `length` itself. `length` must be above zero.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
  }
  // Shortest signed difference between two angles in degrees, in (-180, 180].
  static float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20. From 10 to 350 it is 340, which the next
    // line turns into -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
  }
  static float MoveTowards(float current, float target, float maxDelta) {
    // Returning `target` itself ends the approach exactly, with no overshoot or leftover rounding.
    // A negative maxDelta never passes this test and moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
  }
  static float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    // Within reach the caller gets `target` as given. Otherwise the result continues from
    // `current` without wrapping: 350 toward 10 by 5 gives 355, and from 358 toward 20 by 5 it
    // gives 363.
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(current, current + d, maxDelta);
  }
  // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
  static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
  // Critically damped approach to `target`; `velocity` carries state between calls.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                          float maxSpeed, float deltaTime);
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                          float deltaTime) {
    // Infinity as maxSpeed means no speed limit.
    return SmoothDamp(current, target, velocity, smoothTime, Infinity, deltaTime);
  }
  static float PingPong(float t, float length) {
    // One full cycle is there and back, hence twice the length. With length 3, t = 4 stays 4 and
    // the next line gives 3 - |4 - 3| = 2, already on the way back.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
  }
};

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static constexpr Vector2 up() { return {0, 1}; }
  static constexpr Vector2 down() { return {0, -1}; }
  static constexpr Vector2 left() { return {-1, 0}; }
  static constexpr Vector2 right() { return {1, 0}; }

  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector2 normalized() const {
    float m = magnitude();
    // A vector this short has no dependable direction, so the result is zero; callers must not
    // count on unit length.
    return m > 1e-5f ? Vector2{x / m, y / m} : Vector2{};
  }
  void Normalize() { *this = normalized(); }

  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator-() const { return {-x, -y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  Vector2& operator*=(float s) { return *this = *this * s; }
  Vector2& operator/=(float s) { return *this = *this / s; }
  // Equal when the squared length of the difference is below 1e-10.
  bool operator==(Vector2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
  // Inherits the tolerance of ==, so vectors closer than about 1e-5 count as unchanged. Tiny steps
  // compared one by one can therefore go unnoticed while they add up.
  bool operator!=(Vector2 o) const { return !(*this == o); }

  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
  static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
    float sq = v.sqrMagnitude();
    // Comparing squares leaves the square root to the case that shortens. (3, 4) with maxLength
    // 2.5 has 25 > 6.25 and is scaled by 2.5 / 5 to (1.5, 2).
    return sq > maxLength * maxLength ? v * (maxLength / std::sqrt(sq)) : v;
  }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDelta) {
    Vector2 d = target - current;
    float m = d.magnitude();
    // The zero test still matters when maxDelta is negative: the first test then fails and d / m
    // would be 0 / 0.
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
  }
  // Unsigned degrees; 0 when the product of squared lengths is below 1e-15 (as Vector3).
  static float Angle(Vector2 a, Vector2 b) {
    float prod = a.sqrMagnitude() * b.sqrMagnitude();
    if (prod < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors slightly past 1 or -1, where acos returns
    // NaN; the clamp prevents that.
    return std::acos(Mathf::Clamp(Dot(a, b) / std::sqrt(prod), -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
};
inline Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit like a widening
  // Explicit because it drops z, while the widening from Vector2 loses nothing.
  explicit constexpr operator Vector2() const { return {x, y}; }

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Zero when the length is 1e-5 or less.
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
  }
  void Normalize() { *this = normalized(); }
  // Indices are not checked: anything other than 0 or 1 means z.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  Vector3& operator/=(float s) { return *this = *this / s; }
  // Equal when the squared length of the difference is below 1e-10.
  bool operator==(Vector3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }
  bool operator!=(Vector3 o) const { return !(*this == o); }

  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of the operands sets the sign: right cross up is forward, and up cross right is
  // back. SignedAngle relies on this.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Min(Vector3 a, Vector3 b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  }
  static Vector3 Max(Vector3 a, Vector3 b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  }
  static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
    float sq = v.sqrMagnitude();
    return sq > maxLength * maxLength ? v * (maxLength / std::sqrt(sq)) : v;
  }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float sq = d.sqrMagnitude();
    // Squaring would make a maxDelta of -5 look like 5, so the sign is tested first; a negative
    // value moves away from the target.
    if (sq == 0.0f || (maxDelta >= 0.0f && sq <= maxDelta * maxDelta)) return target;
    float m = std::sqrt(sq);
    return current + d / m * maxDelta;
  }
  static Vector3 Project(Vector3 v, Vector3 onNormal) {
    float sq = Dot(onNormal, onNormal);
    // `onNormal` need not be unit length, since the division by `sq` cancels its scale: (3, 4, 0)
    // onto (2, 0, 0) is (2, 0, 0) * 6 / 4 = (3, 0, 0). A near-zero normal gives zero.
    if (sq < Mathf::Epsilon) return zero();
    return onNormal * (Dot(v, onNormal) / sq);
  }
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) {
    // With a near-zero normal Project returns zero, so `v` comes back unchanged.
    return v - Project(v, planeNormal);
  }
  // `normal` must be unit length, as nothing here divides by its length. (1, -1, 0) off (0, 1, 0)
  // has dot -1 and becomes (1, 1, 0).
  static Vector3 Reflect(Vector3 dir, Vector3 normal) { return dir - normal * (2.0f * Dot(normal, dir)); }
  // Unsigned angle in degrees; 0 when the product of squared lengths is below 1e-15.
  static float Angle(Vector3 a, Vector3 b) {
    float prod = a.sqrMagnitude() * b.sqrMagnitude();
    if (prod < 1e-15f) return 0.0f;
    return std::acos(Mathf::Clamp(Dot(a, b) / std::sqrt(prod), -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  // Angle from `a` to `b` signed by the turn about `axis` (clockwise positive).
  static float SignedAngle(Vector3 a, Vector3 b, Vector3 axis) {
    float angle = Angle(a, b);
    // The axis only picks the sign; the size is the full angle between the vectors, not one
    // measured in the plane across the axis. Forward to right about up gives +90. A cross product
    // perpendicular to the axis counts as positive.
    return Dot(axis, Cross(a, b)) < 0.0f ? -angle : angle;
  }
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime);
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float deltaTime) {
    return SmoothDamp(current, target, velocity, smoothTime, Mathf::Infinity, deltaTime);
  }
};
inline Vector3 operator*(float s, Vector3 v) { return v * s; }

// Plain storage without arithmetic; w starts at 0, unlike in Quaternion.
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
};

// A rotation, the identity by default. Inverse and == assume unit length, which the constructor
// does not enforce.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  // Turns about Z, then X, then Y (yaw outermost); degrees.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  // Each angle in [0, 360).
  Vector3 eulerAngles() const;

  static Quaternion AngleAxis(float deg, Vector3 axis);
  // A zero forward gives the identity.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  // Negating the vector part inverts only a unit quaternion; other lengths would need a division
  // by the squared length.
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Degrees between two orientations.
  static float Angle(Quaternion a, Quaternion b);
  // Spherical interpolation the shorter way round; t clamped to [0, 1].
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

  Quaternion normalized() const;
  // Order matters: in a * b the turn b is applied first, then a.
  Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const;
  // Same orientation (q and -q included), to float precision.
  bool operator==(Quaternion o) const { return std::fabs(Dot(*this, o)) > 1.0f - 1e-6f; }
  // For unit quaternions the dot product is the cosine of half the angle between them, so turns
  // below roughly 0.16 degrees count as no difference.
  bool operator!=(Quaternion o) const { return !(*this == o); }
};

// Channels are floats with 1 as full intensity, opaque by default. Nothing clamps them, so values
// outside 0 to 1 are kept.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static Color Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
  }
  bool operator==(const Color& o) const {
    // Each channel is compared by itself, unlike the vectors, which compare the length of the
    // whole difference.
    return std::fabs(r - o.r) < 1e-5f && std::fabs(g - o.g) < 1e-5f && std::fabs(b - o.b) < 1e-5f &&
           std::fabs(a - o.a) < 1e-5f;
  }
  bool operator!=(const Color& o) const { return !(*this == o); }
};

// Anchored at its minimum corner; the maximum edges are derived, so changing x or y moves the
// whole rectangle.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 size() const { return {width, height}; }
  // The minimum edges are inside and the maximum edges outside, so a point on the border of two
  // adjoining rectangles belongs to one only. Zero width or height contains nothing.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
};

// An axis-aligned box. `extents` is half the size, so a box 2 units wide has an extent of 1.
struct Bounds {
  Vector3 center, extents;
  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  bool Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    // Both faces count as inside, unlike Rect, so a box with zero extents still contains its
    // centre.
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  // The squared distance from `p` to the box (0 inside it).
  float SqrDistance(Vector3 p) const {
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
      // How far `p` lies beyond the faces on this axis; negative means between them and adds
      // nothing. For extents of 1 around the origin, (4, 5, 0) gives 3, 4 and -1, so the sum is 9
      // + 16 = 25.
      const float out = std::fabs(p[i] - center[i]) - extents[i];
      if (out > 0) sum += out * out;
    }
    return sum;
  }
};

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Ray() = default;
  // Normalizing here makes the distance in GetPoint a true length. Code that assigns `direction`
  // directly must keep it unit length itself, and a near-zero `d` leaves a zero direction.
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The runtime's one seeded generator. Seed from the command line; tests fix it.
class Random {
 public:
  // Restarts the sequence for everyone drawing from the shared generator, so the same seed and the
  // same order of calls repeat the same numbers.
  static void InitState(uint32_t seed) { Engine().seed(seed); }
  // Both ends included.
  static float Range(float a, float b);
  // `b` excluded; returns `a` when the range is empty.
  static int Range(int a, int b);
  static float value() { return Range(0.0f, 1.0f); }
  static std::mt19937& Engine() {
    // Created on first use with a fixed seed, so a run that never calls InitState still gets the
    // same sequence each time. Every draw advances this one object without a lock, so keep draws
    // on one thread.
    static std::mt19937 engine(1u);
    return engine;
  }
};

}  // namespace engine
