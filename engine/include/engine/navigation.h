#pragma once
// The scene's navigation mesh: built from world-space triangles when a scene loads, then asked
// for the nearest walkable point, paths as corner lists, and short moves along the surface.
// One mesh per runtime; building replaces it. Single-threaded, like the rest of the frame.
// Mesh heights follow the voxels, so the surface may sit up to one cellHeight above the floor.
// Both windings count as walkable, so a one-sided ceiling also gets walkable ground on its top.
#include <vector>

#include "engine/math.h"

namespace engine {

// How the mesh is carved for the one agent size the scene uses. Units are world units and
// degrees; the cell sizes trade build time against how closely the mesh follows the walls.
struct NavMeshBuildSettings {
  float agentRadius = 0.5f;  // walls are kept this far away; > 0
  float agentHeight = 2.0f;  // clearance needed under ceilings and tables; > 0
  float agentClimb = 0.4f;   // highest step walked up; >= 0
  float agentSlope = 45.0f;  // steepest walkable incline, degrees in [0, 90)
  float cellSize = 0;        // horizontal voxel size; 0 = agentRadius / 3
  float cellHeight = 0;      // vertical voxel size; 0 = cellSize / 2
};

struct NavMeshHit {
  Vector3 position;     // the point on the mesh; the query point when nothing was found
  float distance = 0;   // from the query point to `position`; infinity when nothing was found
  bool hit = false;
};

enum class NavMeshPathStatus {
  PathComplete,  // the last corner is the (snapped) target
  PathPartial,   // target unreachable: the corners lead to the nearest reachable point
  PathInvalid,   // no path at all (no mesh, start off the mesh, no area allowed)
};

class NavMeshPath {
 public:
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
  void ClearCorners() { corners.clear(); }
};

// Triangle soup for Build. Either winding is fine: walkability comes from the slope alone.
struct NavMeshGeometry {
  std::vector<Vector3> vertices;
  std::vector<int> indices;  // three per triangle, into `vertices`

  void AddTriangle(Vector3 a, Vector3 b, Vector3 c);
  // A solid box (12 triangles), `size` is the full extent before rotation.
  void AddBox(Vector3 center, Vector3 size, Quaternion rotation = Quaternion::identity());
  void Clear() {
    vertices.clear();
    indices.clear();
  }
};

class NavMesh {
 public:
  // Area masks: every built polygon is in area 0 ("walkable"), i.e. mask bit 1 << 0.
  static constexpr int AllAreas = -1;
  static constexpr int WalkableArea = 0;

  // Builds (replaces) the scene's mesh from world-space triangles: floors and obstacles together.
  // Returns false, logs an error and leaves no mesh when the input is malformed or nothing
  // walkable came out, so agents never walk the previous scene's floor.
  static bool Build(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                    const NavMeshBuildSettings& settings);
  static bool Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings) {
    return Build(geometry.vertices, geometry.indices, settings);
  }
  static void Clear();
  static bool HasMesh();
  // The settings of the current mesh (defaults filled in); meaningful while HasMesh().
  static NavMeshBuildSettings BuiltSettings();
  static int PolygonCount();

  // Nearest mesh point within a true distance of maxDistance (not just the enclosing box).
  static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance,
                             int areaMask);

  // Both ends are snapped to the mesh (within SnapHorizontal() sideways and the agent height
  // up or down). First corner = snapped start, last = snapped target, or, when the target cannot
  // be reached or is far off the mesh, the nearest reachable point (PathPartial, still true).
  // No mesh or no mesh under the start: false, PathInvalid, no corners.
  static bool CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path);

  // Walks from `from` toward `to` along the surface, sliding along walls, and returns where it
  // stopped (on the mesh, at the surface height). `from` itself when it is not on the mesh.
  // Meant for one frame's step: a long move may stop short of where a path would get.
  static Vector3 MoveAlongSurface(Vector3 from, Vector3 to, int areaMask = AllAreas);

  // Length of from -> corners[0] -> ... -> corners.back(); 0 for no corners.
  static float PathLength(Vector3 from, const std::vector<Vector3>& corners);

  // How far sideways CalculatePath and MoveAlongSurface look for the mesh under a point.
  static float SnapHorizontal();
};

}  // namespace engine
