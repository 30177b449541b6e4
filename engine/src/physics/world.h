#pragma once
// The physics system: one Bullet collision world per runtime. Private to the engine.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics.h"
#include "engine/runtime.h"

namespace engine {

// Pair groups. Pairs that never matter (static with static, kinematic with static) are kept
// out of the pair cache altogether, by PairFilter. The library's own group and mask of each
// object hold its ray filter instead (see PhysicsSystem::RayFilter).
enum PhysicsGroup : int {
  kGroupStatic = 1 << 6,         // static solid colliders
  kGroupMoving = 1 << 7,         // kinematic bodies, controllers, colliders riding a moving body
  kGroupDynamic = 1 << 8,        // simulated bodies
  kGroupStaticTrigger = 1 << 9,  // triggers that nothing moves
  kGroupMovingTrigger = 1 << 10, // triggers on a moving body
};

// An object's ray mask: what kind of thing a ray meets there. Its ray group is the bit of its
// layer, or 0 when rays pass through it (no collider).
enum RayKind : int {
  kRaySolid = 1 << 0,
  kRayTrigger = 1 << 1,
};

namespace physics_detail {

// The fields a shape was built from; a difference means the shape is rebuilt.
struct ShapeKey {
  Collider::ShapeKind kind = Collider::ShapeKind::Box;
  bool trigger = false;
  float f[8] = {};
  const void* data = nullptr;
  size_t n1 = 0, n2 = 0;
  bool operator==(const ShapeKey& o) const;
};
ShapeKey KeyOf(const Collider& c);

// One collision object in the world: a single collider, a controller, or a rigid body
// with the colliders of its object as children of a compound.
struct Body {
  enum Kind { Single, Controller, Dynamic, Kinematic };
  Kind kind = Single;
  SceneObject* owner = nullptr;
  Transform* parentAtBuild = nullptr;
  std::vector<Collider*> colliders;  // compound child i is colliders[i]; else one
  std::vector<ShapeKey> keys;
  Rigidbody* rigidbody = nullptr;    // Dynamic / Kinematic
  Rigidbody* attached = nullptr;     // what a ray hit reports: this one, or a parent's
  int layer = 0;                     // the owner's layer the ray group was made from
  bool trigger = false;
  bool moving = false;
  bool rbKinematic = false;
  uint64_t version = 0;
  bool placed = false;
  bool restless = false;             // a static body that code moved lately (see restless_)
  long long movedAtStep = 0;
  Vector3 scale;
  float mass = 0, drag = -1, angularDrag = -1;
  std::unique_ptr<btCollisionObject> object;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::vector<btVector3> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  btRigidBody* rigid() const { return kind == Dynamic || kind == Kinematic ? static_cast<btRigidBody*>(object.get()) : nullptr; }
  Collider* ColliderAt(int childIndex) const;
};

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

}  // namespace physics_detail

class PhysicsSystem : public System {
 public:
  PhysicsSystem();
  ~PhysicsSystem() override;

  static PhysicsSystem& Get() { return Runtime::Get().GetSystem<PhysicsSystem>(); }

  void FixedStep(float dt) override;
  void AfterFixedStep(float dt) override;
  void EndOfFrame() override;
  void OnObjectDestroyed(SceneObject* obj) override;

  // From the components.
  void ColliderChanged(Collider& c);
  void ColliderRemoved(Collider& c);
  void RigidbodyChanged(Rigidbody& rb);
  void RigidbodyRemoved(Rigidbody& rb);

  // Applies structural changes and follows every Transform that moved. Touches only what
  // changed: the bodies of moved transforms, and the few moving bodies (whose plain fields are
  // compared each time). `full` also compares every static collider's fields.
  void Sync(bool full = false);

  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
               QueryTriggerInteraction triggers, RaycastHit* closest, std::vector<RaycastHit>* all);
  CollisionFlags Move(CharacterController& cc, Vector3 displacement);

  // The group and mask of a library ray callback that picks what our ray casts pick: objects
  // on a layer of `layerMask`, triggers only when `hitTriggers`.
  static void RayFilter(int layerMask, bool hitTriggers, int& group, int& mask) {
    group = kRaySolid | (hitTriggers ? kRayTrigger : 0);
    mask = layerMask;
  }

  btRigidBody* BodyOf(const Rigidbody& rb);
  // The library's world, for measuring our calls against its own.
  btCollisionWorld* collisionWorld() { return world_.get(); }

 private:
  using Body = physics_detail::Body;
  struct Pair {
    Ref<Collider> a, b;
  };
  using PairKey = std::pair<uint64_t, uint64_t>;

  void MarkDirty(SceneObject* obj);
  void MarkSubtreeDirty(SceneObject* obj);
  void RemoveBodies(SceneObject* obj);
  void Rebuild(SceneObject* obj);
  // Rebuild's two kinds of body: the rigid body's compound, and a collider of its own.
  void AddRigidBody(SceneObject* obj, Rigidbody& rb, std::vector<Collider*>& inCompound);
  void AddColliderBody(SceneObject* obj, Collider& c, bool moving, Rigidbody* attached);
  void AddBody(std::unique_ptr<Body> body, int pairGroup);
  void ApplyLayer(Body& b);
  std::unique_ptr<btCollisionShape> MakeShape(Body& body, const Collider& c, bool inCompound);
  std::unique_ptr<btCollisionShape> MakeMeshShape(Body& body, const MeshCollider& m);
  void PlaceFromTransform(Body& b);
  bool NeedsRebuild(const Body& b) const;
  void ApplyBodySettings(Body& b);
  void DropPairsOf(const Collider* c);
  int KeepMoversOffStaticTree();
  void SettleStaticTree(int leavesBefore);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<class TriggerAwareDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btOverlapFilterCallback> pairFilter_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::unordered_map<SceneObject*, std::vector<std::unique_ptr<Body>>> bodies_;
  std::vector<Body*> moving_;          // every body that is not a plain static collider
  // Static colliders that code moved within the last kRestlessSteps (her vision, a door).
  std::vector<Body*> restless_;
  long long steps_ = 0;                // physics steps taken
  std::vector<Transform*> moved_;      // scratch: watched transforms that moved
  std::vector<Ref<SceneObject>> dirty_;
  std::vector<Collider*> colliders_;   // every registered collider (back pointers to clear)
  std::vector<Rigidbody*> rigidbodies_;
  std::map<PairKey, Pair> pairs_;      // overlapping trigger pairs, by instance ids
  bool syncing_ = false;
  long long fieldsCheckedFrame_ = -1;  // frame whose moving bodies' fields were last compared
};

// Runs the narrow phase of solid pairs during the simulation step, and of trigger pairs only
// when asked, once per step after it: each pair is computed once, by the library's own
// persistent algorithms and contact manifolds.
class TriggerAwareDispatcher : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
  bool triggersOnly = false;
};

}  // namespace engine
