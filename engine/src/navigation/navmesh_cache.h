#pragma once
// Built navigation tiles kept by the hash of what they were built from (the triangles and the
// resolved settings), so reloading a scene, or starting the game again, costs no bake: in memory
// for this process, and on disk in the cache folder when one is set. A cache file that does not
// check out (another format, a torn write, flipped bits) is ignored and written anew.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/navigation.h"

namespace engine::nav {

uint64_t GeometryKey(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                     const NavMeshBuildSettings& resolved);

struct CachedTile {
  std::vector<unsigned char> data;
  int polygonCount = 0;
};

std::optional<CachedTile> FindCachedTile(uint64_t key);
void StoreCachedTile(uint64_t key, const unsigned char* data, int size, int polygonCount);

// Where tiles are kept on disk; empty (the default) keeps them in memory only.
void SetCacheFolder(const std::string& folder);
const std::string& CacheFolder();
void ForgetCachedTiles(bool onDiskToo);

}  // namespace engine::nav
