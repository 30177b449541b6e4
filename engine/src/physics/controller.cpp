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

// One Move of one capsule, the passes sharing what they need.
//   input:  the controller's collision object and shape in the world, the displacement
//   output: Run() gives the end position, the flags and every hit of that attempt
struct CapsuleMove {
  btCollisionWorld& world;
  btCollisionObject* me;
  btConvexShape* shape;
  const CharacterController& cc;
  float skin = 0;       // air kept between the capsule and what it touches
  float cosSlope = 0;   // ground normals at least this upright are walkable
  float footStart = 0;  // height of the feet before the move
  Vector3 horizontal;
  float upMove = 0, downMove = 0;
  bool walking = false;

  CapsuleMove(btCollisionWorld& w, btCollisionObject* self, const CharacterController& c, Vector3 displacement)
      : world(w), me(self), shape(static_cast<btConvexShape*>(self->getCollisionShape())), cc(c) {
    skin = std::max(cc.skinWidth, 1e-3f);
    cosSlope = std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad) - 1e-4f;
    horizontal = {displacement.x, 0, displacement.z};
    upMove = std::max(displacement.y, 0.0f);
    downMove = std::max(-displacement.y, 0.0f);
    walking = horizontal.sqrMagnitude() > 1e-10f;
  }

  void Place(Vector3 pos) const {
    btTransform tr;
    tr.setIdentity();
    tr.setOrigin(ToBt(pos));
    me->setWorldTransform(tr);
  }

  // Pushes the capsule out of whatever overlaps it (something moved into it, or a teleport).
  Vector3 Recover(Vector3 pos) const {
    for (int pass = 0; pass < kRecoverPasses; ++pass) {
      Place(pos);
      PenetrationCallback pen(me);
      world.contactTest(me, pen);
      btVector3 push(0, 0, 0);
      for (auto& [o, p] : pen.deepest) push += p;
      if (push.length2() < 1e-8f) break;
      pos += FromBt(push);
    }
    return pos;
  }

  // Moves from `from` along `dir` by up to `len`, stopping `skin` short of what is in the way.
  // Reports hits up to `len + probe` away.
  float Sweep(Vector3 from, Vector3 dir, float len, float probe, Hit& hit) const {
    hit.object = nullptr;
    const float reach = len + skin + probe;
    if (reach <= 1e-6f) return 0;
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(ToBt(from));
    b.setOrigin(ToBt(from + dir * reach));
    SweepCallback cb(a.getOrigin(), b.getOrigin(), me, ToBt(dir));
    world.convexSweepTest(shape, a, b, cb, 0.0f);
    if (!cb.hasHit()) return len;
    const float dist = cb.m_closestHitFraction * reach;
    hit.object = cb.m_hitCollisionObject;
    hit.child = cb.child;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld);
    hit.moveDirection = dir;
    hit.moveLength = std::clamp(dist - skin, 0.0f, len);
    return hit.moveLength;
  }

  // The capsule's round bottom meets the edge of a step or ledge at a slant; what counts is
  // the surface just inside the edge, found with a short ray straight down.
  Vector3 SurfaceNormal(const Hit& h, Vector3 capsuleMid) const {
    Vector3 in = capsuleMid - h.point;
    in.y = 0;
    if (in.sqrMagnitude() < 1e-10f) return h.normal;
    // The supporting face lies beyond the contact, away from the capsule's axis.
    const Vector3 probe = h.point - in.normalized() * 0.02f;
    const btVector3 from = ToBt(probe + Vector3::up() * 0.1f), to = ToBt(probe - Vector3::up() * 0.1f);
    struct Down : btCollisionWorld::ClosestRayResultCallback {
      const btCollisionObject* self;
      Down(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRayResultCallback(a, b), self(s) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Blocks(static_cast<btCollisionObject*>(proxy->m_clientObject), self);
      }
    } ray(from, to, me);
    world.rayTest(from, to, ray);
    if (!ray.hasHit()) return h.normal;
    const btVector3 n = ray.m_hitNormalWorld.normalized();
    return n.y() > 0 ? FromBt(n) : h.normal;
  }

  // Records the hit and returns whether it is ground the capsule can stand on.
  bool Classify(Attempt& at, const Hit& h) const {
    at.hits.push_back(h);
    Vector3 n = h.normal;
    // An edge is ground only within a step's height of where the feet started; higher up it
    // is a wall the capsule must not perch on.
    if (n.y > 0.01f && n.y < cosSlope && h.point.y - footStart <= std::max(cc.stepOffset, 0.0f) + 1e-3f)
      n = SurfaceNormal(h, at.pos);
    if (n.y >= cosSlope) {
      at.flags |= CollisionFlags::Below;
      return true;
    }
    at.flags |= h.normal.y < -0.01f ? CollisionFlags::Above : CollisionFlags::Sides;
    return false;
  }

  // Slides along what it hits; `flatten` keeps a walk from climbing walls.
  void Slide(Attempt& at, Vector3 move, bool flatten) const {
    const Vector3 original = move;
    for (int i = 0; i < kSlides; ++i) {
      const float len = move.magnitude();
      if (len < 1e-5f) break;
      const Vector3 dir = move / len;
      Hit h;
      const float moved = Sweep(at.pos, dir, len, 0.0f, h);
      at.pos += dir * moved;
      if (!h.object) break;
      Classify(at, h);
      Vector3 n = h.normal;
      if (flatten && n.y < cosSlope) {
        n.y = 0;
        if (n.sqrMagnitude() < 1e-8f) break;
        n = n.normalized();
      }
      const Vector3 rest = dir * (len - moved);
      move = rest - n * Vector3::Dot(rest, n);
      if (Vector3::Dot(move, original) <= 0) break;  // never bounce back
    }
  }

  // Up by the upward part of the move plus `step`; returns how much of the step was climbed.
  float UpPass(Attempt& at, float step) const {
    if (upMove + step <= 0) return 0;
    Hit h;
    const float moved = Sweep(at.pos, Vector3::up(), upMove + step, 0.0f, h);
    at.pos += Vector3::up() * moved;
    // A low ceiling only cuts the step short; it is a hit when the move itself went up.
    if (h.object && upMove > 0 && moved < upMove + step) Classify(at, h);
    return std::max(0.0f, moved - upMove);
  }

  // Down by the downward part of the move and the step climbed, feeling for the ground.
  void DownPass(Attempt& at, float down) const {
    Hit h;
    const float moved = Sweep(at.pos, Vector3::down(), down, kGroundProbe, h);
    at.pos += Vector3::down() * moved;
    if (!h.object || Classify(at, h)) return;
    at.landedSteep = true;
    // Falling onto a steep face: slide down along it for what is left.
    if (down - moved > 1e-5f) Slide(at, Vector3::down() * (down - moved), false);
  }

  Attempt Run(Vector3 from, bool allowStep) const {
    Attempt at;
    at.pos = from;
    const bool mayStep = allowStep && walking && upMove <= 0 && cc.isGrounded();
    const float stepDone = UpPass(at, mayStep ? std::max(cc.stepOffset, 0.0f) : 0.0f);
    at.stepped = stepDone > 0;
    if (walking) Slide(at, horizontal, true);
    DownPass(at, stepDone + downMove);
    return at;
  }
};

// One report per collider hit, after the move, so handlers see the capsule where it ended.
void ReportHits(CharacterController& cc, const std::vector<Hit>& hits) {
  std::vector<std::pair<Ref<Collider>, Hit>> reports;
  for (const Hit& h : hits) {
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
}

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
  CapsuleMove move(*world_, self->object.get(), cc, displacement);
  const WorldCapsule cap = ControllerInWorld(cc);
  const Vector3 start = (cap.a + cap.b) * 0.5f;
  const Vector3 pos = move.Recover(start);
  move.footStart = pos.y - 0.5f * (cap.b - cap.a).magnitude() - cap.radius;

  Attempt result = move.Run(pos, true);
  // A step that lands on ground too steep to stand on is taken back.
  if (result.stepped && result.landedSteep) result = move.Run(pos, false);

  move.Place(result.pos);
  Transform* t = cc.transform();
  t->setPosition(t->position() + (result.pos - start));
  world_->updateSingleAabb(self->object.get());
  self->version = t->version();

  cc.collisionFlags_ = result.flags;
  const float dt = Time::inFixedStep ? Time::fixedDeltaTime : Time::deltaTime;
  cc.velocity_ = dt > 0 ? (result.pos - start) / dt : Vector3::zero();
  ReportHits(cc, result.hits);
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
