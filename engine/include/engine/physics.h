#pragma once
// Colliders, rigid bodies, the character capsule, ray casts and trigger volumes, on Bullet.
//
// Who is static: a collider with no Rigidbody on its object or a parent and no
// CharacterController on its object or a parent. Static colliders may still be moved by code
// (doors swing): every collider follows its Transform, re-read before each physics step, each
// query and each Move whenever Transform::version() changed.
// Dynamic rigid bodies are a compound of the box, sphere and capsule colliders on their own
// object; they write their pose back to the Transform after each step. Colliders on children
// of a rigid body (and mesh colliders on its object) ride along with the Transform as moving,
// non-simulated shapes.
//
// Triggers: after every physics step, each pair of a trigger and another collider (trigger or
// not) where at least one side is moving (attached rigid body, kinematic included, or a
// character controller on the object or a parent) gets OnTriggerEnter once, OnTriggerStay
// every step while they overlap and OnTriggerExit once when they stop: both objects get the
// call with the other's collider. A collider disabled or deactivated while inside gets its
// exit in the next step's notifications. An object destroyed with Destroy() while inside gets
// its exits at the end of that frame, just before it is freed; colliders that go with a scene
// change, a component Destroy or a runtime reset end their contacts without calls.
//
// Fields are plain members. Changes (isTrigger, sizes, isKinematic, mass, ...) of colliders on
// a moving body are picked up at the next physics step, or at the first query of the next frame;
// a static collider's fields are read when it is built (added, switched on, moved to another
// parent or scale): after changing one in code, call Physics::SyncTransforms(). Moves are always
// seen at once: only what moved, or is moving, costs anything per step and per query.
#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Rigidbody;
class CharacterController;
class PhysicsSystem;

class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger = false;

  // Colliders are components, not behaviours, so they keep their own switch.
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool hasEnabledSwitch() const override { return true; }
  bool enabledSwitch() const override { return enabled_; }
  void setEnabledSwitch(bool e) override { setEnabled(e); }
  // Enabled and on an active object: the collider takes part in queries and contacts.
  bool isActiveAndEnabled() const;

  // What the shape is, so the physics world never has to guess it from the type.
  enum class ShapeKind { Box, Sphere, Capsule, Mesh, Controller };
  virtual ShapeKind shapeKind() const = 0;
  // Centre of the shape in its object's space (a mesh's vertices are already in that space).
  virtual Vector3 localCenter() const { return Vector3::zero(); }
  // Box, sphere and capsule: what a rigid body's compound is made of.
  bool isConvexPrimitive() const {
    ShapeKind k = shapeKind();
    return k == ShapeKind::Box || k == ShapeKind::Sphere || k == ShapeKind::Capsule;
  }

  // World-space box around the shape.
  virtual Bounds bounds() const = 0;
  // The Rigidbody on this object or the nearest parent that has one; null when none.
  Rigidbody* attachedRigidbody() const;

  void Reflect(Reflector& r) override;
  void OnAttached() override;
  void OnActiveChanged() override;
  void OnRemoved() override;

 protected:
  // Rebuilds the shape at the next step or query (for changes a field compare cannot see).
  void ShapeChanged();

 private:
  friend class PhysicsSystem;
  bool enabled_ = true;
  PhysicsSystem* system_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vector3 center;                  // local space
  Vector3 size = Vector3::one();   // full extent, local space
  ShapeKind shapeKind() const override { return ShapeKind::Box; }
  Vector3 localCenter() const override { return center; }
  Bounds bounds() const override;
  void Reflect(Reflector& r) override;
};

class SphereCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;  // scaled by the largest axis of the object's scale
  ShapeKind shapeKind() const override { return ShapeKind::Sphere; }
  Vector3 localCenter() const override { return center; }
  Bounds bounds() const override;
  void Reflect(Reflector& r) override;
};

class CapsuleCollider : public Collider {
 public:
  Vector3 center;
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // axis of the capsule: 0 = X, 1 = Y, 2 = Z
  ShapeKind shapeKind() const override { return ShapeKind::Capsule; }
  Vector3 localCenter() const override { return center; }
  Bounds bounds() const override;
  void Reflect(Reflector& r) override;
};

// A static triangle mesh in local space: three indices per triangle, either winding (rays and
// capsules meet it from both sides). Malformed meshes (indices out of range, a count not a
// multiple of three) are reported and take no part. Set the fields before the collider joins
// its object (scene files do); later, change the mesh with SetMesh.
class MeshCollider : public Collider {
 public:
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  void SetMesh(std::vector<Vector3> v, std::vector<int> t);
  ShapeKind shapeKind() const override { return ShapeKind::Mesh; }
  Bounds bounds() const override;
  void Reflect(Reflector& r) override;
  // Empty string when the mesh is usable; otherwise what is wrong with it.
  std::string Validate() const;
  uint64_t meshVersion() const { return meshVersion_; }

 private:
  uint64_t meshVersion_ = 0;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass = 1.0f;
  float drag = 0.0f;          // linear damping per second
  float angularDrag = 0.05f;  // angular damping per second
  bool useGravity = true;
  bool isKinematic = false;   // follows its Transform; forces are ignored

  Vector3 velocity() const;
  void setVelocity(Vector3 v);
  Vector3 angularVelocity() const;  // radians per second
  void setAngularVelocity(Vector3 w);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // Puts the body at `position` now (kinematic and dynamic alike).
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);
  bool IsSleeping() const;
  void WakeUp();

  void Reflect(Reflector& r) override;
  void OnAttached() override;
  void OnActiveChanged() override;
  void OnRemoved() override;

 private:
  friend class PhysicsSystem;
  PhysicsSystem* system_ = nullptr;
  void* body_ = nullptr;  // the simulated body while it exists (owned by the system)
  // Velocity asked for while no body exists (inactive object, before the first step).
  Vector3 pendingVelocity_, pendingAngular_;
};

enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) { return a = a | b; }
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags bit) {
  return (static_cast<int>(flags) & static_cast<int>(bit)) != 0;
}

struct ControllerColliderHit {
  Collider* collider = nullptr;             // what the capsule ran into
  CharacterController* controller = nullptr;  // the capsule that moved
  SceneObject* gameObject = nullptr;        // the hit collider's object
  Transform* transform = nullptr;           // the hit collider's transform
  Vector3 point;                            // world-space contact point
  Vector3 normal;                           // surface normal at the point, towards the capsule
  Vector3 moveDirection;                    // unit direction of the move that hit
  float moveLength = 0;                     // how far that move got before the hit
  Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

// An upright capsule moved by displacement with collide-and-slide. It counts as a collider for
// ray casts and triggers. The capsule keeps `skinWidth` of air between itself and what it
// touches, as usual.
class CharacterController : public Collider {
 public:
  float height = 2.0f;
  float radius = 0.5f;
  Vector3 center;
  float slopeLimit = 45.0f;  // degrees: steeper ground is a wall
  float stepOffset = 0.3f;   // highest step walked up
  float skinWidth = 0.08f;

  // Moves by `displacement` (world units, not per second), sliding along what it hits. The
  // start is the Transform's current position, so setting the position teleports.
  CollisionFlags Move(Vector3 displacement);
  // Touched walkable ground (normal within slopeLimit of up) during the most recent Move.
  bool isGrounded() const { return HasFlag(collisionFlags_, CollisionFlags::Below); }
  CollisionFlags collisionFlags() const { return collisionFlags_; }
  // Actual displacement of the last Move over Time::deltaTime (fixedDeltaTime during physics
  // steps).
  Vector3 velocity() const { return velocity_; }
  ShapeKind shapeKind() const override { return ShapeKind::Controller; }
  Vector3 localCenter() const override { return center; }
  Bounds bounds() const override;
  void Reflect(Reflector& r) override;

 private:
  CollisionFlags collisionFlags_ = CollisionFlags::None;
  Vector3 velocity_;
  friend class PhysicsSystem;
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Transform* transform = nullptr;  // the collider's transform
  Rigidbody* rigidbody = nullptr;  // the collider's attached rigid body, if any
};

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct Physics {
  static constexpr int IgnoreRaycastLayer = 1 << LayerMask::IgnoreRaycast;
  static constexpr int DefaultRaycastLayers = LayerMask::DefaultRaycastLayers;
  static constexpr int AllLayers = LayerMask::AllLayers;

  static inline Vector3 gravity{0.0f, -9.81f, 0.0f};
  // Whether ray casts hit trigger colliders when asked with UseGlobal.
  static inline bool queriesHitTriggers = true;

  // The nearest hit along the ray within maxDistance. A ray that starts inside a collider
  // does not hit that collider. `direction` need not be unit length (zero hits nothing).
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit,
                      float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every hit along the ray, nearest first; one per collider.
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction,
                                            float maxDistance = Mathf::Infinity,
                                            int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                            int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
  }

  // Brings the physics world up to date with every Transform now (queries do it themselves).
  static void SyncTransforms();

  // World-space triangles of every enabled, non-trigger static collider on an active object
  // (no Rigidbody or CharacterController on it or a parent): boxes as 12 triangles, spheres
  // and capsules as coarse closed meshes, mesh colliders as given. Appends to both lists;
  // indices are into `vertices`. Used to build the navigation mesh when a scene loads.
  static void CollectStaticGeometry(std::vector<Vector3>& vertices, std::vector<int>& indices);
};

}  // namespace engine
