// Frame cost of a whole development scene: the mother's cycle with her navigation, animation,
// sounds and the player stand-in, stepped at 60 frames a second.
#include <benchmark/benchmark.h>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "register_all.h"

namespace {

void LoadScene(benchmark::State& state, const char* name) {
  engine::Runtime::Get().Reset();
  engine::Log::SetConsole(false);
  engine::Prefs::UseMemory();
  game::RegisterAll(engine::ComponentRegistry::Global());
  std::string error;
  if (!engine::Content::LoadProjectSettings(error) || !engine::SceneManager::LoadSceneNow(name, error))
    state.SkipWithError(error.c_str());
}

void BM_MotherCycleFrame(benchmark::State& state) {
  LoadScene(state, "dev/MotherCycle");
  for (auto _ : state) engine::Runtime::Get().Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MotherCycleFrame);

void BM_MotherCycleSceneLoad(benchmark::State& state) {
  for (auto _ : state) LoadScene(state, "dev/MotherCycle");
}
BENCHMARK(BM_MotherCycleSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
