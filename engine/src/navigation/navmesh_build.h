#pragma once
// Turns triangle soup into one Detour tile. Kept apart from the queries so the Recast
// pipeline can be read top to bottom.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/navigation.h"

class dtNavMeshQuery;

namespace engine::nav {

// Polygons get flags = 1 << area so a query's area mask is Detour's include-flags.
constexpr unsigned short kWalkableFlag = 1u << NavMesh::WalkableArea;

struct TileData {
  unsigned char* data = nullptr;  // dtAlloc'd; whoever adds it to a dtNavMesh frees it
  int size = 0;
  int polygonCount = 0;
};

// Fills in the defaults of `settings` (cell sizes) and checks the ranges. Empty string = fine.
std::string ResolveSettings(NavMeshBuildSettings& settings);

// Runs the single-tile Recast build. On failure returns an empty TileData and sets `error`
// to a message saying what to change.
TileData BuildTile(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                   const NavMeshBuildSettings& settings, std::string& error);

// NavMesh::Build without the log line: on failure `error` says what went wrong and there is
// no mesh. Scene loads decide for themselves how loud a failure is.
bool BuildMesh(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
               const NavMeshBuildSettings& settings, std::string& error);

// NavMesh::MoveAlongSurface for an agent that keeps the polygon it stands on in `poly` (0 when
// it knows none): a start still on that polygon is not searched for again. `poly` is set to the
// polygon the move ends on (0 when there was none).
Vector3 MoveOnSurface(uint64_t& poly, Vector3 from, Vector3 to, int areaMask);

// The current mesh's Detour query (null without a mesh), for measuring ours against it.
dtNavMeshQuery* Query();

}  // namespace engine::nav
