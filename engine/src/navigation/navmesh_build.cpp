/*
 * Turns triangles and agent settings into the bytes of one Detour tile with Recast.
 * ResolveSettings has to run first, because BuildTile divides by the cell sizes without checking
 * them. BuildTile checks the input, fills a voxel grid, drops cells the agent cannot stand on, and
 * goes on through regions, contours and polygons to the packed tile. Each stage reads what earlier
 * ones made, and the unique_ptrs release it all on an early return. A failure gives an empty
 * TileData and a message; nothing is kept between calls.
 */
#include "navigation/navmesh_build.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "engine/log.h"

namespace engine::nav {
namespace {

// Larger grids than this mean the scene is far bigger than a house or the cells far too fine;
// either way one tile would take seconds and hundreds of megabytes.
constexpr long long kMaxGridCells = 4096LL * 4096LL;
// A limit per side besides the one on the total: 8192 x 2048 cells just pass both, 8192 x 8192
// pass this one but not the total.
constexpr int kMaxGridSide = 8192;
// Islands smaller than this many cells that touch nothing else (table tops, shelf tops) are
// dropped; regions under the merge size are folded into their neighbours.
constexpr int kMinRegionCells = 8 * 8;
constexpr int kMergeRegionCells = 20 * 20;
constexpr float kMaxEdgeLength = 12.0f;  // world units
constexpr float kMaxSimplificationError = 1.3f;  // cells
// Times the cell size: cells of 0.25 sample the surface height every 1.5 units.
constexpr float kDetailSampleCells = 6.0f;
constexpr float kDetailMaxErrorCells = 1.0f;

// Recast's own complaints (out of memory, too many vertices) go to our log.
class LogContext : public rcContext {
 public:
  // true switches logging on, without which doLog would not be called; the timers are not used.
  LogContext() : rcContext(true) { enableTimer(false); }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_PROGRESS) return;
    std::string text = "NavMesh: recast: " + std::string(msg, static_cast<size_t>(len));
    if (category == RC_LOG_ERROR) {
      Log::Error(text);
    } else {
      Log::Warning(text);
    }
  }
};

// Recast's objects must go back through its own free functions, so each kind has a deleter. That
// is what lets BuildTile return early at any stage.
struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void Fail(std::string& error, std::string message) { error = std::move(message); }

}  // namespace

// Changes `s` in place, and only when all the ranges hold. Just the first problem found is
// reported.
std::string ResolveSettings(NavMeshBuildSettings& s) {
  std::ostringstream err;
  auto finite = [](float f) { return std::isfinite(f); };
  // Finiteness is tested on its own because a NaN compares false with everything and would slip
  // through `< 0`.
  if (!finite(s.agentRadius) || s.agentRadius < 0) {
    err << "agentRadius must be a number >= 0 (got " << s.agentRadius << ")";
  } else if (!finite(s.agentHeight) || s.agentHeight <= 0) {
    err << "agentHeight must be > 0 (got " << s.agentHeight << ")";
  } else if (!finite(s.agentClimb) || s.agentClimb < 0) {
    err << "agentClimb must be >= 0 (got " << s.agentClimb << ")";
  } else if (!finite(s.agentSlope) || s.agentSlope < 0 || s.agentSlope >= 90) {
    err << "agentSlope must be in [0, 90) degrees (got " << s.agentSlope << ")";
  } else if (!finite(s.cellSize) || s.cellSize < 0 || !finite(s.cellHeight) || s.cellHeight < 0) {
    err << "cellSize and cellHeight must be >= 0 (0 picks a default)";
  }
  if (!err.str().empty()) return err.str();
  // The order matters, as cellHeight derives from the cellSize settled here: a radius of 0.3 gives
  // cells of 0.1 and a height of 0.05.
  if (s.cellSize == 0) s.cellSize = s.agentRadius / 3.0f;
  // Reached with a radius of 0 and no cellSize; going on would divide by zero in BuildTile.
  if (s.cellSize <= 0) return "cellSize cannot default from agentRadius 0; set cellSize";
  if (s.cellHeight == 0) s.cellHeight = s.cellSize / 2.0f;
  return {};
}

// On success the caller owns the returned data until a mesh takes it over.
TileData BuildTile(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                   const NavMeshBuildSettings& s, std::string& error) {
  if (indices.empty()) {
    Fail(error, "no triangles given; pass the scene's floors and obstacles");
    return {};
  }
  if (indices.size() % 3 != 0) {
    Fail(error, "index count " + std::to_string(indices.size()) +
                    " is not a multiple of 3; each triangle needs three indices");
    return {};
  }
  const int nv = static_cast<int>(vertices.size());
  const int nt = static_cast<int>(indices.size() / 3);

  // Face every triangle up before marking slopes: Recast reads walkability from the winding,
  // and content comes in both.
  std::vector<int> tris(indices);
  Vector3 bmin{}, bmax{};
  for (int t = 0; t < nt; ++t) {
    for (int k = 0; k < 3; ++k) {
      int i = tris[t * 3 + k];
      // Checked before the index is used to read a vertex. Vertices that no triangle uses are not
      // checked and do not widen the bounds.
      if (i < 0 || i >= nv) {
        Fail(error, "triangle " + std::to_string(t) + " uses vertex " + std::to_string(i) +
                        " but there are only " + std::to_string(nv) + " vertices");
        return {};
      }
      if (!Finite(vertices[i])) {
        Fail(error, "vertex " + std::to_string(i) + " is not a finite position");
        return {};
      }
      if (t == 0 && k == 0) {
        bmin = bmax = vertices[i];
      } else {
        bmin = Vector3::Min(bmin, vertices[i]);
        bmax = Vector3::Max(bmax, vertices[i]);
      }
    }
    Vector3 a = vertices[tris[t * 3]], b = vertices[tris[t * 3 + 1]], c = vertices[tris[t * 3 + 2]];
    // A downward normal is turned by swapping two corners: a = (0,0,0), b = (1,0,0), c = (0,0,1)
    // gives a normal y of -1, so b and c change places. Upright triangles have y = 0 and stay as
    // they are.
    if (Vector3::Cross(b - a, c - a).y < 0) std::swap(tris[t * 3 + 1], tris[t * 3 + 2]);
  }

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  // Rounding goes against the agent, so the grid does not promise more room than there is. With
  // cellSize 0.25 and cellHeight 0.125, a height of 1.8 becomes 15 cells, a climb of 0.4 becomes 3
  // and a radius of 0.3 becomes 2.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(kMaxEdgeLength / cfg.cs);
  cfg.maxSimplificationError = kMaxSimplificationError;
  cfg.minRegionArea = kMinRegionCells;
  cfg.mergeRegionArea = kMergeRegionCells;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // Recast takes these two in world units, unlike the simplification error above, which is in
  // cells.
  cfg.detailSampleDist = cfg.cs * kDetailSampleCells;
  cfg.detailSampleMaxError = cfg.ch * kDetailMaxErrorCells;
  // One cell of margin so a flat strip never gives a zero-width grid.
  const float bminArr[3] = {bmin.x - cfg.cs, bmin.y, bmin.z - cfg.cs};
  // The extra ch does the same for height: a single flat floor has equal bmin.y and bmax.y.
  const float bmaxArr[3] = {bmax.x + cfg.cs, bmax.y + cfg.ch, bmax.z + cfg.cs};
  rcVcopy(cfg.bmin, bminArr);
  rcVcopy(cfg.bmax, bmaxArr);
  // Counted in double before Recast sizes its int grid: geometry far off (x = 3e38) would
  // overflow that size into a negative number and an impossible allocation.
  const double widthCells = (static_cast<double>(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs;
  const double depthCells = (static_cast<double>(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs;
  const double heightCells = (static_cast<double>(cfg.bmax[1]) - cfg.bmin[1]) / cfg.ch;
  // Written as the negation of the good case, so a NaN is refused too. The height limit is the
  // tallest span Recast's heightfield can store.
  if (!(widthCells <= kMaxGridSide && depthCells <= kMaxGridSide &&
        widthCells * depthCells <= static_cast<double>(kMaxGridCells) && heightCells <= RC_SPAN_MAX_HEIGHT)) {
    std::ostringstream m;
    m << "geometry spans " << widthCells << " x " << depthCells << " x " << heightCells
      << " cells at cellSize " << cfg.cs
      << ", cellHeight " << cfg.ch << "; raise the cell sizes or leave far-off geometry out";
    Fail(error, m.str());
    return {};
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  // Recast reads plain x, y, z floats in a row.
  std::vector<float> verts(static_cast<size_t>(nv) * 3);
  for (int i = 0; i < nv; ++i) {
    verts[i * 3] = vertices[i].x;
    verts[i * 3 + 1] = vertices[i].y;
    verts[i * 3 + 2] = vertices[i].z;
  }

  LogContext ctx;
  const std::string noMemory = "out of memory while building; raise cellSize";
  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                     cfg.cs, cfg.ch)) {
    Fail(error, noMemory);
    return {};
  }
  // All start as not walkable; the call below marks only the triangles flat enough for the slope.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt,
                          areas.data());
  bool anyWalkable = false;
  for (unsigned char a : areas) anyWalkable = anyWalkable || a != RC_NULL_AREA;
  // Caught here, the message can name the slope; later on this would look the same as floors too
  // narrow for the agent.
  if (!anyWalkable) {
    std::ostringstream m;
    m << "no triangle is flatter than agentSlope (" << s.agentSlope
      << " degrees); include the floors in the geometry";
    Fail(error, m.str());
    return {};
  }
  // Steep triangles go in as well: with the null area they still block the way like any wall, but
  // cannot be stood on.
  if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid,
                            cfg.walkableClimb)) {
    Fail(error, noMemory);
    return {};
  }
  // Steps up to agentClimb, no ledges, no spans without headroom.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  // Has to follow the low-hanging filter, which could otherwise make ledge spans walkable again.
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid,
                                         *chf)) {
    Fail(error, noMemory);
    return {};
  }
  // Later stages read only the compact field, so the voxel grid can go now, which lowers the peak
  // memory.
  solid.reset();
  // Eroding first keeps the agent's centre a radius away from walls, so queries can treat the
  // agent as a point. The regions grow from the distance field, so that comes before them. The
  // border of 0 fits a tile without neighbours.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    Fail(error, noMemory);
    return {};
  }
  std::unique_ptr<rcContourSet, ContoursDeleter> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    Fail(error, noMemory);
    return {};
  }
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
    Fail(error, "could not build polygons; raise cellSize");
    return {};
  }
  // Erosion takes the radius off both sides: with a radius of 0.3, a corridor 0.5 wide leaves
  // nothing.
  if (pmesh->npolys == 0) {
    std::ostringstream m;
    m << "nothing walkable is left: floors must be wider than twice agentRadius (" << s.agentRadius
      << ") with agentHeight (" << s.agentHeight << ") of headroom";
    Fail(error, m.str());
    return {};
  }
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
  // The detail mesh samples its heights from the compact field, so chf must live until this is
  // done.
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                       cfg.detailSampleMaxError, *dmesh)) {
    Fail(error, "could not build the surface detail; raise cellSize");
    return {};
  }
  chf.reset();
  cset.reset();

  // Recast leaves the polygon flags at 0, and a filter would then reject every polygon. The flag
  // is the area's own bit, which is what lets an area mask serve as include flags.
  for (int i = 0; i < pmesh->npolys; ++i) {
    if (pmesh->areas[i] == RC_WALKABLE_AREA) {
      pmesh->areas[i] = static_cast<unsigned char>(NavMesh::WalkableArea);
      pmesh->flags[i] = kWalkableFlag;
    }
  }
  // Polygons refer to vertices by 16-bit index. dtCreateNavMeshData would refuse such a mesh too,
  // but without saying why.
  if (pmesh->nverts >= 0xffff) {
    Fail(error, "the mesh has too many vertices for one tile; raise cellSize");
    return {};
  }

  // Zeroed fields stand for what is not used here, such as off-mesh connections and the tile's
  // place in a larger grid.
  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // These three are in world units, not the cell counts in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  // The tree lets Detour find the polygons in a box without testing each one, which FindNearest
  // relies on for speed.
  params.buildBvTree = true;

  TileData out;
  // Copies everything into one buffer of its own, so pmesh and dmesh may be freed when this
  // function returns.
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
    Fail(error, "could not pack the mesh; raise cellSize");
    return {};
  }
  out.polygonCount = pmesh->npolys;
  return out;
}

}  // namespace engine::nav
