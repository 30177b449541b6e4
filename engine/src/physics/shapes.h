#pragma once
// World-space placement of collider shapes, shared by the Bullet side, bounds and the
// static geometry handed to the navigation mesh.
#include <vector>

#include "engine/physics.h"

namespace engine::physics_detail {

inline float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
inline Vector3 AbsV(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// An upright or tilted capsule in world space: the segment between the cap centres and
// the radius. A sphere is a capsule with a zero segment.
struct WorldCapsule {
  Vector3 a, b;
  float radius = 0;
};

WorldCapsule SphereInWorld(const SphereCollider& s);
WorldCapsule CapsuleInWorld(const CapsuleCollider& c);
// The controller's capsule stays upright whatever the object's rotation.
WorldCapsule ControllerInWorld(const CharacterController& c);
// Box: world centre, rotation and half extents (scale applied).
struct WorldBox {
  Vector3 center;
  Quaternion rotation;
  Vector3 halfExtents;
};
WorldBox BoxInWorld(const BoxCollider& b);

Bounds BoundsOfPoints(const std::vector<Vector3>& pts);
Bounds BoundsOfCapsule(const WorldCapsule& c);

// Appends the collider's surface as world-space triangles (coarse for round shapes).
void AppendTriangles(const Collider& c, std::vector<Vector3>& vertices, std::vector<int>& indices);

}  // namespace engine::physics_detail
