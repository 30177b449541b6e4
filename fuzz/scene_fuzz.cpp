// A scene file and up to four prefab files it may name as "prefabs/fuzz/p1" .. "p4": loaded
// as the game loads a scene, navigation mesh included. A broken file must end in an error.
#include "engine/content.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetUp();
  const auto parts = fuzz::Parts(data, size);
  fuzz::WritePrefabs(parts);
  std::string why;
  auto scene = engine::Content::ParseJson(parts[0], why);
  if (!scene) return 0;
  std::string error;
  engine::SceneManager::LoadSceneFromJson(*scene, "Fuzz", "fuzz.json", error);
  // What a load leaves (kept objects, assets) must not pile up across inputs.
  engine::Runtime::Get().Reset();
  return 0;
}
