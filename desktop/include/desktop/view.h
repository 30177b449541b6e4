#pragma once
// Matrices of the 3D view, column-major as OpenGL takes them. The engine's space is left-handed
// (+Z forward); the projection maps a camera's forward axis into the screen so that a drawn point
// lands on the pixel Camera::WorldToScreenPoint names.
#include <array>

#include "engine/camera.h"
#include "engine/math.h"
#include "engine/object.h"

namespace desktop {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major

  float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
  float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
  Mat4 operator*(const Mat4& o) const;
  engine::Vector3 TransformPoint(engine::Vector3 p) const;   // w = 1, no divide
  engine::Vector4 Transform(engine::Vector4 v) const;

  static Mat4 Translate(engine::Vector3 t);
  static Mat4 Scale(engine::Vector3 s);
  static Mat4 Rotate(engine::Quaternion q);
  // Translate * Rotate * Scale.
  static Mat4 TRS(engine::Vector3 t, engine::Quaternion q, engine::Vector3 s);
};

// The object's local-to-world matrix, built down the parent chain (so a scaled parent scales
// its children's offsets as well as their shapes).
Mat4 ModelMatrix(const engine::Transform& t);
// World to camera space: x right, y up, z forward (the camera's own axes, scale ignored).
Mat4 ViewMatrix(const engine::Transform& camera);
// Camera space to clip space for a vertical field of view in degrees.
Mat4 Projection(float fieldOfViewDeg, float aspect, float nearClip, float farClip);
Mat4 ViewProjection(const engine::Camera& camera, float aspect);
// The upper 3x3 of the inverse transpose, for normals (column-major, 9 floats).
std::array<float, 9> NormalMatrix(const Mat4& model);

// The determinant of the upper 3x3: negative when the placement mirrors the shape.
float Determinant3(const Mat4& m);

// The point `p` in the own space of the shape that `model` places (the inverse of its affine
// part); false when the placement flattens the shape to nothing.
bool IntoBoxSpace(const Mat4& model, engine::Vector3 p, engine::Vector3& local);

// Whether a light at `light` can fall on a face of the unit cube placed by `model` that a camera
// at `camera` sees: a face is seen, and lit, only from its outer side. A box flat along an axis
// may be seen from anywhere: true.
bool LightsASeenFace(const Mat4& model, engine::Vector3 camera, engine::Vector3 light);

// A box in world space (centre and half sizes along the world's axes): the bounds of a local box
// [localMin, localMax] carried by `model`.
using Bounds = engine::Bounds;
Bounds WorldBounds(const Mat4& model, engine::Vector3 localMin, engine::Vector3 localMax);

// The six planes of what a camera sees (from its view-projection matrix). A box entirely outside
// one plane is not drawn.
struct Frustum {
  std::array<engine::Vector4, 6> planes;  // inside: dot(xyz, p) + w >= 0
  static Frustum FromViewProjection(const Mat4& viewProjection);
  bool Sees(const Bounds& box) const;
};

}  // namespace desktop
