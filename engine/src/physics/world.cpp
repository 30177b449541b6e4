// The physics world: keeps Bullet's collision objects in step with colliders, rigid bodies and
// transforms, steps the simulation, and sends trigger notifications.
#include "physics/world.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "engine/log.h"
#include "engine/time.h"
#include "core/transform_watch.h"
#include "physics/shapes.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr float kFriction = 0.6f;

// How long a static collider that code moved stays among the moving things (a minute of steps).
constexpr long long kRestlessSteps = 3600;

// How far ahead a moving trigger's broad phase box reaches, as a share of its half size.
constexpr float kTriggerLead = 0.5f;

int MaskFor(int group) {
  switch (group) {
    case kGroupStatic: return kGroupDynamic | kGroupMovingTrigger;
    case kGroupMoving: return kGroupDynamic | kGroupStaticTrigger | kGroupMovingTrigger;
    case kGroupDynamic:
      return kGroupStatic | kGroupMoving | kGroupDynamic | kGroupStaticTrigger | kGroupMovingTrigger;
    case kGroupStaticTrigger: return kGroupDynamic | kGroupMoving | kGroupMovingTrigger;
    default: return kGroupStatic | kGroupMoving | kGroupDynamic | kGroupStaticTrigger | kGroupMovingTrigger;
  }
}

Body* BodyOfObject(const btCollisionObject* o) {
  return o ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}

// Each object carries its pair group and mask in its user indices; the library's own group and
// mask hold its ray filter.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    return (oa->getUserIndex() & ob->getUserIndex2()) != 0 && (ob->getUserIndex() & oa->getUserIndex2()) != 0;
  }
};

// Rays meet an object on a layer of their mask; one with no collider (a rigid body with only
// triggers, which ride as bodies of their own) is passed through.
int RayGroupOf(const Body& b) {
  if (b.colliders.empty() || b.layer < 0 || b.layer > 31) return 0;
  return static_cast<int>(1u << static_cast<unsigned>(b.layer));
}

bool HasDestroyRequest(const SceneObject* o) {
  for (const Transform* t = o->transform(); t; t = t->parent())
    if (t->gameObject()->destroyRequested()) return true;
  return false;
}

float Damping(float perSecond) { return 1.0f - std::exp(-std::max(0.0f, perSecond)); }

// Wakes the simulated bodies near something that code just moved (a door swinging into a box).
struct WakeCallback : btBroadphaseAabbCallback {
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (Body* b = BodyOfObject(o); b && b->kind == Body::Dynamic) o->activate(true);
    return true;
  }
};

}  // namespace

namespace physics_detail {

bool ShapeKey::operator==(const ShapeKey& o) const {
  return kind == o.kind && trigger == o.trigger && data == o.data && n1 == o.n1 && n2 == o.n2 &&
         std::memcmp(f, o.f, sizeof f) == 0;
}

// Called for every moving collider on every sync: plain field reads, no casts tried.
ShapeKey KeyOf(const Collider& c) {
  using Kind = Collider::ShapeKind;
  ShapeKey k;
  k.kind = c.shapeKind();
  k.trigger = c.isTrigger;
  auto put = [&](int at, Vector3 v) {
    k.f[at] = v.x;
    k.f[at + 1] = v.y;
    k.f[at + 2] = v.z;
  };
  put(0, c.localCenter());
  switch (k.kind) {
    case Kind::Box: put(3, static_cast<const BoxCollider&>(c).size); break;
    case Kind::Sphere: k.f[3] = static_cast<const SphereCollider&>(c).radius; break;
    case Kind::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      k.f[3] = cap.radius;
      k.f[4] = cap.height;
      k.f[5] = static_cast<float>(cap.direction);
      break;
    }
    case Kind::Mesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      k.data = m.vertices.data();
      k.f[3] = static_cast<float>(m.meshVersion());
      k.n1 = m.vertices.size();
      k.n2 = m.triangles.size();
      break;
    }
    case Kind::Controller: {
      auto& cc = static_cast<const CharacterController&>(c);
      k.trigger = false;
      k.f[3] = cc.radius;
      k.f[4] = cc.height;
      break;
    }
  }
  return k;
}

Collider* Body::ColliderAt(int childIndex) const {
  if (colliders.empty()) return nullptr;
  if (kind == Dynamic || kind == Kinematic) {
    if (childIndex >= 0 && static_cast<size_t>(childIndex) < colliders.size()) return colliders[static_cast<size_t>(childIndex)];
    return colliders[0];
  }
  return colliders[0];
}

}  // namespace physics_detail

bool TriggerAwareDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  Body* ba = BodyOfObject(a);
  Body* bb = BodyOfObject(b);
  const bool trigger = (ba && ba->trigger) || (bb && bb->trigger);
  if (trigger != triggersOnly) return false;
  if (!trigger) return btCollisionDispatcher::needsCollision(a, b);
  // A trigger pair counts when one side moves; a sleeping body inside a trigger still stays.
  return ba && bb && ba->owner != bb->owner && (ba->moving || bb->moving) && !ba->colliders.empty() &&
         !bb->colliders.empty();
}

// ---- lifetime ----

PhysicsSystem::PhysicsSystem() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<TriggerAwareDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  pairFilter_ = std::make_unique<PairFilter>();
  broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(pairFilter_.get());
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  // Static shapes get their boxes refreshed when they move, not every step.
  world_->setForceUpdateAllAabbs(false);
  world_->setGravity(btVector3(0, 0, 0));  // each body gets its own, see ApplyBodySettings
}

PhysicsSystem::~PhysicsSystem() {
  for (auto& [obj, list] : bodies_)
    for (auto& b : list)
      if (b->object) world_->removeCollisionObject(b->object.get());
  bodies_.clear();
  for (Collider* c : colliders_) c->system_ = nullptr;
  for (Rigidbody* rb : rigidbodies_) {
    rb->system_ = nullptr;
    rb->body_ = nullptr;
  }
  world_.reset();
}

// ---- component events ----

void PhysicsSystem::ColliderChanged(Collider& c) {
  if (std::find(colliders_.begin(), colliders_.end(), &c) == colliders_.end()) colliders_.push_back(&c);
  c.system_ = this;
  if (c.shapeKind() == Collider::ShapeKind::Controller) MarkSubtreeDirty(c.gameObject());
  else MarkDirty(c.gameObject());
}

void PhysicsSystem::ColliderRemoved(Collider& c) {
  DropPairsOf(&c);
  if (c.gameObject()) {
    RemoveBodies(c.gameObject());
    if (c.shapeKind() == Collider::ShapeKind::Controller) MarkSubtreeDirty(c.gameObject());
    else MarkDirty(c.gameObject());
  }
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
  c.system_ = nullptr;
}

void PhysicsSystem::RigidbodyChanged(Rigidbody& rb) {
  if (std::find(rigidbodies_.begin(), rigidbodies_.end(), &rb) == rigidbodies_.end()) rigidbodies_.push_back(&rb);
  rb.system_ = this;
  MarkSubtreeDirty(rb.gameObject());
}

void PhysicsSystem::RigidbodyRemoved(Rigidbody& rb) {
  if (rb.gameObject()) {
    RemoveBodies(rb.gameObject());
    MarkSubtreeDirty(rb.gameObject());
  }
  rigidbodies_.erase(std::remove(rigidbodies_.begin(), rigidbodies_.end(), &rb), rigidbodies_.end());
  rb.system_ = nullptr;
  rb.body_ = nullptr;
}

void PhysicsSystem::OnObjectDestroyed(SceneObject* obj) {
  // Its components' OnRemoved follow; drop the bodies now so nothing points into it.
  RemoveBodies(obj);
}

void PhysicsSystem::MarkDirty(SceneObject* obj) {
  if (obj) dirty_.push_back(obj);
}

void PhysicsSystem::MarkSubtreeDirty(SceneObject* obj) {
  if (!obj) return;
  MarkDirty(obj);
  for (Transform* c : obj->transform()->children()) MarkSubtreeDirty(c->gameObject());
}

void PhysicsSystem::DropPairsOf(const Collider* c) {
  uint64_t id = c->instanceId();
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->first.first == id || it->first.second == id) it = pairs_.erase(it);
    else ++it;
  }
}

// ---- building bodies ----

void PhysicsSystem::RemoveBodies(SceneObject* obj) {
  auto it = bodies_.find(obj);
  if (it == bodies_.end()) return;
  for (auto& b : it->second) {
    if (b->rigidbody) {
      if (btRigidBody* r = b->rigid(); r && b->kind == Body::Dynamic) {
        // Keep the motion across a rebuild (a collider added, the object switched off and on).
        b->rigidbody->pendingVelocity_ = FromBt(r->getLinearVelocity());
        b->rigidbody->pendingAngular_ = FromBt(r->getAngularVelocity());
      }
      if (b->rigidbody->body_ == b->object.get()) b->rigidbody->body_ = nullptr;
    }
    world_->removeCollisionObject(b->object.get());
    if (b->kind != Body::Single || b->moving) moving_.erase(std::remove(moving_.begin(), moving_.end(), b.get()), moving_.end());
    if (b->restless) restless_.erase(std::remove(restless_.begin(), restless_.end(), b.get()), restless_.end());
  }
  bodies_.erase(it);
  TransformWatch::Watch(*obj->transform(), false);
}

std::unique_ptr<btCollisionShape> PhysicsSystem::MakeShape(Body& body, const Collider& c, bool inCompound) {
  using Kind = Collider::ShapeKind;
  const Vector3 sc = AbsV(c.transform()->lossyScale());
  switch (c.shapeKind()) {
    case Kind::Box: {
      Vector3 h = Vector3::Scale(AbsV(static_cast<const BoxCollider&>(c).size), sc) * 0.5f;
      h = Vector3::Max(h, Vector3::one() * 1e-3f);
      auto b = std::make_unique<btBoxShape>(ToBt(h));
      // The default margin would swallow a thin panel.
      b->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
      return b;
    }
    case Kind::Sphere:
      return std::make_unique<btSphereShape>(std::max(1e-4f, SphereInWorld(static_cast<const SphereCollider&>(c)).radius));
    case Kind::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      const WorldCapsule w = CapsuleInWorld(cap);
      const float r = std::max(1e-4f, w.radius), len = (w.b - w.a).magnitude();
      switch (std::clamp(cap.direction, 0, 2)) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, len);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, len);
        default: return std::make_unique<btCapsuleShape>(r, len);
      }
    }
    case Kind::Controller: {
      const WorldCapsule w = ControllerInWorld(static_cast<const CharacterController&>(c));
      return std::make_unique<btCapsuleShape>(std::max(1e-4f, w.radius), (w.b - w.a).magnitude());
    }
    case Kind::Mesh: return inCompound ? nullptr : MakeMeshShape(body, static_cast<const MeshCollider&>(c));
  }
  return nullptr;
}

std::unique_ptr<btCollisionShape> PhysicsSystem::MakeMeshShape(Body& body, const MeshCollider& m) {
  std::string err = m.Validate();
  if (!err.empty()) {
    Log::Error("MeshCollider on \"" + m.gameObject()->path() + "\": " + err + "; it takes no part in physics");
    return nullptr;
  }
  if (m.triangles.empty()) return nullptr;
  const Vector3 signedScale = m.transform()->lossyScale();
  body.meshVertices.clear();
  for (const Vector3& v : m.vertices) body.meshVertices.push_back(ToBt(Vector3::Scale(v, signedScale)));
  body.meshIndices = m.triangles;
  body.meshData = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(body.meshIndices.size() / 3), body.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(body.meshVertices.size()), const_cast<btScalar*>(&body.meshVertices[0][0]),
      static_cast<int>(sizeof(btVector3)));
  return std::make_unique<btBvhTriangleMeshShape>(body.meshData.get(), true);
}

void PhysicsSystem::AddBody(std::unique_ptr<Body> body, int pairGroup) {
  btCollisionObject* o = body->object.get();
  o->setUserPointer(body.get());
  o->setUserIndex(pairGroup);
  o->setUserIndex2(MaskFor(pairGroup));
  body->layer = body->owner->layer();
  // The library's ray callbacks test these two before anything else, so a ray's layer mask
  // and trigger choice cost it no look at our side.
  const int rayGroup = RayGroupOf(*body), rayMask = body->trigger ? kRayTrigger : kRaySolid;
  if (btRigidBody* r = body->rigid()) world_->addRigidBody(r, rayGroup, rayMask);
  else world_->addCollisionObject(o, rayGroup, rayMask);
  if (body->kind != Body::Single || body->moving) moving_.push_back(body.get());
  TransformWatch::Watch(*body->owner->transform(), true);
  bodies_[body->owner].push_back(std::move(body));
}

void PhysicsSystem::ApplyLayer(Body& b) {
  b.layer = b.owner->layer();
  if (btBroadphaseProxy* p = b.object->getBroadphaseHandle()) p->m_collisionFilterGroup = RayGroupOf(b);
}

void PhysicsSystem::PlaceFromTransform(Body& b) {
  const Transform* t = b.owner->transform();
  btTransform tr;
  tr.setIdentity();
  switch (b.kind) {
    case Body::Controller: {
      WorldCapsule w = ControllerInWorld(*static_cast<CharacterController*>(b.colliders[0]));
      tr.setOrigin(ToBt((w.a + w.b) * 0.5f));
      break;
    }
    case Body::Dynamic:
    case Body::Kinematic:
      tr.setOrigin(ToBt(t->position()));
      tr.setRotation(ToBt(t->rotation()));
      break;
    case Body::Single:
      tr.setOrigin(ToBt(t->TransformPoint(b.colliders[0]->localCenter())));
      tr.setRotation(ToBt(t->rotation()));
      break;
  }
  b.object->setWorldTransform(tr);
  if (btRigidBody* r = b.rigid()) {
    // A kinematic body keeps its previous step's pose, so the step gives it the velocity it
    // moved with and it shoves what it runs into instead of just overlapping it.
    if (b.kind == Body::Dynamic || !b.placed) r->setInterpolationWorldTransform(tr);
    if (b.kind == Body::Dynamic) r->setCenterOfMassTransform(tr);
  }
  if (b.trigger) {
    // A trigger that walks (her vision) gets a box stretched ahead of it, so the broad phase
    // re-sorts it every few steps rather than every step. Only candidate pairs grow: what it
    // touches is still decided by the narrow phase.
    const btScalar lead = broadphase_->getVelocityPrediction();
    broadphase_->setVelocityPrediction(kTriggerLead);
    world_->updateSingleAabb(b.object.get());
    broadphase_->setVelocityPrediction(lead);
  } else {
    world_->updateSingleAabb(b.object.get());
  }
  b.version = t->version();
  b.placed = true;
}

void PhysicsSystem::ApplyBodySettings(Body& b) {
  btRigidBody* r = b.rigid();
  Rigidbody* rb = b.rigidbody;
  if (!r || !rb || b.kind != Body::Dynamic) return;
  float mass = std::max(rb->mass, 1e-4f);
  if (mass != b.mass) {
    btVector3 inertia(0, 0, 0);
    auto* compound = static_cast<btCompoundShape*>(b.shape.get());
    if (compound->getNumChildShapes() > 0) compound->calculateLocalInertia(mass, inertia);
    else inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
    r->setMassProps(mass, inertia);
    r->updateInertiaTensor();
    b.mass = mass;
  }
  if (rb->drag != b.drag || rb->angularDrag != b.angularDrag) {
    r->setDamping(Damping(rb->drag), Damping(rb->angularDrag));
    b.drag = rb->drag;
    b.angularDrag = rb->angularDrag;
  }
  btVector3 g = rb->useGravity ? ToBt(Physics::gravity) : btVector3(0, 0, 0);
  if (r->getGravity() != g) r->setGravity(g);
}

void PhysicsSystem::Rebuild(SceneObject* obj) {
  RemoveBodies(obj);
  if (!obj->alive() || !obj->activeInHierarchy()) return;
  std::vector<Collider*> inCompound;
  if (Rigidbody* rb = obj->GetComponent<Rigidbody>()) AddRigidBody(obj, *rb, inCompound);
  Rigidbody* attached = obj->GetComponentInParent<Rigidbody>();
  const bool moving = attached || obj->GetComponentInParent<CharacterController>();
  for (Collider* c : obj->GetComponents<Collider>())
    if (c->enabled() && std::find(inCompound.begin(), inCompound.end(), c) == inCompound.end())
      AddColliderBody(obj, *c, moving, attached);
}

// The object's enabled solid boxes, spheres and capsules become one simulated (or kinematic)
// compound; its other colliders get bodies of their own that ride along.
void PhysicsSystem::AddRigidBody(SceneObject* obj, Rigidbody& rb, std::vector<Collider*>& inCompound) {
  auto body = std::make_unique<Body>();
  body->owner = obj;
  body->parentAtBuild = obj->transform()->parent();
  body->rigidbody = &rb;
  body->attached = &rb;
  body->rbKinematic = rb.isKinematic;
  body->kind = rb.isKinematic ? Body::Kinematic : Body::Dynamic;
  body->moving = true;
  body->scale = obj->transform()->lossyScale();
  auto compound = std::make_unique<btCompoundShape>();
  for (Collider* c : obj->GetComponents<Collider>()) {
    if (!c->isConvexPrimitive() || !c->enabled() || c->isTrigger) continue;
    auto s = MakeShape(*body, *c, true);
    if (!s) continue;
    btTransform local;
    local.setIdentity();
    local.setOrigin(ToBt(Vector3::Scale(c->localCenter(), body->scale)));
    compound->addChildShape(local, s.get());
    body->children.push_back(std::move(s));
    body->colliders.push_back(c);
    body->keys.push_back(KeyOf(*c));
    inCompound.push_back(c);
  }
  btRigidBody::btRigidBodyConstructionInfo info(rb.isKinematic ? 0.0f : std::max(rb.mass, 1e-4f), nullptr,
                                                compound.get());
  info.m_friction = kFriction;
  body->shape = std::move(compound);
  auto r = std::make_unique<btRigidBody>(info);
  r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (body->colliders.empty()) r->setCollisionFlags(r->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (rb.isKinematic) {
    r->setCollisionFlags(r->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    r->setActivationState(DISABLE_DEACTIVATION);
  }
  body->object = std::move(r);
  Body& ref = *body;
  btRigidBody* rr = ref.rigid();
  rb.body_ = rr;
  const int group = rb.isKinematic ? kGroupMoving : kGroupDynamic;
  AddBody(std::move(body), group);
  PlaceFromTransform(ref);
  if (!rb.isKinematic) {
    ApplyBodySettings(ref);
    rr->setLinearVelocity(ToBt(rb.pendingVelocity_));
    rr->setAngularVelocity(ToBt(rb.pendingAngular_));
  }
  rb.pendingVelocity_ = rb.pendingAngular_ = Vector3::zero();
}

void PhysicsSystem::AddColliderBody(SceneObject* obj, Collider& c, bool moving, Rigidbody* attached) {
  auto body = std::make_unique<Body>();
  body->owner = obj;
  body->attached = attached;
  body->parentAtBuild = obj->transform()->parent();
  body->scale = obj->transform()->lossyScale();
  body->colliders.push_back(&c);
  body->keys.push_back(KeyOf(c));
  const bool isController = c.shapeKind() == Collider::ShapeKind::Controller;
  body->kind = isController ? Body::Controller : Body::Single;
  body->trigger = !isController && c.isTrigger;
  body->moving = moving || isController;
  body->shape = MakeShape(*body, c, false);
  if (!body->shape) return;
  body->object = std::make_unique<btCollisionObject>();
  body->object->setCollisionShape(body->shape.get());
  body->object->setFriction(kFriction);
  int flags = body->object->getCollisionFlags();
  if (body->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (body->moving) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->object->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    body->object->setActivationState(ISLAND_SLEEPING);
  }
  body->object->setCollisionFlags(flags);
  const int group = body->trigger ? (body->moving ? kGroupMovingTrigger : kGroupStaticTrigger)
                                  : (body->moving ? kGroupMoving : kGroupStatic);
  Body& ref = *body;
  AddBody(std::move(body), group);
  PlaceFromTransform(ref);
}

bool PhysicsSystem::NeedsRebuild(const Body& b) const {
  const Transform* t = b.owner->transform();
  if (t->parent() != b.parentAtBuild) return true;
  for (size_t i = 0; i < b.colliders.size(); ++i) {
    const Collider* c = b.colliders[i];
    // Switching on and off arrives as events; only the plain fields need a look.
    if (!(KeyOf(*c) == b.keys[i])) return true;
  }
  if (b.rigidbody && b.rigidbody->isKinematic != b.rbKinematic) return true;
  // A rigid body's trigger that turns solid is a body of its own whose key changes, which
  // rebuilds the whole object, compound included: nothing to look for here.
  if (t->version() != b.version && !(t->lossyScale() == b.scale)) return true;
  return false;
}

// ---- keeping up with the scene ----

void PhysicsSystem::Sync(bool full) {
  if (syncing_) return;
  // Plain fields of moving bodies are compared once a frame and around every physics step, so
  // a burst of ray casts pays nothing for the doors; with nothing else changed since the last
  // sync, a query pays this test alone.
  const bool checkFields = full || Time::inFixedStep || fieldsCheckedFrame_ != Time::frameCount;
  if (!checkFields && dirty_.empty() && !TransformWatch::AnyMoved()) return;
  syncing_ = true;
  std::vector<SceneObject*> todo;
  std::unordered_set<SceneObject*> seen;
  auto add = [&](SceneObject* o) {
    if (seen.insert(o).second) todo.push_back(o);
  };
  for (auto& r : dirty_)
    if (SceneObject* o = r.get()) add(o);
  dirty_.clear();

  // What may need a rebuild: moved objects (a new parent or scale), every moving body (its plain
  // fields), and on a full sync everything.
  moved_.clear();
  TransformWatch::TakeMoved(moved_);
  auto check = [&](const std::vector<std::unique_ptr<Body>>& list) {
    for (auto& b : list)
      if (NeedsRebuild(*b)) {
        add(b->owner);
        return;
      }
  };
  for (Transform* t : moved_)
    if (auto it = bodies_.find(t->gameObject()); it != bodies_.end()) check(it->second);
  if (checkFields) {
    fieldsCheckedFrame_ = Time::frameCount;
    for (Body* b : moving_)
      if (NeedsRebuild(*b)) add(b->owner);
  }
  if (full)
    for (auto& [obj, list] : bodies_) check(list);
  for (SceneObject* o : todo) Rebuild(o);

  auto follow = [&](Body& b) {
    if (b.layer != b.owner->layer()) ApplyLayer(b);  // a new layer queues the object too
    if (b.owner->transform()->version() == b.version) return;
    PlaceFromTransform(b);
    if (b.kind == Body::Single && !b.moving) {
      b.movedAtStep = steps_;
      if (!b.restless) restless_.push_back(&b);
      b.restless = true;
    }
    if (b.kind == Body::Dynamic) {
      b.object->activate(true);
    } else if (!b.trigger) {
      // Something solid moved by code (a door) wakes the bodies it may now touch.
      btVector3 lo, hi;
      b.object->getCollisionShape()->getAabb(b.object->getWorldTransform(), lo, hi);
      WakeCallback wake;
      broadphase_->aabbTest(lo, hi, wake);
    }
  };
  if (checkFields)
    for (Body* b : moving_) ApplyBodySettings(*b);
  // Moving bodies are watched like the rest: what moved is on the list, whatever its kind.
  for (Transform* t : moved_)
    if (auto it = bodies_.find(t->gameObject()); it != bodies_.end())
      for (auto& b : it->second) follow(*b);
  if (full)
    for (auto& [obj, list] : bodies_)
      for (auto& b : list) follow(*b);
  syncing_ = false;
}

// ---- stepping ----

void PhysicsSystem::FixedStep(float dt) {
  Sync();
  // The library's step walks every collision object (boxes, islands); with no simulated body
  // awake there is nothing for it to move, so a house of static walls costs nothing here.
  // Whatever code moves wakes the bodies it may touch (Sync), so a sleeping crate still gets
  // pushed.
  const bool awake = std::any_of(moving_.begin(), moving_.end(),
                                 [](const Body* b) { return b->kind == Body::Dynamic && b->object->isActive(); });
  if (!awake) {
    // As the step would: a kinematic body's velocity is measured from its pose one step ago.
    for (Body* b : moving_)
      if (b->kind == Body::Kinematic) b->rigid()->saveKinematicState(dt);
    return;
  }
  const int staticBefore = KeepMoversOffStaticTree();  // the step's own broad phase pass
  world_->stepSimulation(dt, 0, dt);
  SettleStaticTree(staticBefore);
  for (Body* b : moving_) {
    if (b->kind != Body::Dynamic || !b->object->isActive()) continue;
    const btTransform& tr = b->object->getWorldTransform();
    Transform* t = b->owner->transform();
    t->SetPositionAndRotation(FromBt(tr.getOrigin()), FromBt(tr.getRotation()));
    b->version = t->version();
  }
}

// The broad phase moves a proxy that stayed put for two passes into its tree of fixed things,
// and each arrival there re-balances a share of that whole tree for a hundred steps: a walker
// pausing would make every static collider cost something. What moves now and then is kept
// among the moving things instead (its box unchanged), so the static tree is built once.
// Returns the static tree's size before the pass, for SettleStaticTree after it.
int PhysicsSystem::KeepMoversOffStaticTree() {
  auto keep = [&](Body& b) {
    auto* p = static_cast<btDbvtProxy*>(b.object->getBroadphaseHandle());
    if (p && p->stage != broadphase_->m_stageCurrent)
      broadphase_->setAabb(p, p->m_aabbMin, p->m_aabbMax, dispatcher_.get());
  };
  for (Body* b : moving_) keep(*b);
  for (size_t i = 0; i < restless_.size();) {
    Body* b = restless_[i];
    if (steps_ - b->movedAtStep > kRestlessSteps) {
      b->restless = false;  // at rest for good: it joins the static tree once
      restless_[i] = restless_.back();
      restless_.pop_back();
      continue;
    }
    keep(*b);
    ++i;
  }
  return broadphase_->m_sets[btDbvtBroadphase::FIXED_SET].m_leaves;
}

// Colliders arrive in the static tree in batches (a scene load, a room switched on), one by one
// in no useful order, and the broad phase would then re-balance a share of the tree each step
// for a hundred steps. A big batch gets the tree built anew at once, top down, so rays and
// movers meet a well-sorted tree from the next step on and the steps after pay nothing.
void PhysicsSystem::SettleStaticTree(int leavesBefore) {
  btDbvt& fixed = broadphase_->m_sets[btDbvtBroadphase::FIXED_SET];
  const int arrived = fixed.m_leaves - leavesBefore;
  if (arrived <= 0 || arrived * 8 < fixed.m_leaves) return;  // a few: the library's own pace
  fixed.optimizeTopDown(8);
  broadphase_->m_fixedleft = 0;
}

namespace {

enum EventKind { kEnter, kStay, kExit };

}  // namespace

void PhysicsSystem::AfterFixedStep(float) {
  Sync();
  // The step moved the simulated bodies after it had found its pairs: bring their boxes and the
  // pair cache up to date, then run the narrow phase of the trigger pairs alone.
  for (Body* b : moving_)
    if (b->kind == Body::Dynamic && b->object->isActive()) world_->updateSingleAabb(b->object.get());
  const int staticBefore = KeepMoversOffStaticTree();
  world_->computeOverlappingPairs();
  SettleStaticTree(staticBefore);
  ++steps_;
  dispatcher_->triggersOnly = true;
  dispatcher_->dispatchAllCollisionPairs(broadphase_->getOverlappingPairCache(), world_->getDispatchInfo(),
                                         dispatcher_.get());
  dispatcher_->triggersOnly = false;

  std::map<PairKey, Pair> current;
  const int manifolds = dispatcher_->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* mf = dispatcher_->getManifoldByIndexInternal(m);
    Body* ba = BodyOfObject(mf->getBody0());
    Body* bb = BodyOfObject(mf->getBody1());
    if (!ba || !bb || (!ba->trigger && !bb->trigger) || ba->owner == bb->owner) continue;
    if (!ba->moving && !bb->moving) continue;
    for (int p = 0; p < mf->getNumContacts(); ++p) {
      const btManifoldPoint& cp = mf->getContactPoint(p);
      if (cp.getDistance() > 0) continue;
      // Compound children are named by the point's index on that side; a single shape by -1.
      Collider* ca = ba->ColliderAt(ba->rigid() ? cp.m_index0 : -1);
      Collider* cb = bb->ColliderAt(bb->rigid() ? cp.m_index1 : -1);
      if (!ca || !cb || (!ca->isTrigger && !cb->isTrigger) || ca == cb) continue;
      if (ca->instanceId() > cb->instanceId()) std::swap(ca, cb);
      current.try_emplace({ca->instanceId(), cb->instanceId()}, Pair{ca, cb});
    }
  }

  std::vector<std::pair<PairKey, int>> events;
  std::map<PairKey, Pair> ended;
  for (auto& [k, p] : current) events.push_back({k, pairs_.count(k) ? kStay : kEnter});
  for (auto& [k, p] : pairs_)
    if (!current.count(k)) {
      events.push_back({k, kExit});
      ended[k] = p;
    }
  std::sort(events.begin(), events.end());
  pairs_ = std::move(current);
  // Exits need the colliders that are no longer in pairs_.
  std::vector<std::tuple<int, Ref<Collider>, Ref<Collider>>> calls;
  for (auto& [k, kind] : events) {
    const Pair& p = kind == kExit ? ended[k] : pairs_[k];
    calls.emplace_back(kind, p.a, p.b);
  }
  for (auto& [kind, ra, rb] : calls) {
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? ra.get() : rb.get();
      Collider* other = side == 0 ? rb.get() : ra.get();
      if (!self || !other) break;
      SceneObject* o = self->gameObject();
      if (kind == kEnter) o->SendTriggerEnter(*other);
      else if (kind == kStay) o->SendTriggerStay(*other);
      else o->SendTriggerExit(*other);
    }
  }
}

void PhysicsSystem::EndOfFrame() {
  // Objects destroyed this frame are freed right after this: they leave their triggers now,
  // while both sides still exist.
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> leaving;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    Collider* a = it->second.a.get();
    Collider* b = it->second.b.get();
    if (!a || !b || HasDestroyRequest(a->gameObject()) || HasDestroyRequest(b->gameObject())) {
      if (a && b) leaving.push_back({it->second.a, it->second.b});
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [ra, rb] : leaving) {
    if (ra && rb) ra->gameObject()->SendTriggerExit(*rb.get());
    if (ra && rb) rb->gameObject()->SendTriggerExit(*ra.get());
  }
}

// ---- ray casts ----

namespace {

// The layer mask and the trigger choice are the library's own group and mask test (RayFilter),
// made before any shape is looked at; this only keeps what was hit.
struct RayCallback : btCollisionWorld::RayResultCallback {
  struct Hit {
    Collider* collider;
    Rigidbody* rigidbody;
    float fraction;
    Vector3 normal;
  };
  Hit nearest{nullptr, nullptr, 1, {}};
  std::vector<Hit>* all = nullptr;  // every collider's nearest hit, when asked

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const Body* b = BodyOfObject(r.m_collisionObject);
    int child = -1;
    if (b->rigid() && r.m_localShapeInfo) child = r.m_localShapeInfo->m_triangleIndex;
    Collider* c = b->ColliderAt(child);
    if (!c) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() > 0) n.normalize();
    const Hit hit{c, b->attached, r.m_hitFraction, FromBt(n)};
    m_collisionObject = r.m_collisionObject;
    if (all) {
      auto it = std::find_if(all->begin(), all->end(), [&](const Hit& h) { return h.collider == c; });
      if (it == all->end()) all->push_back(hit);
      else if (hit.fraction < it->fraction) *it = hit;
      return m_closestHitFraction;
    }
    nearest = hit;
    m_closestHitFraction = hit.fraction;
    return hit.fraction;
  }
};

RaycastHit MakeHit(const RayCallback::Hit& hit, Vector3 origin, Vector3 dir, float length) {
  RaycastHit h;
  h.collider = hit.collider;
  h.distance = hit.fraction * length;
  h.point = origin + dir * h.distance;
  h.normal = hit.normal;
  h.transform = hit.collider->transform();
  h.rigidbody = hit.rigidbody;
  return h;
}

// Rays longer than this are cut where they leave the box around everything in the world.
constexpr float kLongRay = 1000.0f;

// How far along `dir` (unit length) a ray from `origin` leaves the box [lo, hi]; negative when
// it never meets the box ahead of it.
float ExitDistance(Vector3 origin, Vector3 dir, Vector3 lo, Vector3 hi) {
  float enter = 0, exit = Mathf::Infinity;
  const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
  const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < l[i] || o[i] > h[i]) return -1;
      continue;
    }
    float t0 = (l[i] - o[i]) / d[i], t1 = (h[i] - o[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
  }
  return enter <= exit ? exit : -1;
}

}  // namespace

bool PhysicsSystem::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                            QueryTriggerInteraction triggers, RaycastHit* closest, std::vector<RaycastHit>* all) {
  Sync();
  float dlen = direction.magnitude();
  if (!(dlen > 1e-12f) || !(maxDistance > 0) || !std::isfinite(origin.x) || !std::isfinite(origin.y) ||
      !std::isfinite(origin.z))
    return false;
  Vector3 dir = direction / dlen;
  float length = maxDistance;
  if (maxDistance > kLongRay) {
    // An endless ray keeps its precision, and its cost: it need reach no farther than where it
    // leaves the box around everything in the world, whatever lies far off to one side.
    btVector3 lo, hi;
    broadphase_->getBroadphaseAabb(lo, hi);
    const float exit = ExitDistance(origin, dir, FromBt(lo), FromBt(hi));
    if (exit < 0) return false;  // it starts outside that box and heads away
    length = std::min(maxDistance, exit + 1.0f);
  }

  RayCallback cb;
  const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                           (triggers == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
  RayFilter(layerMask, hitTriggers, cb.m_collisionFilterGroup, cb.m_collisionFilterMask);
  std::vector<RayCallback::Hit> hits;
  if (all) cb.all = &hits;
  world_->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
  if (!all) {
    if (!cb.nearest.collider) return false;
    if (closest) *closest = MakeHit(cb.nearest, origin, dir, length);
    return true;
  }
  if (hits.empty()) return false;
  std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.fraction < b.fraction; });
  if (closest) *closest = MakeHit(hits[0], origin, dir, length);
  for (auto& h : hits) all->push_back(MakeHit(h, origin, dir, length));
  return true;
}

btRigidBody* PhysicsSystem::BodyOf(const Rigidbody& rb) {
  Sync();
  return static_cast<btRigidBody*>(rb.body_);
}

// ---- Physics ----

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  return PhysicsSystem::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, &hit, nullptr);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  RaycastHit hit;
  return PhysicsSystem::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, &hit, nullptr);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  return Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> out;
  PhysicsSystem::Get().Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr, &out);
  return out;
}

void Physics::SyncTransforms() { PhysicsSystem::Get().Sync(true); }

// ---- components ----

Collider::~Collider() {
  if (system_) system_->ColliderRemoved(*this);
}

void Collider::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  if (system_) system_->ColliderChanged(*this);
}

void Collider::ShapeChanged() {
  if (system_) system_->ColliderChanged(*this);
}

void Collider::OnAttached() { PhysicsSystem::Get().ColliderChanged(*this); }
void Collider::OnActiveChanged() {
  if (system_) system_->ColliderChanged(*this);
}
void Collider::OnRemoved() {
  if (system_) system_->ColliderRemoved(*this);
}

Rigidbody::~Rigidbody() {
  if (system_) system_->RigidbodyRemoved(*this);
}
void Rigidbody::OnAttached() { PhysicsSystem::Get().RigidbodyChanged(*this); }
void Rigidbody::OnActiveChanged() {
  if (system_) system_->RigidbodyChanged(*this);
}
void Rigidbody::OnRemoved() {
  if (system_) system_->RigidbodyRemoved(*this);
}

namespace {
btRigidBody* Simulated(Rigidbody& rb) {
  if (rb.isKinematic) return nullptr;
  btRigidBody* r = PhysicsSystem::Get().BodyOf(rb);
  return r && !r->isKinematicObject() ? r : nullptr;
}
}  // namespace

Vector3 Rigidbody::velocity() const {
  if (auto* r = Simulated(const_cast<Rigidbody&>(*this))) return FromBt(r->getLinearVelocity());
  return isKinematic ? Vector3::zero() : pendingVelocity_;
}

void Rigidbody::setVelocity(Vector3 v) {
  if (auto* r = Simulated(*this)) {
    r->setLinearVelocity(ToBt(v));
    r->activate(true);
  } else if (!isKinematic) {
    pendingVelocity_ = v;
  }
}

Vector3 Rigidbody::angularVelocity() const {
  if (auto* r = Simulated(const_cast<Rigidbody&>(*this))) return FromBt(r->getAngularVelocity());
  return isKinematic ? Vector3::zero() : pendingAngular_;
}

void Rigidbody::setAngularVelocity(Vector3 w) {
  if (auto* r = Simulated(*this)) {
    r->setAngularVelocity(ToBt(w));
    r->activate(true);
  } else if (!isKinematic) {
    pendingAngular_ = w;
  }
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  btRigidBody* r = Simulated(*this);
  if (!r) return;
  r->activate(true);
  float m = std::max(mass, 1e-4f);
  switch (mode) {
    case ForceMode::Force: r->applyCentralForce(ToBt(force)); break;
    case ForceMode::Acceleration: r->applyCentralForce(ToBt(force * m)); break;
    case ForceMode::Impulse: r->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: r->applyCentralImpulse(ToBt(force * m)); break;
  }
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  btRigidBody* r = Simulated(*this);
  if (!r) return;
  r->activate(true);
  float m = std::max(mass, 1e-4f);
  btVector3 rel = ToBt(position) - r->getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: r->applyForce(ToBt(force), rel); break;
    case ForceMode::Acceleration: r->applyForce(ToBt(force * m), rel); break;
    case ForceMode::Impulse: r->applyImpulse(ToBt(force), rel); break;
    case ForceMode::VelocityChange: r->applyImpulse(ToBt(force * m), rel); break;
  }
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  btRigidBody* r = Simulated(*this);
  if (!r) return;
  r->activate(true);
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: r->applyTorque(ToBt(torque)); break;
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: r->applyTorqueImpulse(ToBt(torque)); break;
  }
}

void Rigidbody::MovePosition(Vector3 position) {
  if (gameObject()) transform()->setPosition(position);  // the next sync carries it over
}

void Rigidbody::MoveRotation(Quaternion rotation) {
  if (gameObject()) transform()->setRotation(rotation);
}

bool Rigidbody::IsSleeping() const {
  if (auto* r = Simulated(const_cast<Rigidbody&>(*this))) return !r->isActive();
  return false;
}

void Rigidbody::WakeUp() {
  if (auto* r = Simulated(*this)) r->activate(true);
}

}  // namespace engine
