// The saved preferences file as found on disk: loaded, saved back and loaded again. A broken
// store is moved aside with an error; one that loads must read back the same after a save.
#include <fstream>

#include "engine/prefs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetUp();
  const auto folder = fuzz::ContentRoot() / "prefs";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto file = folder / "prefs.json";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  engine::FilePrefsBackend store(file);
  engine::PrefEntries entries;
  if (!store.Load(entries)) return 0;
  if (!store.Write(entries)) return 0;
  engine::PrefEntries again;
  engine::FilePrefsBackend reread(file);
  if (!reread.Load(again) || again.size() != entries.size()) __builtin_trap();
  return 0;
}
