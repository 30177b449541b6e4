/*
 * Keeps built tiles under a hash of their input, so the same geometry and settings need no second
 * build. A lookup tries the list in memory and then, when a folder is set, a file, whose tile
 * joins the list if it passes its checks. A new tile goes to both places. A file that fails its
 * checks counts as a miss and leads to a rebuild. The list and the folder are shared without a
 * lock.
 */
#include "navigation/navmesh_cache.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <system_error>

#include <unistd.h>

#include "engine/log.h"

namespace engine::nav {
namespace {

// Bumped whenever the build's output could change for the same input (its constants, the
// library's data format): older files then simply miss.
constexpr uint32_t kFormat = 1;
constexpr char kMagic[8] = {'S', 'O', 'N', 'A', 'V', 'T', 'I', 'L'};
constexpr size_t kMemoryEntries = 8;  // a scene chain's worth of meshes

// Written to disk just as it lies in memory, so a change to a field's size or order needs a new
// kFormat.
struct FileHeader {
  char magic[8];
  uint32_t format;
  uint32_t polygonCount;
  uint64_t key;
  uint64_t size;
  uint64_t checksum;
};

// `h` may be the result of an earlier call, which chains blocks as if they were one. The
// multiplication wraps at 64 bits, as unsigned arithmetic does.
uint64_t Fnv(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

struct Memory {
  std::list<std::pair<uint64_t, CachedTile>> entries;  // most recent first
  std::string folder;
};

// Never destroyed, like the mesh itself: systems may use it at exit.
Memory& memory() {
  static auto* m = new Memory();
  return *m;
}

std::filesystem::path FileFor(uint64_t key) {
  char name[32];
  // Always 16 hex digits: key 255 gives 00000000000000ff.tile.
  std::snprintf(name, sizeof name, "%016llx.tile", static_cast<unsigned long long>(key));
  return std::filesystem::path(memory().folder) / name;
}

// Takes the tile by value because FindCachedTile passes one that sits in this very list, and the
// erase below destroys it. A key appears once at most; a ninth tile pushes out the one unused
// longest.
void Remember(uint64_t key, CachedTile tile) {
  auto& list = memory().entries;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->first == key) {
      list.erase(it);
      break;
    }
  list.emplace_front(key, std::move(tile));
  if (list.size() > kMemoryEntries) list.pop_back();
}

std::optional<CachedTile> ReadFile(uint64_t key) {
  std::ifstream in(FileFor(key), std::ios::binary);
  if (!in) return std::nullopt;
  FileHeader h{};
  // The size is bounded before it is used to allocate. The key is compared too, so a file under
  // the wrong name is a miss.
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 ||
      h.format != kFormat || h.key != key || h.size == 0 || h.size > (1ull << 31))
    return std::nullopt;
  CachedTile tile;
  tile.data.resize(h.size);
  tile.polygonCount = static_cast<int>(h.polygonCount);
  if (!in.read(reinterpret_cast<char*>(tile.data.data()), static_cast<std::streamsize>(h.size)) ||
      Fnv(tile.data.data(), tile.data.size()) != h.checksum) {
    Log::Info("NavMesh: cached tile " + FileFor(key).string() + " does not check out; building it again");
    return std::nullopt;
  }
  return tile;
}

void WriteFile(uint64_t key, const CachedTile& tile) {
  std::error_code ec;
  std::filesystem::create_directories(memory().folder, ec);
  const auto path = FileFor(key);
  // Several programs may bake the same scene at once: each writes its own file, then renames.
  auto tmp = path;
  // The process id keeps writers apart, and the .tmp ending keeps lookups from taking a
  // half-written file for a tile.
  tmp += "." + std::to_string(::getpid()) + ".tmp";
  {
    // The inner block closes the stream, and so flushes it, before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = kFormat;
    h.polygonCount = static_cast<uint32_t>(tile.polygonCount);
    h.key = key;
    h.size = tile.data.size();
    h.checksum = Fnv(tile.data.data(), tile.data.size());
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(tile.data.data()), static_cast<std::streamsize>(tile.data.size()));
    if (!out) {
      Log::Info("NavMesh: could not keep the tile in " + memory().folder + "; it will be built again next time");
      std::filesystem::remove(tmp, ec);
      return;
    }
  }
  // A whole file or none: readers never see half a tile.
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace

// Hashes exact bytes, so reordered vertices, or 0.0 against -0.0, give another key. Expects
// settings with the defaults filled in.
uint64_t GeometryKey(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                     const NavMeshBuildSettings& s) {
  uint64_t h = Fnv(&kFormat, sizeof kFormat);
  const float settings[] = {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight};
  h = Fnv(settings, sizeof settings, h);
  // With the counts in the hash, bytes cannot pass from the vertices to the indices and still give
  // the same key.
  const uint64_t counts[] = {vertices.size(), indices.size()};
  h = Fnv(counts, sizeof counts, h);
  for (const Vector3& v : vertices) {
    // Only the three coordinates go in, so padding in Vector3, if there were some, could not
    // change the key.
    const float xyz[] = {v.x, v.y, v.z};
    h = Fnv(xyz, sizeof xyz, h);
  }
  return Fnv(indices.data(), indices.size() * sizeof(int), h);
}

std::optional<CachedTile> FindCachedTile(uint64_t key) {
  for (auto& [k, tile] : memory().entries)
    if (k == key) {
      // Copied first, because Remember erases the entry `tile` refers to. The loop must not go on
      // after that either, hence the return.
      CachedTile copy = tile;
      Remember(key, tile);
      return copy;
    }
  if (memory().folder.empty()) return std::nullopt;
  auto tile = ReadFile(key);
  if (tile) Remember(key, *tile);
  return tile;
}

void StoreCachedTile(uint64_t key, const unsigned char* data, int size, int polygonCount) {
  if (!data || size <= 0) return;
  CachedTile tile{std::vector<unsigned char>(data, data + size), polygonCount};
  // Written before the move below empties `tile`.
  if (!memory().folder.empty()) WriteFile(key, tile);
  Remember(key, std::move(tile));
}

// An empty folder turns the files off; tiles already in memory stay.
void SetCacheFolder(const std::string& folder) { memory().folder = folder; }
const std::string& CacheFolder() { return memory().folder; }

void ForgetCachedTiles(bool onDiskToo) {
  memory().entries.clear();
  if (!onDiskToo || memory().folder.empty()) return;
  std::error_code ec;
  // Files with other endings are left alone. If the folder cannot be opened, the error code makes
  // the loop run zero times.
  for (auto& e : std::filesystem::directory_iterator(memory().folder, ec))
    if (e.path().extension() == ".tile") std::filesystem::remove(e.path(), ec);
}

}  // namespace engine::nav
