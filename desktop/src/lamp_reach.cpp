#include "desktop/lamp_reach.h"

#include <cmath>

#include "engine/physics.h"

namespace desktop {

using engine::Vector3;

namespace {

// A line from the lamp to `point` that no solid thing cuts, but the shape's own.
bool ClearLine(Vector3 lamp, Vector3 point, const engine::SceneObject* self) {
  Vector3 d = point - lamp;
  const float length = d.magnitude();
  const float skip = 0.02f;  // off the lamp's own fitting
  if (length <= 2 * skip) return true;
  d = d / length;
  for (const auto& hit : engine::Physics::RaycastAll(lamp + d * skip, d, length - 2 * skip,
                                                      engine::Physics::DefaultRaycastLayers,
                                                      engine::QueryTriggerInteraction::Ignore)) {
    const bool own = self && hit.collider && self->transform()->IsChildOf(hit.collider->transform());
    if (!own) return false;
  }
  return true;
}

}  // namespace

bool LampReachesASeenFace(Vector3 lamp, Vector3 camera, const Mat4& model, Vector3 lo, Vector3 hi,
                          const engine::SceneObject* self) {
  Vector3 l, e;
  if (!IntoBoxSpace(model, lamp, l) || !IntoBoxSpace(model, camera, e)) return true;
  // The centre of each such face and four points around it, a centimetre before the face.
  static const float kSpots[5][2] = {{0.5f, 0.5f}, {0.15f, 0.15f}, {0.85f, 0.15f}, {0.15f, 0.85f}, {0.85f, 0.85f}};
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      const float face = side ? hi[axis] : lo[axis];
      auto outside = [&](Vector3 p) { return side ? p[axis] > face : p[axis] < face; };
      if (!outside(l) || !outside(e)) continue;
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      for (const auto& spot : kSpots) {
        Vector3 p;
        p[axis] = face;
        p[u] = lo[u] + (hi[u] - lo[u]) * spot[0];
        p[v] = lo[v] + (hi[v] - lo[v]) * spot[1];
        Vector3 out = p;
        out[axis] = face + (side ? 1.0f : -1.0f);
        const Vector3 onFace = model.TransformPoint(p);
        const Vector3 normal = (model.TransformPoint(out) - onFace).normalized();
        if (ClearLine(lamp, onFace + normal * 0.01f, self)) return true;
      }
    }
  return false;
}

}  // namespace desktop
