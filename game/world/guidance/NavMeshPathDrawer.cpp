/*
 * Redraws a navigation path each frame: Update moves both ends onto the mesh, computes the corners
 * between them and hands these to SetPoints, which copies them into the line renderer.
 */
#include "world/guidance/NavMeshPathDrawer.h"

#include "engine/reflect.h"
#include "engine/trace.h"

namespace {
// How far off the mesh an end may lie and still be moved onto it.
constexpr float kSnapRadius = 2.0f;

// A point with no mesh within kSnapRadius comes back unchanged, leaving CalculatePath to decide
// whether a path exists.
engine::Vector3 OnMesh(engine::Vector3 point) {
  engine::NavMeshHit hit;
  if (engine::NavMesh::SamplePosition(point, hit, kSnapRadius, engine::NavMesh::AllAreas)) return hit.position;
  return point;
}
}  // namespace

void NavMeshPathDrawer::Reflect(engine::Reflector& r) {
  r.field("player", player);              // scene object, configured
  r.field("target", target);              // scene object, default none
  r.field("lineRenderer", lineRenderer);  // line renderer, configured
}

void NavMeshPathDrawer::Start() { path = engine::NavMeshPath(); }

void NavMeshPathDrawer::Update() {
  engine::SceneObject* to = target.get();
  engine::SceneObject* from = player.get();
  // Returning here leaves the last points on the line, which is why ResetAll empties it before
  // dropping the target.
  if (!to || !from) return;
  const engine::Vector3 start = OnMesh(from->transform()->position());
  const engine::Vector3 end = OnMesh(to->transform()->position());
  path.ClearCorners();
  if (engine::NavMesh::CalculatePath(start, end, engine::NavMesh::AllAreas, path) && !path.corners.empty())
    SetPoints(path.corners);
  else
    SetPoints({});
}

void NavMeshPathDrawer::ResetAll() {
  SetPoints({});
  target = nullptr;
}

void NavMeshPathDrawer::SetPoints(const std::vector<engine::Vector3>& points) {
  engine::LineRenderer* line = lineRenderer.get();
  if (!line) return;
  const int before = line->positionCount();
  // The count is set first so that each index written below exists; an empty list just empties the
  // line.
  line->setPositionCount(static_cast<int>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) line->SetPosition(static_cast<int>(i), points[i]);
  // A path that moves but keeps, say, 3 corners is not traced, which spares an entry every frame.
  if (line->positionCount() != before)
    engine::Trace::Emit("state", {{"object", name()}, {"field", "pathPoints"}, {"value", line->positionCount()}});
}
