#pragma once
// The scene's navigation mesh: built from world-space triangles when a scene loads, then asked
// for the nearest walkable point, paths as corner lists, and short moves along the surface.
// One mesh per runtime; building replaces it. Single-threaded, like the rest of the frame.
// Mesh heights follow the voxels, so the surface may sit up to one cellHeight above the floor.
// Both windings count as walkable, so a one-sided ceiling also gets walkable ground on its top.
//
// NavMeshAgent walks its object along paths on that mesh in phase 8 of the frame; the
// NavigationSystem below moves every agent and builds the mesh when a scene loads.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/runtime.h"

namespace engine {

class LoadContext;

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
  // Built meshes are kept by the hash of their triangles and settings: in memory, so a scene
  // reload costs no bake, and in `folder` on disk (none by default), so a new run costs none
  // either. Drops the kept meshes (in memory, and on disk too when asked).
  static void SetCacheFolder(const std::string& folder);
  static void ForgetCachedMeshes(bool onDiskToo);
  // How many meshes were baked (not taken from the cache) in this process.
  static int BakedCount();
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

  // Changes whenever the mesh is built or cleared; agents re-plan paths made on an older mesh.
  static uint64_t Version();
};

// Moves its object along a path on the scene's mesh, once a frame in phase 8, on scaled time
// (time scale 0 freezes it). Path points (destination, corners, steeringTarget) lie on the
// mesh; nextPosition and Warp use the object's own position, `baseOffset` above the mesh.
//
// remainingDistance() around SetDestination: the path is worked out at once and walked from
// this frame's phase 8 on, but for the rest of the frame in which it was set pathPending() is
// true and remainingDistance() reads what it read just before the call (infinity when there
// was no path). From the next frame on, in every phase, it is the new path's length. So an
// arrival test in Update ("remaining <= 0.5") made in the frame after the call is never
// fooled by the 0 left over from the previous arrival.
//
// A disabled agent, or one on an inactive object, does not move and refuses SetDestination;
// it keeps its path and walks on when switched back on. The scene's mesh is built after the
// scene's objects have woken, so ask for paths from Start on, not in Awake or OnEnable. An
// agent moved by anyone else (a script, Warp, a new mesh) works its path out again from there.
class NavMeshAgent : public Behaviour {
 public:
  // Fields (scene keys). Units are world units, seconds and degrees.
  float speed = 3.5f;              // top walking speed, units/s; >= 0
  float angularSpeed = 120.0f;     // turning rate toward the direction of travel, deg/s
  float acceleration = 8.0f;       // units/s^2 to get up to speed (and to brake, see autoBraking); 0 never starts
  float stoppingDistance = 0.0f;   // stops when the path left is this short, units
  bool autoBraking = true;         // slow down so as to stop at the end instead of halting dead
  float radius = 0.5f;             // body size, units; the mesh keeps the scene's agentRadius
  float height = 2.0f;             // body height, units; the mesh uses the scene's agentHeight
  float baseOffset = 0.0f;         // the object's pivot sits this far above the mesh, units
  bool updatePosition = true;      // write the walked position to the object
  bool updateRotation = true;      // turn the object (yaw only) toward where it walks
  int areaMask = -1;               // mesh areas it may walk (NavMesh::AllAreas = -1)

  void Reflect(Reflector& r) override;
  void OnAttached() override;
  void OnRemoved() override;
  void OnDisable() override;

  // Works out the path to `target` at once, from where the agent stands. A target that cannot
  // be reached gives the best partial path (still true). False, and nothing changes, when
  // there is no mesh, the agent is not on it, or the agent is disabled or inactive.
  bool SetDestination(Vector3 target);
  // The end of the current path: the target on the mesh, or the nearest point reachable. The
  // agent's own position when it has no path.
  Vector3 destination() const;
  // Length of the path left, from the agent's position through the corners not yet reached;
  // infinity without a path. See the top of this class for the frame SetDestination is called in.
  float remainingDistance() const;
  // True for the rest of the frame in which SetDestination succeeded.
  bool pathPending() const;
  bool hasPath() const { return !path_.corners.empty(); }
  NavMeshPathStatus pathStatus() const { return path_.status; }
  // The path as it was worked out: the first corner is where the agent started.
  const NavMeshPath& path() const { return path_; }
  // The corner the agent is heading for (its position when it has no path).
  Vector3 steeringTarget() const;
  void ResetPath();

  // Halts at once (velocity zero) and keeps the path; clearing it walks on from there.
  bool isStopped() const { return stopped_; }
  void setIsStopped(bool stopped);

  // Units/s, as walked during the last frame; zero when standing, stopped or arrived.
  Vector3 velocity() const { return velocity_; }
  // Moves the agent to the mesh point nearest `position` (its path, if any, is worked out
  // again from there). False, and nothing changes, when no mesh point lies within
  // NavMesh::SnapHorizontal().
  bool Warp(Vector3 position);
  // A path could start where the agent stands (the snapping SetDestination uses).
  bool isOnNavMesh() const;
  // Where the agent is on the mesh (with baseOffset); the object follows it while
  // updatePosition is set. Setting it moves the agent there along the surface.
  Vector3 nextPosition() const;
  void setNextPosition(Vector3 position);

  // Phase 8, called by NavigationSystem with the scaled frame time.
  void Tick(float dt);

 private:
  Vector3 FeetFromObject() const;
  Vector3 Feet() const;  // the agent's position on the mesh
  void PlaceAt(Vector3 feet);
  bool Plan(Vector3 from);
  float LiveRemaining() const;
  void Halt();
  void Turn(Vector3 direction, float dt);
  Vector3 Walk(Vector3 from, Vector3 to);
  void WarnOnce(const std::string& why);

  NavMeshPath path_;
  size_t nextCorner_ = 0;
  Vector3 target_;        // what SetDestination was asked for; re-plans head for it again
  Vector3 feet_;          // simulated position on the mesh
  bool feetValid_ = false;
  bool onSurface_ = false;  // feet_ is a point the mesh gave back, not one content placed
  Vector3 written_;       // the object position we last wrote
  bool writtenValid_ = false;
  uint64_t meshVersion_ = 0;
  uint64_t poly_ = 0;         // the mesh polygon feet_ was left on, on mesh polyMesh_
  uint64_t polyMesh_ = 0;
  bool replan_ = false;
  bool stopped_ = false;
  float speedNow_ = 0;
  Vector3 velocity_;
  int pendingFrame_ = -1;
  float reportedBefore_ = 0;
  bool warned_ = false;
};

// Moves every agent in phase 8 (frame order 10) and builds the scene's mesh from its static
// colliders when a scene loads; a scene load always replaces the mesh (or clears it). The
// scene's settings member "navigation" configures it:
//   absent or true: default NavMeshBuildSettings; false: no mesh;
//   {"agentRadius": 0.5, "agentHeight": 2, "agentClimb": 0.4, "agentSlope": 45,
//    "cellSize": 0, "cellHeight": 0}: any subset, the rest default.
// The scene loader reads the member as it reads the rest of the scene: an unknown member or a
// value of the wrong form fails the load naming file and JSON path. Values that are well formed
// but cannot build a mesh (a slope of 95) log an error and build with the defaults. A mesh that cannot be
// built is an error when the scene has agents or asks for navigation; otherwise (a menu, a
// physics test) it is only noted, as is a scene without static colliders.
class NavigationSystem : public System {
 public:
  ~NavigationSystem() override;
  int frameOrder() const override { return 10; }
  void OnSceneLoaded(const nlohmann::json& sceneSettings) override;
  void FrameUpdate(float dt) override;

  // Builds (or clears) the mesh from `sceneSettings` and the given triangles; what
  // OnSceneLoaded does with the static colliders' triangles. `scene` names the scene in log
  // lines; `agentsPresent` makes a failed build an error. Returns whether a mesh was built.
  static bool BuildForScene(const nlohmann::json& sceneSettings, const std::vector<Vector3>& vertices,
                            const std::vector<int>& indices, const std::string& scene,
                            bool agentsPresent);
  // Reads the "navigation" member of a scene's settings (`ctx` stands at "settings"); false
  // when it says there is no mesh. A malformed member fails through `ctx`.
  static bool ReadSettings(const nlohmann::json& sceneSettings, LoadContext& ctx, NavMeshBuildSettings& out);
  // The same for settings that were not loaded with a scene: a malformed member is logged
  // naming the scene, and the defaults are used.
  static bool ReadSettings(const nlohmann::json& sceneSettings, const std::string& scene,
                           NavMeshBuildSettings& out);

  void Add(NavMeshAgent* agent);
  void Remove(NavMeshAgent* agent);
  size_t agentCount() const;

 private:
  std::vector<NavMeshAgent*> agents_;  // creation order; null where one was removed
};

}  // namespace engine
