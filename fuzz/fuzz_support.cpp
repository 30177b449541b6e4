/*
 * Gives a fuzz process its own content tree and turns input bytes into prefab files inside it.
 * SetUp has to run first, because it fills the path that ContentRoot and WritePrefabs build on.
 * Parts then cuts the input, and WritePrefabs puts every piece it takes after the first on disk.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <fstream>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "register_all.h"

namespace fuzz {

namespace {
std::filesystem::path& Root() {
  static std::filesystem::path root;
  return root;
}
constexpr std::string_view kSeparator = "\n----\n";
constexpr size_t kMaxPrefabs = 4;
}  // namespace

void SetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::Log::SetConsole(false);
  game::RegisterAll(engine::ComponentRegistry::Global());
  // Read before SetRoot below replaces it, since the links must lead to the real content.
  const std::filesystem::path real = engine::Content::Root();
  Root() = std::filesystem::temp_directory_path() / ("sneakout-fuzz-" + std::to_string(::getpid()));
  std::filesystem::remove_all(Root());
  std::filesystem::create_directories(Root() / "prefabs" / "fuzz");
  for (auto& e : std::filesystem::directory_iterator(real)) {
    const auto name = e.path().filename();
    // This folder is real and only its entries are links; linking it whole would send the files
    // written to prefabs/fuzz into the real content.
    if (name == "prefabs") {
      for (auto& p : std::filesystem::directory_iterator(e.path()))
        std::filesystem::create_symlink(p.path(), Root() / "prefabs" / p.path().filename());
    } else {
      std::filesystem::create_symlink(e.path(), Root() / name);
    }
  }
  engine::Content::SetRoot(Root());
  std::string error;
  engine::Content::LoadProjectSettings(error);
  engine::SceneManager::LoadBuildSettings(error);
}

const std::filesystem::path& ContentRoot() { return Root(); }

std::vector<std::string_view> Parts(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  // Each separator takes both its newlines, so "A\n----\n----\nB" gives "A" and "----\nB". Empty
  // input still gives one empty part, so parts[0] exists. The views point into `data` and must not
  // outlive it.
  while (true) {
    size_t at = all.find(kSeparator);
    parts.push_back(all.substr(0, at));
    if (at == std::string_view::npos) break;
    all.remove_prefix(at + kSeparator.size());
  }
  return parts;
}

void WritePrefabs(const std::vector<std::string_view>& parts) {
  for (size_t i = 1; i <= kMaxPrefabs; ++i) {
    const auto file = Root() / "prefabs" / "fuzz" / ("p" + std::to_string(i) + ".json");
    // Three parts write p1 and p2 and remove p3 and p4, which an earlier input may have left
    // behind.
    if (i < parts.size()) {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(parts[i].data(), static_cast<std::streamsize>(parts[i].size()));
    } else {
      std::filesystem::remove(file);
    }
  }
}

}  // namespace fuzz
