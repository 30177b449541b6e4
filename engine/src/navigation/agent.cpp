#include <cmath>
#include <sstream>
#include <string>

#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "navigation/navmesh_build.h"

namespace engine {
namespace {

constexpr float kReached = 0.01f;       // sideways distance at which a corner counts as reached
constexpr float kArriveSlack = 1e-3f;   // float noise allowed on top of stoppingDistance
constexpr float kMovedByOthers = 1e-3f; // the object moved this far since we wrote it: re-plan
constexpr float kTinyStep = 1e-6f;

float Flat(Vector3 a, Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

std::string Describe(Vector3 v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

}  // namespace

void NavMeshAgent::Reflect(Reflector& r) {
  Behaviour::Reflect(r);
  r.field("speed", speed);
  r.field("angularSpeed", angularSpeed);
  r.field("acceleration", acceleration);
  r.field("stoppingDistance", stoppingDistance);
  r.field("autoBraking", autoBraking);
  r.field("radius", radius);
  r.field("height", height);
  r.field("baseOffset", baseOffset);
  r.field("updatePosition", updatePosition);
  r.field("updateRotation", updateRotation);
  r.field("areaMask", areaMask);
}

void NavMeshAgent::OnAttached() { Runtime::Get().GetSystem<NavigationSystem>().Add(this); }

void NavMeshAgent::OnRemoved() {
  if (auto* system = Runtime::Get().FindSystem<NavigationSystem>()) system->Remove(this);
}

void NavMeshAgent::OnDisable() { Halt(); }

Vector3 NavMeshAgent::FeetFromObject() const {
  return transform()->position() - Vector3{0, baseOffset, 0};
}

Vector3 NavMeshAgent::Feet() const {
  return updatePosition || !feetValid_ ? FeetFromObject() : feet_;
}

void NavMeshAgent::PlaceAt(Vector3 feet) {
  feet_ = feet;
  feetValid_ = true;
  onSurface_ = true;
  if (!updatePosition) return;
  transform()->setPosition(feet + Vector3{0, baseOffset, 0});
  written_ = transform()->position();
  writtenValid_ = true;
}

bool NavMeshAgent::Plan(Vector3 from) {
  NavMeshPath fresh;
  if (!NavMesh::CalculatePath(from, target_, areaMask, fresh)) return false;
  path_ = std::move(fresh);
  nextCorner_ = path_.corners.size() > 1 ? 1 : 0;
  meshVersion_ = NavMesh::Version();
  replan_ = false;
  return true;
}

void NavMeshAgent::WarnOnce(const std::string& why) {
  if (warned_) return;
  warned_ = true;
  Log::Warning("NavMeshAgent on \"" + gameObject()->path() + "\": " + why);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  if (!isActiveAndEnabled()) {
    WarnOnce("SetDestination refused: the agent is disabled or its object inactive; enable it first");
    return false;
  }
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
    WarnOnce("SetDestination refused a target that is not a finite point: " + Describe(target));
    return false;
  }
  if (!NavMesh::HasMesh()) {
    WarnOnce("SetDestination failed: there is no navigation mesh (the scene has no static floor "
             "colliders, its settings.navigation is false, or it has not loaded yet: call from Start)");
    return false;
  }
  const float before = remainingDistance();
  const bool alreadyPending = pathPending();
  const Vector3 from = Feet();
  const Vector3 previousTarget = target_;
  target_ = target;
  if (!Plan(from)) {
    target_ = previousTarget;
    WarnOnce("SetDestination failed: the agent at " + Describe(from + Vector3{0, baseOffset, 0}) +
             " is not on the navigation mesh; place it on a walkable floor or Warp it there");
    return false;
  }
  warned_ = false;
  if (!alreadyPending) reportedBefore_ = before;
  pendingFrame_ = Time::frameCount;
  return true;
}

Vector3 NavMeshAgent::destination() const {
  return path_.corners.empty() ? Feet() : path_.corners.back();
}

bool NavMeshAgent::pathPending() const { return pendingFrame_ == Time::frameCount; }

float NavMeshAgent::LiveRemaining() const {
  if (path_.corners.empty()) return Mathf::Infinity;
  float length = 0;
  Vector3 prev = Feet();
  for (size_t i = nextCorner_; i < path_.corners.size(); ++i) {
    length += Vector3::Distance(prev, path_.corners[i]);
    prev = path_.corners[i];
  }
  return length;
}

float NavMeshAgent::remainingDistance() const {
  return pathPending() ? reportedBefore_ : LiveRemaining();
}

Vector3 NavMeshAgent::steeringTarget() const {
  return path_.corners.empty() ? Feet() : path_.corners[nextCorner_];
}

void NavMeshAgent::ResetPath() {
  path_ = NavMeshPath{};
  nextCorner_ = 0;
  pendingFrame_ = -1;
  replan_ = false;
  Halt();
}

void NavMeshAgent::setIsStopped(bool stopped) {
  stopped_ = stopped;
  if (stopped) Halt();
}

void NavMeshAgent::Halt() {
  velocity_ = Vector3::zero();
  speedNow_ = 0;
}

bool NavMeshAgent::Warp(Vector3 position) {
  NavMeshHit hit;
  if (!NavMesh::SamplePosition(position - Vector3{0, baseOffset, 0}, hit, NavMesh::SnapHorizontal(),
                               areaMask))
    return false;
  Halt();
  PlaceAt(hit.position);
  if (hasPath() && !Plan(hit.position)) ResetPath();
  return true;
}

bool NavMeshAgent::isOnNavMesh() const {
  // On the mesh = a path could start here; the same snapping SetDestination uses.
  NavMeshPath probe;
  const Vector3 feet = Feet();
  return NavMesh::CalculatePath(feet, feet, areaMask, probe);
}

Vector3 NavMeshAgent::nextPosition() const { return Feet() + Vector3{0, baseOffset, 0}; }

void NavMeshAgent::setNextPosition(Vector3 position) {
  if (!NavMesh::HasMesh()) return;
  const Vector3 from = Feet();
  PlaceAt(NavMesh::MoveAlongSurface(from, position - Vector3{0, baseOffset, 0}, areaMask));
  if (hasPath()) replan_ = true;
}

void NavMeshAgent::Turn(Vector3 direction, float dt) {
  if (!updateRotation || Flat(direction, Vector3::zero()) < 1e-5f) return;
  const Quaternion rotation = transform()->rotation();
  const Vector3 facing = rotation * Vector3::forward();
  const float yawNow = Mathf::Atan2(facing.x, facing.z) * Mathf::Rad2Deg;
  const float yawWanted = Mathf::Atan2(direction.x, direction.z) * Mathf::Rad2Deg;
  const float maxTurn = Mathf::Max(angularSpeed, 0.0f) * dt;
  const float turn = Mathf::Clamp(Mathf::DeltaAngle(yawNow, yawWanted), -maxTurn, maxTurn);
  transform()->setRotation(Quaternion::AngleAxis(turn, Vector3::up()) * rotation);
}

// Along the surface from where the agent stands: the polygon it was left on is where the next
// move starts, unless the mesh changed or the agent is no longer on it.
Vector3 NavMeshAgent::Walk(Vector3 from, Vector3 to) {
  if (polyMesh_ != NavMesh::Version()) poly_ = 0;
  polyMesh_ = NavMesh::Version();
  return nav::MoveOnSurface(poly_, from, to, areaMask);
}

void NavMeshAgent::Tick(float dt) {
  if (!(dt > 0)) return;  // time scale 0: frozen as it is

  if (updatePosition) {
    // Someone else moved the object (a script, a teleport): walk on from where it is now.
    const Vector3 now = transform()->position();
    if (!writtenValid_ || Vector3::Distance(now, written_) > kMovedByOthers) {
      onSurface_ = false;
      if (hasPath()) replan_ = true;
    }
    written_ = now;
    writtenValid_ = true;
    feet_ = now - Vector3{0, baseOffset, 0};
    feetValid_ = true;
  } else if (!feetValid_) {
    feet_ = FeetFromObject();
    feetValid_ = true;
    onSurface_ = false;
  }

  if (path_.corners.empty() || stopped_ || !NavMesh::HasMesh()) {
    Halt();
    return;
  }
  // A path made on another mesh (a new scene) or from another spot is worked out again; if
  // that fails the agent waits where it is rather than walk the old corners.
  if ((replan_ || meshVersion_ != NavMesh::Version()) && !Plan(feet_)) {
    Halt();
    return;
  }

  if (!onSurface_) {
    // Put down on the mesh first, so stepping onto it from where content placed the object
    // does not count as walking.
    feet_ = Walk(feet_, feet_);
    onSurface_ = true;
  }

  const float stopAt = Mathf::Max(stoppingDistance, 0.0f);
  const float remaining = LiveRemaining();
  if (remaining <= stopAt + kArriveSlack) {
    Halt();
    return;
  }
  const float toStop = remaining - stopAt;
  const float accel = Mathf::Max(acceleration, 0.0f);
  float wanted = Mathf::Max(speed, 0.0f);
  if (autoBraking) wanted = Mathf::Min(wanted, Mathf::Sqrt(2.0f * accel * toStop));
  speedNow_ = speedNow_ < wanted ? Mathf::Min(wanted, speedNow_ + accel * dt) : wanted;

  // Walk the legs of the path one by one, each along the surface, so corners are never cut.
  const Vector3 start = feet_;
  Vector3 pos = feet_;
  float left = Mathf::Min(speedNow_ * dt, toStop);
  const auto& corners = path_.corners;
  while (left > kTinyStep && nextCorner_ < corners.size()) {
    const Vector3 corner = corners[nextCorner_];
    const float legLength = Vector3::Distance(pos, corner);
    const bool wholeLeg = legLength <= left;
    const Vector3 aim = wholeLeg ? corner : pos + (corner - pos) * (left / legLength);
    const Vector3 moved = Walk(pos, aim);
    left -= wholeLeg ? legLength : left;
    pos = moved;
    if (Flat(moved, aim) > kReached) {
      replan_ = true;  // blocked: the mesh under the path changed; find a new way next frame
      break;
    }
    if (!wholeLeg || nextCorner_ + 1 >= corners.size()) break;
    ++nextCorner_;
  }
  PlaceAt(pos);

  if (LiveRemaining() <= stopAt + kArriveSlack) {
    Halt();
  } else {
    velocity_ = (pos - start) * (1.0f / dt);
  }
  Turn(pos - start, dt);
}

}  // namespace engine
