/*
 * Holds the one navigation mesh of the process and answers walking queries on it: nearest point,
 * path, and a step along the surface. BuildMesh drops the current mesh, takes the tile bytes from
 * the cache or from BuildTile, wraps them in a Detour mesh and query, and puts both into the
 * shared State only once every step has succeeded. The queries read that State and first tie their
 * input points to polygons, because Detour works from polygon refs. State and the filter kept by
 * FilterFor have no lock, so calls from several threads must not overlap.
 */
#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/log.h"
#include "engine/navigation.h"
#include "navigation/navmesh_build.h"
#include "navigation/navmesh_cache.h"

namespace engine {
namespace {

constexpr int kQueryNodes = 4096;     // A* node pool: enough for a house at any cell size we allow
// Longest run of polygons findPath may return. For a longer route Detour gives the first part,
// whose last polygon is not the goal's, so CalculatePath reports it as partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxMoveVisited = 32;

struct MeshDeleter {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};

// Mesh and query are set together by BuildMesh and reset together by Clear, so HasMesh needs to
// test only the query.
struct State {
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  // Clear leaves these alone, so after it they are still those of the last successful build.
  NavMeshBuildSettings settings;
  int polygonCount = 0;
  // Goes up in Clear and again on success: a rebuild moves it by 2, a failed one by 1.
  uint64_t version = 0;
  int baked = 0;  // meshes Recast built in this process (the rest came from the cache)
  // Bounds from the tile header, which FindNearest clamps its box to. They mean something only
  // while there is a mesh.
  float bmin[3] = {};
  float bmax[3] = {};
};

// Never destroyed: the runtime's systems (NavigationSystem clears the mesh) may outlive any
// function-local static at exit.
State& state() {
  static State* s = new State();
  return *s;
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Detour's polygon flags are 16 bits wide, so higher mask bits are dropped: -1 becomes 0xffff and
// accepts every flagged polygon, while 0 accepts none.
dtQueryFilter MakeFilter(int areaMask) {
  dtQueryFilter f;
  f.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu));
  f.setExcludeFlags(0);
  return f;
}

// The filter of the last area mask asked for: every agent's every step asks for one, and a
// filter is a table of area costs to fill.
const dtQueryFilter& FilterFor(int areaMask) {
  static int mask = 0;
  // Built for 0 to agree with the starting mask, so a first call with 0 is already right. The
  // reference returned below changes content at the next call with another mask.
  static dtQueryFilter filter = MakeFilter(0);
  if (areaMask != mask) {
    filter = MakeFilter(areaMask);
    mask = areaMask;
  }
  return filter;
}

// Detour's own nearest-polygon search prefers whatever lies straight below the point; we want
// the point that is truly closest, so look at every polygon in the box.
class NearestPoint : public dtPolyQuery {
 public:
  NearestPoint(const dtNavMeshQuery& q, const float* center) : q_(&q) { dtVcopy(center_, center); }

  // Detour may hand over the polygons in several batches, so the best one so far lives in the
  // members between calls.
  void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
    for (int i = 0; i < count; ++i) {
      float p[3];
      if (dtStatusFailed(q_->closestPointOnPoly(refs[i], center_, p, nullptr))) continue;
      float d = dtVdistSqr(center_, p);
      // The first polygon measured wins whatever its distance; on a tie the earlier one stays.
      if (ref == 0 || d < distSq) {
        ref = refs[i];
        distSq = d;
        dtVcopy(point, p);
      }
    }
  }

  // 0 means nothing was found, and then distSq and point say nothing.
  dtPolyRef ref = 0;
  float distSq = 0;
  float point[3] = {};

 private:
  const dtNavMeshQuery* q_;
  float center_[3];
};

NearestPoint FindNearest(const float* center, const float* halfExtents, const dtQueryFilter& f) {
  NearestPoint n(*state().query, center);
  // Keep the box within the tile: Detour turns the box into tile coordinates with int casts,
  // which a huge radius would overflow.
  constexpr float kMargin = 0.5f;
  float boxCenter[3], boxExt[3];
  for (int i = 0; i < 3; ++i) {
    // On an axis where the mesh runs from 0 to 10, a centre of 4 with an extent of 1000 gives lo =
    // -0.5 and hi = 10.5, so the box has centre 5 and half size 5.5.
    float lo = std::max(center[i] - halfExtents[i], state().bmin[i] - kMargin);
    float hi = std::min(center[i] + halfExtents[i], state().bmax[i] + kMargin);
    // No overlap with the mesh on one axis is enough to find nothing. The negated test catches a
    // NaN as well.
    if (!(lo <= hi)) return n;
    boxCenter[i] = (lo + hi) * 0.5f;
    boxExt[i] = (hi - lo) * 0.5f;
  }
  // The box only picks the candidates. Distances are still measured from the caller's `center`,
  // which may lie outside the clamped box.
  state().query->queryPolygons(boxCenter, boxExt, &f, &n);
  return n;
}

// Looks SnapHorizontal() to each side but only one agent height up and down, which limits how far
// a point can jump to another storey. Needs a mesh.
NearestPoint Snap(const float* p, const dtQueryFilter& f) {
  const float h = NavMesh::SnapHorizontal();
  const float ext[3] = {h, state().settings.agentHeight, h};
  return FindNearest(p, ext, f);
}

Vector3 ToVector(const float* p) { return {p[0], p[1], p[2]}; }

// The polygon an agent stood on after its last move, when `p` still lies on it: no search needed,
// and no other polygon can be nearer than one a point lies on. Else an empty result.
NearestPoint StandingOn(dtPolyRef ref, const float* p, const dtQueryFilter& f) {
  constexpr float kOnSurface = 1e-3f;
  NearestPoint n(*state().query, p);
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  // A ref from an earlier mesh either fails this lookup or names some polygon of the present one;
  // then the position tests below decide.
  if (ref == 0 || dtStatusFailed(state().mesh->getTileAndPolyByRef(ref, &tile, &poly)) ||
      (poly->flags & f.getIncludeFlags()) == 0 || (poly->flags & f.getExcludeFlags()) != 0)
    return n;  // the filter's own test
  float q[3];
  bool over = false;
  // `over` looks at the polygon from above only, so the height is compared too: a point on an
  // upper floor is also over the polygons below it.
  if (dtStatusFailed(state().query->closestPointOnPoly(ref, p, q, &over)) || !over ||
      std::fabs(q[1] - p[1]) > kOnSurface)
    return n;
  n.ref = ref;
  n.distSq = dtVdistSqr(p, q);
  dtVcopy(n.point, q);
  return n;
}

}  // namespace

// Each triangle brings its own three vertices and shares none. Either winding will do, since
// BuildTile turns triangles face up.
void NavMeshGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c) {
  int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

void NavMeshGeometry::AddBox(Vector3 center, Vector3 size, Quaternion rotation) {
  const int base = static_cast<int>(vertices.size());
  const Vector3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    // For example i = 5 has bits 1 and 4 set, which gives +x, -y, +z.
    Vector3 corner{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    vertices.push_back(center + rotation * corner);
  }
  // Corner bits: 1 = +x, 2 = +y, 4 = +z. Two triangles per face.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& q : kFaces) {
    indices.insert(indices.end(), {base + q[0], base + q[1], base + q[2]});
    indices.insert(indices.end(), {base + q[0], base + q[2], base + q[3]});
  }
}

bool nav::BuildMesh(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                    const NavMeshBuildSettings& settings, std::string& error) {
  // Cleared before anything can fail, so each failure below leaves no mesh rather than the old
  // one.
  NavMesh::Clear();
  NavMeshBuildSettings s = settings;
  error = nav::ResolveSettings(s);
  if (!error.empty()) return false;
  // Taken after the defaults are filled in, so a cellSize of 0 and the same default spelled out
  // share one cached tile.
  const uint64_t key = nav::GeometryKey(vertices, indices, s);
  nav::TileData tile;
  if (auto cached = nav::FindCachedTile(key)) {
    tile.size = static_cast<int>(cached->data.size());
    // The mesh will free this buffer through Detour's allocator, so the cached bytes are copied
    // into memory from dtAlloc. If that fails, data stays null and the tile is built instead.
    tile.data = static_cast<unsigned char*>(dtAlloc(cached->data.size(), DT_ALLOC_PERM));
    if (tile.data) std::memcpy(tile.data, cached->data.data(), cached->data.size());
    tile.polygonCount = cached->polygonCount;
  }
  if (!tile.data) {
    tile = nav::BuildTile(vertices, indices, s, error);
    if (!tile.data) return false;
    ++state().baked;
    // Has to come before init: Detour works in this buffer and writes its polygon links into it,
    // so later the bytes would no longer be as built.
    nav::StoreCachedTile(key, tile.data, tile.size, tile.polygonCount);
  }

  std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
  if (!mesh) {
    dtFree(tile.data);
    error = "out of memory";
    return false;
  }
  // The flag hands the buffer to the mesh, which frees it from then on. When init fails the buffer
  // is still ours to free.
  if (dtStatusFailed(mesh->init(tile.data, tile.size, DT_TILE_FREE_DATA))) {
    dtFree(tile.data);
    error = "the built tile was rejected; raise cellSize";
    return false;
  }
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
    error = "out of memory for queries";
    return false;
  }

  State& st = state();
  // The cast picks the const getTile, the public one. A mesh made from a single tile has it at
  // index 0.
  const dtMeshTile* t = static_cast<const dtNavMesh*>(mesh.get())->getTile(0);
  dtVcopy(st.bmin, t->header->bmin);
  dtVcopy(st.bmax, t->header->bmax);
  // Moving the unique_ptr keeps the mesh at its address, so the pointer the query took in init
  // stays good.
  st.mesh = std::move(mesh);
  st.query = std::move(query);
  st.settings = s;
  st.polygonCount = tile.polygonCount;
  ++st.version;
  return true;
}

bool NavMesh::Build(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                    const NavMeshBuildSettings& settings) {
  std::string error;
  if (nav::BuildMesh(vertices, indices, settings, error)) return true;
  Log::Error("NavMesh.Build: " + error);
  return false;
}

void NavMesh::Clear() {
  State& st = state();
  st.query.reset();  // refers to the mesh, so goes first
  st.mesh.reset();
  st.polygonCount = 0;
  ++st.version;
}

dtNavMeshQuery* nav::Query() { return state().query.get(); }

void NavMesh::ForgetCachedMeshes(bool onDiskToo) { nav::ForgetCachedTiles(onDiskToo); }

void NavMesh::SetCacheFolder(const std::string& folder) { nav::SetCacheFolder(folder); }

bool NavMesh::HasMesh() { return state().query != nullptr; }

NavMeshBuildSettings NavMesh::BuiltSettings() { return state().settings; }

int NavMesh::PolygonCount() { return state().polygonCount; }

uint64_t NavMesh::Version() { return state().version; }

int NavMesh::BakedCount() { return state().baked; }

// At least 1 unit: a radius of 0.3 gives 1, a radius of 0.8 gives 1.6.
float NavMesh::SnapHorizontal() {
  return HasMesh() ? std::max(2.0f * state().settings.agentRadius, 1.0f) : 1.0f;
}

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance,
                             int areaMask) {
  hit = NavMeshHit{sourcePosition, std::numeric_limits<float>::infinity(), false};
  // Negative and NaN distances are refused by the negated test; infinity passes and searches the
  // whole mesh, as FindNearest clamps the box.
  if (!HasMesh() || !Finite(sourcePosition) || !(maxDistance >= 0)) return false;
  const float center[3] = {sourcePosition.x, sourcePosition.y, sourcePosition.z};
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtQueryFilter filter = MakeFilter(areaMask);
  NearestPoint n = FindNearest(center, ext, filter);
  if (n.ref == 0) return false;
  float d = std::sqrt(n.distSq);
  // The box reaches further at its corners than maxDistance: with a limit of 1, a point 1 off in
  // both x and z is about 1.41 away and is refused.
  if (d > maxDistance) return false;
  hit = NavMeshHit{ToVector(n.point), d, true};
  return true;
}

// Snaps both ends to polygons, finds the run of polygons between them, then pulls a string through
// it to get the corners. Returns true for a partial path too, so callers that need the target
// itself must look at path.status. On false the path has no corners and is PathInvalid.
bool NavMesh::CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path) {
  path.ClearCorners();
  path.status = NavMeshPathStatus::PathInvalid;
  if (!HasMesh() || !Finite(source) || !Finite(target)) return false;
  State& st = state();
  const dtQueryFilter filter = MakeFilter(areaMask);
  const float src[3] = {source.x, source.y, source.z};
  const float dst[3] = {target.x, target.y, target.z};

  NearestPoint start = Snap(src, filter);
  if (start.ref == 0) return false;
  NearestPoint end = Snap(dst, filter);
  const bool endOnMesh = end.ref != 0;
  if (!endOnMesh) {
    // Far off the mesh: head for the mesh point nearest to it, wherever that is.
    float ext[3];
    for (int i = 0; i < 3; ++i) {
      // The larger distance to the two bounds, plus 1, covers the whole mesh: with bounds 0 and 10
      // and a target at 50 it is 51, reaching from -1 to 101.
      ext[i] = std::max(std::fabs(dst[i] - st.bmin[i]), std::fabs(dst[i] - st.bmax[i])) + 1.0f;
    }
    end = FindNearest(dst, ext, filter);
    if (end.ref == 0) return false;
  }

  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  dtStatus status = st.query->findPath(start.ref, end.ref, start.point, end.point, &filter, polys,
                                       &npolys, kMaxPathPolys);
  if (dtStatusFailed(status) || npolys == 0) return false;

  // When the goal cannot be reached, Detour returns the way to the polygon it got closest with, so
  // the last polygon tells the two cases apart.
  const bool reached = polys[npolys - 1] == end.ref;
  float goal[3];
  dtVcopy(goal, end.point);
  // The string must end inside the polygons found, so the goal moves to the point of the last one
  // nearest the wanted end.
  if (!reached) st.query->closestPointOnPoly(polys[npolys - 1], end.point, goal, nullptr);

  std::vector<float> straight(static_cast<size_t>(npolys + 4) * 3);
  int ncorners = 0;
  status = st.query->findStraightPath(start.point, goal, polys, npolys, straight.data(), nullptr,
                                      nullptr, &ncorners, npolys + 4, 0);
  if (dtStatusFailed(status) || ncorners == 0) return false;
  path.corners.reserve(static_cast<size_t>(ncorners));
  for (int i = 0; i < ncorners; ++i) path.corners.push_back(ToVector(&straight[i * 3]));
  // Complete takes all three: the goal polygon was reached, the target was near the mesh, and no
  // corner was cut off for lack of room.
  path.status = reached && endOnMesh && !dtStatusDetail(status, DT_BUFFER_TOO_SMALL)
                    ? NavMeshPathStatus::PathComplete
                    : NavMeshPathStatus::PathPartial;
  return true;
}

Vector3 NavMesh::MoveAlongSurface(Vector3 from, Vector3 to, int areaMask) {
  // 0 means no known polygon, so the start is searched for on every call.
  uint64_t none = 0;
  return nav::MoveOnSurface(none, from, to, areaMask);
}

Vector3 nav::MoveOnSurface(uint64_t& poly, Vector3 from, Vector3 to, int areaMask) {
  // The hint is read and `poly` zeroed first, so each early return below reports that the agent
  // stands on no known polygon.
  const dtPolyRef hint = static_cast<dtPolyRef>(poly);
  poly = 0;
  if (!NavMesh::HasMesh() || !Finite(from) || !Finite(to)) return from;
  const dtQueryFilter& filter = FilterFor(areaMask);
  const float src[3] = {from.x, from.y, from.z};
  const float dst[3] = {to.x, to.y, to.z};
  NearestPoint start = StandingOn(hint, src, filter);
  if (start.ref == 0) start = Snap(src, filter);
  if (start.ref == 0) return from;
  poly = start.ref;
  float result[3];
  dtPolyRef visited[kMaxMoveVisited];
  int nvisited = 0;
  // Starts from the snapped point, not from `src`, as Detour expects a start on the given polygon.
  // The move slides along the mesh's edges and does not leave it.
  dtStatus status = state().query->moveAlongSurface(start.ref, start.point, dst, &filter, result,
                                                    visited, &nvisited, kMaxMoveVisited);
  if (dtStatusFailed(status) || nvisited == 0) return ToVector(start.point);
  poly = visited[nvisited - 1];
  // The move is worked out flat; put the result back on the surface.
  float h = 0;
  if (dtStatusSucceed(state().query->getPolyHeight(visited[nvisited - 1], result, &h))) result[1] = h;
  return ToVector(result);
}

// The walk from `from` through the corners in order: from (0,0,0) via (3,0,0) to (3,0,4) it is 3 +
// 4 = 7. No corners give 0.
float NavMesh::PathLength(Vector3 from, const std::vector<Vector3>& corners) {
  float length = 0;
  Vector3 prev = from;
  for (Vector3 c : corners) {
    length += Vector3::Distance(prev, c);
    prev = c;
  }
  return length;
}

}  // namespace engine
