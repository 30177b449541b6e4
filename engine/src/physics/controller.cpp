// The character capsule: collide-and-slide by Bullet convex sweeps.
//
// A Move is three passes, the usual way: up (the upward part of the move plus the step
// height when walking), sideways with up to four slides along what is hit, then down (the
// downward part plus the step height back). A step that lands on ground too steep to stand
// on is taken back and the move redone without stepping. Before the passes the capsule is
// pushed out of anything it overlaps (something moved into it, or it was teleported).
#include <cmath>

#include "engine/log.h"
#include "engine/time.h"
#include "physics/shapes.h"
#include "physics/world.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr int kSlides = 4;
constexpr int kRecoverPasses = 4;
// Extra reach of the downward probe, so a capsule resting on the floor keeps finding it.
constexpr float kGroundProbe = 0.01f;

Body* BodyOfObject(const btCollisionObject* o) { return o ? static_cast<Body*>(o->getUserPointer()) : nullptr; }

bool Blocks(const btCollisionObject* o, const btCollisionObject* self) {
  if (o == self) return false;
  Body* b = BodyOfObject(o);
  return b && !b->trigger && !b->colliders.empty();
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  const btCollisionObject* self;
  btVector3 dir;
  int child = -1;
  SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* me, const btVector3& d)
      : ClosestConvexResultCallback(from, to), self(me), dir(d) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Blocks(static_cast<btCollisionObject*>(proxy->m_clientObject), self);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.length2() < 1e-12f) return m_closestHitFraction;
    n.normalize();
    // Touching something while moving away from it or along it is not a hit.
    if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
    Body* b = BodyOfObject(r.m_hitCollisionObject);
    child = (b && b->rigid() && r.m_localShapeInfo) ? r.m_localShapeInfo->m_triangleIndex : -1;
    m_closestHitFraction = r.m_hitFraction;
    m_hitCollisionObject = r.m_hitCollisionObject;
    m_hitNormalWorld = n;
    m_hitPointWorld = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  std::vector<std::pair<const btCollisionObject*, btVector3>> deepest;  // per object, the push out
  explicit PenetrationCallback(const btCollisionObject* me) : self(me) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Blocks(static_cast<btCollisionObject*>(proxy->m_clientObject), self);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    float d = cp.getDistance();
    if (d >= -1e-4f) return 0;
    // The normal on B points from B towards A.
    bool selfIsA = w0->getCollisionObject() == self;
    const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
    btVector3 push = cp.m_normalWorldOnB * (selfIsA ? -d : d);
    for (auto& [o, p] : deepest)
      if (o == other) {
        if (push.length2() > p.length2()) p = push;
        return 0;
      }
    deepest.push_back({other, push});
    return 0;
  }
};

struct Hit {
  const btCollisionObject* object = nullptr;
  int child = -1;
  Vector3 point, normal, moveDirection;
  float moveLength = 0;
};

struct Attempt {
  Vector3 pos;
  CollisionFlags flags = CollisionFlags::None;
  std::vector<Hit> hits;
  bool stepped = false;
  bool landedSteep = false;
};

}  // namespace

CollisionFlags PhysicsSystem::Move(CharacterController& cc, Vector3 displacement) {
  Sync();
  Body* self = nullptr;
  if (auto it = bodies_.find(cc.gameObject()); it != bodies_.end())
    for (auto& b : it->second)
      if (b->kind == Body::Controller && b->colliders[0] == &cc) self = b.get();
  if (!self || !std::isfinite(displacement.x) || !std::isfinite(displacement.y) || !std::isfinite(displacement.z)) {
    cc.velocity_ = Vector3::zero();
    return CollisionFlags::None;
  }
  btCollisionObject* me = self->object.get();
  auto* shape = static_cast<btConvexShape*>(self->shape.get());
  const float skin = std::max(cc.skinWidth, 1e-3f);
  const float cosSlope = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad) - 1e-4f;

  WorldCapsule cap = ControllerInWorld(cc);
  const Vector3 start = (cap.a + cap.b) * 0.5f;
  btTransform tr;
  tr.setIdentity();

  // Push out of whatever overlaps the capsule.
  Vector3 pos = start;
  for (int pass = 0; pass < kRecoverPasses; ++pass) {
    tr.setOrigin(ToBt(pos));
    me->setWorldTransform(tr);
    PenetrationCallback pen(me);
    world_->contactTest(me, pen);
    btVector3 push(0, 0, 0);
    for (auto& [o, p] : pen.deepest) push += p;
    if (push.length2() < 1e-8f) break;
    pos += FromBt(push);
  }

  const float footStart = pos.y - 0.5f * (cap.b - cap.a).magnitude() - cap.radius;

  // Moves from `from` along `dir` by up to `len`, stopping `skin` short of what is in the way.
  // Reports hits up to `len + probe` away.
  auto sweep = [&](Vector3 from, Vector3 dir, float len, float probe, Hit& hit) -> float {
    hit.object = nullptr;
    float reach = len + skin + probe;
    if (reach <= 1e-6f) return 0;
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(ToBt(from));
    b.setOrigin(ToBt(from + dir * reach));
    SweepCallback cb(a.getOrigin(), b.getOrigin(), me, ToBt(dir));
    world_->convexSweepTest(shape, a, b, cb, 0.0f);
    if (!cb.hasHit()) return len;
    float dist = cb.m_closestHitFraction * reach;
    hit.object = cb.m_hitCollisionObject;
    hit.child = cb.child;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld);
    hit.moveDirection = dir;
    float moved = std::clamp(dist - skin, 0.0f, len);
    hit.moveLength = moved;
    return moved;
  };
  // The capsule's round bottom meets the edge of a step or ledge at a slant; what counts is
  // the surface just inside the edge, found with a short ray straight down.
  auto surfaceNormal = [&](const Hit& h, Vector3 capsuleMid) {
    Vector3 in = capsuleMid - h.point;
    in.y = 0;
    if (in.sqrMagnitude() < 1e-10f) return h.normal;
    // The supporting face lies beyond the contact, away from the capsule's axis.
    Vector3 probe = h.point - in.normalized() * 0.02f;
    btVector3 from = ToBt(probe + Vector3::up() * 0.1f), to = ToBt(probe - Vector3::up() * 0.1f);
    struct Down : btCollisionWorld::ClosestRayResultCallback {
      const btCollisionObject* self;
      Down(const btVector3& a, const btVector3& b, const btCollisionObject* me) : ClosestRayResultCallback(a, b), self(me) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Blocks(static_cast<btCollisionObject*>(proxy->m_clientObject), self);
      }
    } ray(from, to, me);
    world_->rayTest(from, to, ray);
    if (!ray.hasHit()) return h.normal;
    btVector3 n = ray.m_hitNormalWorld.normalized();
    return n.y() > 0 ? FromBt(n) : h.normal;
  };
  // Returns whether the hit is ground the capsule can stand on.
  auto classify = [&](Attempt& at, const Hit& h) {
    at.hits.push_back(h);
    Vector3 n = h.normal;
    // An edge is ground only within a step's height of where the feet started; higher up it
    // is a wall the capsule must not perch on.
    if (n.y > 0.01f && n.y < cosSlope && h.point.y - footStart <= std::max(cc.stepOffset, 0.0f) + 1e-3f)
      n = surfaceNormal(h, at.pos);
    if (n.y >= cosSlope) {
      at.flags |= CollisionFlags::Below;
      return true;
    }
    at.flags |= h.normal.y < -0.01f ? CollisionFlags::Above : CollisionFlags::Sides;
    return false;
  };
  // Slides along what it hits; `flatten` keeps a walk from climbing walls.
  auto slide = [&](Attempt& at, Vector3 move, bool flatten) {
    Vector3 original = move;
    for (int i = 0; i < kSlides; ++i) {
      float len = move.magnitude();
      if (len < 1e-5f) break;
      Vector3 dir = move / len;
      Hit h;
      float moved = sweep(at.pos, dir, len, 0.0f, h);
      at.pos += dir * moved;
      if (!h.object) break;
      classify(at, h);
      Vector3 n = h.normal;
      if (flatten && n.y < cosSlope) {
        n.y = 0;
        if (n.sqrMagnitude() < 1e-8f) break;
        n = n.normalized();
      }
      Vector3 rest = dir * (len - moved);
      move = rest - n * Vector3::Dot(rest, n);
      if (Vector3::Dot(move, original) <= 0) break;  // never bounce back
    }
  };

  const Vector3 horizontal{displacement.x, 0, displacement.z};
  const float upMove = std::max(displacement.y, 0.0f);
  const float downMove = std::max(-displacement.y, 0.0f);
  const bool walking = horizontal.sqrMagnitude() > 1e-10f;

  auto run = [&](bool allowStep) {
    Attempt at;
    at.pos = pos;
    float step = (allowStep && walking && displacement.y <= 0 && cc.isGrounded()) ? std::max(cc.stepOffset, 0.0f) : 0.0f;
    float stepDone = 0;
    if (upMove + step > 0) {
      Hit h;
      float moved = sweep(at.pos, Vector3::up(), upMove + step, 0.0f, h);
      at.pos += Vector3::up() * moved;
      stepDone = std::max(0.0f, moved - upMove);
      // A low ceiling only cuts the step short; it is a hit when the move itself went up.
      if (h.object && upMove > 0 && moved < upMove + step) classify(at, h);
    }
    at.stepped = stepDone > 0;
    if (walking) slide(at, horizontal, true);
    float down = stepDone + downMove;
    Hit h;
    float moved = sweep(at.pos, Vector3::down(), down, kGroundProbe, h);
    at.pos += Vector3::down() * moved;
    if (h.object) {
      if (!classify(at, h)) {
        at.landedSteep = true;
        // Falling onto a steep face: slide down along it for what is left.
        if (down - moved > 1e-5f) slide(at, Vector3::down() * (down - moved), false);
      }
    }
    return at;
  };

  Attempt result = run(true);
  if (result.stepped && result.landedSteep) result = run(false);

  tr.setOrigin(ToBt(result.pos));
  me->setWorldTransform(tr);
  Transform* t = cc.transform();
  t->setPosition(t->position() + (result.pos - start));
  world_->updateSingleAabb(me);
  self->version = t->version();

  cc.collisionFlags_ = result.flags;
  const float dt = Time::inFixedStep ? Time::fixedDeltaTime : Time::deltaTime;
  cc.velocity_ = dt > 0 ? (result.pos - start) / dt : Vector3::zero();

  // One report per collider hit, after the move, so handlers see the capsule where it ended.
  std::vector<std::pair<Ref<Collider>, Hit>> reports;
  for (const Hit& h : result.hits) {
    Body* b = BodyOfObject(h.object);
    Collider* c = b ? b->ColliderAt(h.child) : nullptr;
    if (!c) continue;
    bool seen = false;
    for (auto& [r, _] : reports) seen = seen || r.get() == c;
    if (!seen) reports.push_back({c, h});
  }
  Ref<CharacterController> alive(&cc);
  for (auto& [rc, h] : reports) {
    Collider* c = rc.get();
    if (!c || !alive) continue;
    ControllerColliderHit hit;
    hit.collider = c;
    hit.controller = &cc;
    hit.gameObject = c->gameObject();
    hit.transform = c->transform();
    hit.point = h.point;
    hit.normal = h.normal;
    hit.moveDirection = h.moveDirection;
    hit.moveLength = h.moveLength;
    cc.gameObject()->SendControllerColliderHit(hit);
  }
  return result.flags;
}

CollisionFlags CharacterController::Move(Vector3 displacement) {
  if (!isActiveAndEnabled()) {
    velocity_ = Vector3::zero();
    return CollisionFlags::None;
  }
  return PhysicsSystem::Get().Move(*this, displacement);
}

}  // namespace engine
