#pragma once
// What both programs (the window and the sim) do before the first scene loads.
#include <cstdint>
#include <string>

namespace game {

struct BootOptions {
  std::string contentDir;  // --content; empty: $SNEAKOUT_CONTENT_DIR, else the build's default
  bool verbose = false;    // info log lines on the console too
  uint32_t seed = 1;       // the game's random generator
  std::string servicesFile;  // --services; empty: content/services.json when there is one
};

// Registers every game type, reads content/project.json and content/build.json and configures
// the local ad and remote simulators from the services file. False
// with `error` naming the file and what was wrong on a content error.
bool Boot(const BootOptions& options, std::string& error);

// Opens the saved preferences and the services' data folder: `dataDir` (--data-dir), else
// $SNEAKOUT_DATA_DIR, else the XDG data directory.
// `fresh` (--fresh): the run starts from an empty store kept in memory; the saved one is
// neither read nor changed.
void OpenDataDirectory(const std::string& dataDir, bool fresh = false);

// Where the programs keep what they can make again (baked navigation meshes): `what` under
// $SNEAKOUT_CACHE_DIR, else $XDG_CACHE_HOME/sneakout, else ~/.cache/sneakout; empty when
// none of these is set (nothing is kept on disk then).
std::string CacheDirectory(const std::string& what);

}  // namespace game
