/*
 * Builds the matrices that take a mesh from its own space to the screen, and the tests that tell
 * what can be seen or lit. Matrices act on column vectors, so a product applies its right-hand
 * factor first. ModelMatrix places an object in the world and ViewProjection takes world points to
 * clip space. A Frustum is read from such a combined matrix and tests boxes like those WorldBounds
 * makes. LightsASeenFace compares camera and light in a box's own space.
 */
#include "desktop/view.h"

#include <cmath>

namespace desktop {

using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

// Drops w without dividing, so it fits affine matrices; use Transform when a projection is
// involved.
Vector3 Mat4::TransformPoint(Vector3 p) const {
  Vector4 v = Transform({p.x, p.y, p.z, 1});
  return {v.x, v.y, v.z};
}

Vector4 Mat4::Transform(Vector4 v) const {
  float in[4] = {v.x, v.y, v.z, v.w}, out[4];
  for (int row = 0; row < 4; ++row)
    out[row] = at(row, 0) * in[0] + at(row, 1) * in[1] + at(row, 2) * in[2] + at(row, 3) * in[3];
  return {out[0], out[1], out[2], out[3]};
}

// Writes three cells and counts on a new Mat4 being the identity, as Scale and Rotate do.
Mat4 Mat4::Translate(Vector3 t) {
  Mat4 r;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 Mat4::Scale(Vector3 s) {
  Mat4 r;
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  return r;
}

Mat4 Mat4::Rotate(Quaternion q) {
  // Columns are the images of the axes, so the matrix turns exactly as the engine's q * v.
  Vector3 cols[3] = {q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()};
  Mat4 r;
  for (int c = 0; c < 3; ++c) {
    r.at(0, c) = cols[c].x;
    r.at(1, c) = cols[c].y;
    r.at(2, c) = cols[c].z;
  }
  return r;
}

// Scales first, then turns, then moves: unrotated, with scale 2 and translation 5 along x, x = 1
// lands at 7.
Mat4 Mat4::TRS(Vector3 t, Quaternion q, Vector3 s) { return Translate(t) * Rotate(q) * Scale(s); }

Mat4 ModelMatrix(const engine::Transform& t) {
  Mat4 local = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  return t.parent() ? ModelMatrix(*t.parent()) * local : local;
}

// Inverts the camera's placement without a general inversion: a rotation's inverse is its
// transpose, so the axes become rows. The camera's scale is left out.
Mat4 ViewMatrix(const engine::Transform& camera) {
  Vector3 p = camera.position();
  Quaternion q = camera.rotation();
  Vector3 axes[3] = {q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()};
  Mat4 r;
  for (int row = 0; row < 3; ++row) {
    r.at(row, 0) = axes[row].x;
    r.at(row, 1) = axes[row].y;
    r.at(row, 2) = axes[row].z;
    r.at(row, 3) = -Vector3::Dot(axes[row], p);
  }
  return r;
}

Mat4 Projection(float fieldOfViewDeg, float aspect, float nearClip, float farClip) {
  float t = std::tan(fieldOfViewDeg * 0.5f * engine::Mathf::Deg2Rad);
  if (aspect <= 0) aspect = 1;
  if (farClip <= nearClip) farClip = nearClip + 1;
  Mat4 r;
  r.at(0, 0) = 1.0f / (t * aspect);
  r.at(1, 1) = 1.0f / t;
  // Depth runs along +z: the near plane maps to -1, the far plane to +1, w is the distance.
  r.at(2, 2) = (farClip + nearClip) / (farClip - nearClip);
  // With near 1 and far 3, this row holds 2 and -3: z = 1 gives -1 / 1 and z = 3 gives 3 / 3.
  r.at(2, 3) = -2.0f * farClip * nearClip / (farClip - nearClip);
  r.at(3, 2) = 1.0f;
  r.at(3, 3) = 0.0f;
  return r;
}

Mat4 ViewProjection(const engine::Camera& camera, float aspect) {
  return Projection(camera.fieldOfView, aspect, camera.nearClipPlane, camera.farClipPlane) *
         ViewMatrix(*camera.transform());
}

std::array<float, 9> NormalMatrix(const Mat4& m) {
  // Inverse transpose of the 3x3 = cofactor matrix / determinant; the scale of the result does
  // not matter as the shader normalises.
  auto a = [&](int r, int c) { return m.at(r, c); };
  float cof[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Cyclic indices give each cofactor its sign without a sign table: row 0, column 1 yields
      // a(1,2)*a(2,0) - a(1,0)*a(2,2).
      int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
    }
  float det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
  // The division keeps the determinant's sign, which matters for mirrored objects; a flattened
  // matrix keeps its plain cofactors instead of dividing by nearly zero.
  float inv = std::fabs(det) > 1e-12f ? 1.0f / det : 1.0f;
  std::array<float, 9> n{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) n[static_cast<size_t>(c * 3 + r)] = cof[r][c] * inv;
  return n;
}

Bounds WorldBounds(const Mat4& m, engine::Vector3 localMin, engine::Vector3 localMax) {
  engine::Vector3 c = (localMin + localMax) * 0.5f, e = (localMax - localMin) * 0.5f;
  Bounds b;
  b.center = m.TransformPoint(c);
  // Absolute values add up the share of each axis, so the result covers the turned box: a unit
  // cube turned 45 degrees about y grows from 0.5 to about 0.71 in x and z.
  b.extents = {std::fabs(m.at(0, 0)) * e.x + std::fabs(m.at(0, 1)) * e.y + std::fabs(m.at(0, 2)) * e.z,
               std::fabs(m.at(1, 0)) * e.x + std::fabs(m.at(1, 1)) * e.y + std::fabs(m.at(1, 2)) * e.z,
               std::fabs(m.at(2, 0)) * e.x + std::fabs(m.at(2, 1)) * e.y + std::fabs(m.at(2, 2)) * e.z};
  return b;
}

Frustum Frustum::FromViewProjection(const Mat4& m) {
  Frustum f;
  auto row = [&](int r) { return engine::Vector4{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
  engine::Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto add = [](engine::Vector4 a, engine::Vector4 b, float s) {
    return engine::Vector4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w};
  };
  // A clip-space point is inside when -w <= x <= w, and likewise for y and z. Each bound becomes a
  // plane that is non-negative inside: row 3 plus row 0 says x + w >= 0.
  f.planes = {add(r3, r0, 1), add(r3, r0, -1), add(r3, r1, 1), add(r3, r1, -1), add(r3, r2, 1), add(r3, r2, -1)};
  return f;
}

bool Frustum::Sees(const Bounds& b) const {
  for (const auto& p : planes) {
    // How far the box reaches along the plane's normal. The planes are not unit length, but all
    // terms scale alike, so the sign holds. Only a box wholly behind one plane is rejected, so
    // some just outside a corner still pass.
    float reach = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
    if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w + reach < 0) return false;
  }
  return true;
}

float Determinant3(const Mat4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

bool IntoBoxSpace(const Mat4& m, engine::Vector3 p, engine::Vector3& local) {
  using engine::Vector3;
  const float det = Determinant3(m);
  // A box squashed to almost no volume cannot be undone; local is left as it was.
  if (std::fabs(det) < 1e-9f) return false;
  Vector3 a{m.at(0, 0), m.at(1, 0), m.at(2, 0)}, b{m.at(0, 1), m.at(1, 1), m.at(2, 1)};
  Vector3 c{m.at(0, 2), m.at(1, 2), m.at(2, 2)};
  Vector3 q = p - Vector3{m.at(0, 3), m.at(1, 3), m.at(2, 3)};
  // Cramer's rule.
  local = {Vector3::Dot(q, Vector3::Cross(b, c)) / det, Vector3::Dot(a, Vector3::Cross(q, c)) / det,
           Vector3::Dot(a, Vector3::Cross(b, q)) / det};
  return true;
}

bool LightsASeenFace(const Mat4& m, engine::Vector3 camera, engine::Vector3 light) {
  engine::Vector3 e, l;
  // Without a usable box space, answer yes rather than lose a light.
  if (!IntoBoxSpace(m, camera, e) || !IntoBoxSpace(m, light, l)) return true;
  const float ce[] = {e.x, e.y, e.z}, cl[] = {l.x, l.y, l.z};
  // Faces sit at -0.5 and 0.5. Camera x = 2 and light x = 3 share the +x face; with light x = -3
  // and the other coordinates within the box, no face is both seen and lit.
  for (int k = 0; k < 3; ++k)
    if ((ce[k] > 0.5f && cl[k] > 0.5f) || (ce[k] < -0.5f && cl[k] < -0.5f)) return true;
  return false;
}

}  // namespace desktop
