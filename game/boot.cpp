/*
 * Prepares the engine before a scene loads. Boot sets the content root, log and random seed,
 * registers the types, then reads the settings and services, stopping at the first failure with
 * its error text. OpenDataDirectory separately chooses where preferences, service data and baked
 * meshes live.
 */
#include "boot.h"

#include <cstdlib>
#include <filesystem>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/navigation.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "register_all.h"

namespace game {

bool Boot(const BootOptions& options, std::string& error) {
  if (!options.contentDir.empty()) engine::Content::SetRoot(options.contentDir);
  engine::Log::SetConsole(true, options.verbose);
  engine::Random::InitState(options.seed);
  RegisterAll(engine::ComponentRegistry::Global());
  if (!engine::Content::LoadProjectSettings(error) || !engine::SceneManager::LoadBuildSettings(error)) return false;
  std::filesystem::path services = options.servicesFile;
  // A file named in the options goes to the loader even if it does not exist; only the default
  // file may be absent without an error.
  if (services.empty()) {
    services = engine::Content::Path("services.json");
    if (!std::filesystem::exists(services)) return true;  // the simulators' built-in behaviour
  }
  return engine::Services::ConfigureFromFile(services, error);
}

void OpenDataDirectory(const std::string& dataDir, bool fresh) {
  if (fresh) engine::Prefs::UseMemory();
  else engine::Prefs::UseDataDirectory(dataDir);
  engine::Services::SetDataDirectory(engine::Prefs::DataDirectory(dataDir));
  engine::NavMesh::SetCacheFolder(CacheDirectory("navmesh"));
}

std::string CacheDirectory(const std::string& what) {
  namespace fs = std::filesystem;
  fs::path root;
  // The second test makes a variable that is set but empty count as unset. With only HOME=/h,
  // "navmesh" gives /h/.cache/sneakout/navmesh.
  if (const char* own = std::getenv("SNEAKOUT_CACHE_DIR"); own && *own) root = own;
  else if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) root = fs::path(xdg) / "sneakout";
  else if (const char* home = std::getenv("HOME"); home && *home) root = fs::path(home) / ".cache" / "sneakout";
  else return "";
  return (root / what).string();
}

}  // namespace game
