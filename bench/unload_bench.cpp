// Unloading a scene: loading a small one over a scene of N objects (a tenth of them roots with
// nine children each, every object with a behaviour) frees them all.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "register_all.h"

namespace {

nlohmann::json Scene(int objects) {
  nlohmann::json roots = nlohmann::json::array();
  for (int r = 0; r < objects / 10; ++r) {
    nlohmann::json children = nlohmann::json::array();
    for (int c = 0; c < 9; ++c)
      children.push_back({{"name", "C" + std::to_string(c)}, {"components", {{{"type", "SitStandToggle"}}}}});
    roots.push_back({{"name", "R" + std::to_string(r)}, {"components", {{{"type", "SitStandToggle"}}}}, {"children", children}});
  }
  return {{"objects", roots}};
}

void BM_UnloadScene(benchmark::State& state) {
  engine::Runtime::Get().Reset();
  engine::Log::SetConsole(false);
  engine::Prefs::UseMemory();
  game::RegisterAll(engine::ComponentRegistry::Global());
  const nlohmann::json big = Scene(static_cast<int>(state.range(0)));
  const nlohmann::json empty = {{"objects", nlohmann::json::array()}};
  std::string error;
  for (auto _ : state) {
    state.PauseTiming();
    engine::SceneManager::LoadSceneFromJson(big, "Big", "bench", error);
    state.ResumeTiming();
    engine::SceneManager::LoadSceneFromJson(empty, "Empty", "bench", error);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UnloadScene)->RangeMultiplier(4)->Range(250, 16000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
