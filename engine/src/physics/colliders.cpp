// Collider shapes: fields, world placement, bounds and triangle surfaces.
#include <cmath>

#include "engine/log.h"
#include "engine/reflect.h"
#include "physics/shapes.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

// A sphere is a capsule whose two ends coincide, so it shares the capsule's bounds and triangle
// code. It cannot become an ellipsoid: the largest absolute scale wins, so radius 0.5 under scale
// (1, -3, 2) gives 1.5.
WorldCapsule SphereInWorld(const SphereCollider& s) {
  const Transform* t = s.transform();
  Vector3 sc = t->lossyScale();
  float r = s.radius * std::max({std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z)});
  Vector3 c = t->TransformPoint(s.center);
  return {c, c, r};
}

WorldCapsule CapsuleInWorld(const CapsuleCollider& c) {
  const Transform* t = c.transform();
  Vector3 sc = AbsV(t->lossyScale());
  // Clamped because it indexes the vectors below: 0 is x, 1 is y, 2 is z, and a direction of 5
  // counts as z.
  int axis = std::clamp(c.direction, 0, 2);
  float along = sc[axis];
  float across = axis == 0 ? std::max(sc.y, sc.z) : axis == 1 ? std::max(sc.x, sc.z) : std::max(sc.x, sc.y);
  float r = c.radius * across;
  // The height includes both round caps, so height 2 and radius 0.5 at scale 1 leave 0.5 on each
  // side of the middle. A height below the diameter gives 0, a sphere, instead of a flipped
  // segment.
  float half = std::max(0.0f, c.height * along * 0.5f - r);
  Vector3 localAxis;
  localAxis[axis] = 1.0f;
  // Only the rotation is applied, which keeps dir at unit length; the scale is already in half.
  Vector3 dir = t->rotation() * localAxis;
  Vector3 mid = t->TransformPoint(c.center);
  return {mid - dir * half, mid + dir * half, r};
}

// The capsule stands along world up however the object is turned, so height takes the y scale and
// radius the larger of x and z.
WorldCapsule ControllerInWorld(const CharacterController& c) {
  const Transform* t = c.transform();
  Vector3 sc = AbsV(t->lossyScale());
  float r = c.radius * std::max(sc.x, sc.z);
  float half = std::max(0.0f, c.height * sc.y * 0.5f - r);
  Vector3 mid = t->TransformPoint(c.center);
  return {mid - Vector3::up() * half, mid + Vector3::up() * half, r};
}

// Absolute values keep the half extents positive when a size or scale is negative.
WorldBox BoxInWorld(const BoxCollider& b) {
  const Transform* t = b.transform();
  return {t->TransformPoint(b.center), t->rotation(), Vector3::Scale(AbsV(b.size), AbsV(t->lossyScale())) * 0.5f};
}

// No points give a default Bounds. The second value is the half size: points at 0 and 4 on an axis
// give centre 2 and extent 2.
Bounds BoundsOfPoints(const std::vector<Vector3>& pts) {
  if (pts.empty()) return {};
  Vector3 lo = pts[0], hi = pts[0];
  for (const Vector3& p : pts) {
    lo = Vector3::Min(lo, p);
    hi = Vector3::Max(hi, p);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

Bounds BoundsOfCapsule(const WorldCapsule& c) {
  Vector3 lo = Vector3::Min(c.a, c.b) - Vector3::one() * c.radius;
  Vector3 hi = Vector3::Max(c.a, c.b) + Vector3::one() * c.radius;
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

namespace {

void AddTri(std::vector<int>& idx, int a, int b, int c) {
  idx.push_back(a);
  idx.push_back(b);
  idx.push_back(c);
}

// Corners of the box through the Transform, so any parent scaling or rotation is honoured.
std::vector<Vector3> BoxCorners(const BoxCollider& b) {
  std::vector<Vector3> out;
  Vector3 h = b.size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    Vector3 local = b.center + Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    out.push_back(b.transform()->TransformPoint(local));
  }
  return out;
}

// A capsule as rings of a sphere stretched along its segment: 8 around, 3 per cap.
void AppendCapsule(const WorldCapsule& c, std::vector<Vector3>& v, std::vector<int>& idx) {
  constexpr int kAround = 8, kCap = 3;
  Vector3 axis = c.b - c.a;
  float len = axis.magnitude();
  // A sphere has no segment to take a direction from, and dividing by its length would fail, so
  // world up stands in.
  Vector3 up = len > 1e-6f ? axis / len : Vector3::up();
  // The cross product with up shrinks to nothing as the axis nears vertical, so from 0.9 on the x
  // axis is used instead.
  Vector3 side = std::fabs(up.y) < 0.9f ? Vector3::Cross(up, Vector3::up()).normalized()
                                         : Vector3::Cross(up, Vector3::right()).normalized();
  Vector3 side2 = Vector3::Cross(up, side);
  int base = static_cast<int>(v.size());
  // Vertices go in as bottom pole, six rings of eight, top pole: 50 in all, and the ring lambda
  // below relies on that order.
  v.push_back(c.a - up * c.radius);  // bottom pole
  std::vector<std::pair<Vector3, float>> rings;  // centre, ring radius
  for (int i = 1; i <= kCap; ++i) {  // lower cap, from the pole up to the equator
    // Angles of -60, -30 and 0 degrees; the upper cap uses 0, 30 and 60. Both caps have an equator
    // ring, and the band between the two is the straight wall, which has no height for a sphere.
    float ang = -Mathf::PI * 0.5f + Mathf::PI * 0.5f * static_cast<float>(i) / kCap;
    rings.push_back({c.a + up * (std::sin(ang) * c.radius), std::cos(ang) * c.radius});
  }
  for (int i = 0; i < kCap; ++i) {  // upper cap, from the equator up
    float ang = Mathf::PI * 0.5f * static_cast<float>(i) / kCap;
    rings.push_back({c.b + up * (std::sin(ang) * c.radius), std::cos(ang) * c.radius});
  }
  for (auto& [centre, rr] : rings)
    for (int k = 0; k < kAround; ++k) {
      float a = 2.0f * Mathf::PI * static_cast<float>(k) / kAround;
      v.push_back(centre + side * (std::cos(a) * rr) + side2 * (std::sin(a) * rr));
    }
  v.push_back(c.b + up * c.radius);  // top pole
  int nRings = static_cast<int>(rings.size());
  int top = static_cast<int>(v.size()) - 1;
  // The modulo closes each ring, so k + 1 = 8 leads back to vertex 0.
  auto ring = [&](int r, int k) { return base + 1 + r * kAround + (k % kAround); };
  for (int k = 0; k < kAround; ++k) AddTri(idx, base, ring(0, k + 1), ring(0, k));
  for (int r = 0; r + 1 < nRings; ++r)
    for (int k = 0; k < kAround; ++k) {
      AddTri(idx, ring(r, k), ring(r, k + 1), ring(r + 1, k + 1));
      AddTri(idx, ring(r, k), ring(r + 1, k + 1), ring(r + 1, k));
    }
  for (int k = 0; k < kAround; ++k) AddTri(idx, top, ring(nRings - 1, k), ring(nRings - 1, k + 1));
}

}  // namespace

// Appends to what v and idx already hold, so many colliders can share one pair of arrays. Each
// shape's own indices start at 0 and are shifted by the vertex count found on entry.
void AppendTriangles(const Collider& c, std::vector<Vector3>& v, std::vector<int>& idx) {
  switch (c.shapeKind()) {
    case Collider::ShapeKind::Box: {
      int base = static_cast<int>(v.size());
      for (const Vector3& p : BoxCorners(static_cast<const BoxCollider&>(c))) v.push_back(p);
      // Corner i has bit 0 = +x, bit 1 = +y, bit 2 = +z.
      static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                      {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
      // Each face is split along its first and third corner: {0, 2, 6, 4} with base 8 becomes 8,
      // 10, 14 and 8, 14, 12.
      for (auto& f : faces) {
        AddTri(idx, base + f[0], base + f[1], base + f[2]);
        AddTri(idx, base + f[0], base + f[2], base + f[3]);
      }
      break;
    }
    case Collider::ShapeKind::Sphere: AppendCapsule(SphereInWorld(static_cast<const SphereCollider&>(c)), v, idx); break;
    case Collider::ShapeKind::Capsule: AppendCapsule(CapsuleInWorld(static_cast<const CapsuleCollider&>(c)), v, idx); break;
    case Collider::ShapeKind::Controller:
      AppendCapsule(ControllerInWorld(static_cast<const CharacterController&>(c)), v, idx);
      break;
    case Collider::ShapeKind::Mesh: {
      auto& m = static_cast<const MeshCollider&>(c);
      // Checked before anything is appended, so a bad mesh adds nothing and no index can point
      // outside its own vertices.
      if (!m.Validate().empty()) return;
      int base = static_cast<int>(v.size());
      for (const Vector3& p : m.vertices) v.push_back(m.transform()->TransformPoint(p));
      for (int i : m.triangles) idx.push_back(base + i);
      break;
    }
  }
}

}  // namespace physics_detail

// ---- fields and bounds ----

void Collider::Reflect(Reflector& r) { r.field("isTrigger", isTrigger); }

void BoxCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.field("center", center);
  r.field("size", size);
}

// Bounds are axis-aligned, so all eight turned corners are needed: a unit cube turned 45 degrees
// about y measures about 1.41 across in x and z.
Bounds BoxCollider::bounds() const {
  std::vector<Vector3> pts;
  WorldBox b = BoxInWorld(*this);
  for (int i = 0; i < 8; ++i) {
    Vector3 h = b.halfExtents;
    pts.push_back(b.center + b.rotation * Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
  }
  return BoundsOfPoints(pts);
}

void SphereCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.field("center", center);
  r.field("radius", radius);
}

Bounds SphereCollider::bounds() const { return BoundsOfCapsule(SphereInWorld(*this)); }

void CapsuleCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.field("center", center);
  r.field("radius", radius);
  r.field("height", height);
  r.field("direction", direction);
}

Bounds CapsuleCollider::bounds() const { return BoundsOfCapsule(CapsuleInWorld(*this)); }

void MeshCollider::Reflect(Reflector& r) {
  Collider::Reflect(r);
  r.field("vertices", vertices);
  r.field("triangles", triangles);
}

void MeshCollider::SetMesh(std::vector<Vector3> v, std::vector<int> t) {
  vertices = std::move(v);
  triangles = std::move(t);
  // The new arrays and version are in place before ShapeChanged is called; writing the fields
  // directly skips both steps.
  ++meshVersion_;
  ShapeChanged();
}

// Returns the first problem found, or an empty string when there is none. A mesh without triangles
// passes.
std::string MeshCollider::Validate() const {
  if (triangles.size() % 3 != 0)
    return "triangle index count " + std::to_string(triangles.size()) + " is not a multiple of 3";
  for (size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size())
      return "triangle index " + std::to_string(triangles[i]) + " at " + std::to_string(i) +
             " is out of range (" + std::to_string(vertices.size()) + " vertices)";
  for (const Vector3& p : vertices)
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return "a vertex is not finite";
  return {};
}

// Takes in every vertex, even one no triangle uses, and does not validate the mesh first.
Bounds MeshCollider::bounds() const {
  std::vector<Vector3> pts;
  for (const Vector3& p : vertices) pts.push_back(transform()->TransformPoint(p));
  return BoundsOfPoints(pts);
}

void CharacterController::Reflect(Reflector& r) {
  // Always solid: no isTrigger here.
  r.field("height", height);
  r.field("radius", radius);
  r.field("center", center);
  r.field("slopeLimit", slopeLimit);
  r.field("stepOffset", stepOffset);
  r.field("skinWidth", skinWidth);
}

Bounds CharacterController::bounds() const { return BoundsOfCapsule(ControllerInWorld(*this)); }

void Rigidbody::Reflect(Reflector& r) {
  r.field("mass", mass);
  r.field("drag", drag);
  r.field("angularDrag", angularDrag);
  r.field("useGravity", useGravity);
  r.field("isKinematic", isKinematic);
}

// The body may sit on a parent, so colliders on child objects can belong to it.
Rigidbody* Collider::attachedRigidbody() const {
  if (!gameObject()) return nullptr;
  return gameObject()->GetComponentInParent<Rigidbody>();
}

bool Collider::isActiveAndEnabled() const {
  return enabled_ && gameObject() && gameObject()->activeInHierarchy() && alive();
}

// ---- static geometry for the navigation mesh ----

void Physics::CollectStaticGeometry(std::vector<Vector3>& vertices, std::vector<int>& indices) {
  for (SceneObject* o : AllSceneObjects()) {
    if (!o->activeInHierarchy()) continue;
    // Moving things must not be baked into the mesh, and that covers kinematic bodies too. A
    // CharacterController is itself a collider, so without this test a character would become an
    // obstacle where it stands.
    if (o->GetComponentInParent<Rigidbody>() || o->GetComponentInParent<CharacterController>()) continue;
    for (Collider* c : o->GetComponents<Collider>()) {
      // Triggers are not solid, so they must not shape the walkable surface.
      if (!c->enabled() || c->isTrigger) continue;
      // The arrays are not cleared here, so callers start with empty ones. If every mesh is
      // refused, indices stays empty and BuildForScene reports no static colliders.
      physics_detail::AppendTriangles(*c, vertices, indices);
    }
  }
}

}  // namespace engine
