// The house: loading GamePlay (every room, the navigation mesh of house and garden, the ads and
// the UI) and one frame of it with her countdown running and the boy in his room.
#include <benchmark/benchmark.h>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "register_all.h"

namespace {

void LoadHouse(benchmark::State& state) {
  engine::Runtime::Get().Reset();
  engine::Log::SetConsole(false);
  engine::Prefs::UseMemory();
  engine::Prefs::SetInt("isTutorial", 1);  // she is in the house from the start
  game::RegisterAll(engine::ComponentRegistry::Global());
  std::string error;
  if (!engine::Content::LoadProjectSettings(error) || !engine::SceneManager::LoadSceneNow("GamePlay", error))
    state.SkipWithError(error.c_str());
}

void BM_HouseFrame(benchmark::State& state) {
  LoadHouse(state);
  for (int i = 0; i < 120; ++i) engine::Runtime::Get().Step(1.0f / 60.0f);  // past the start-up frames
  for (auto _ : state) engine::Runtime::Get().Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HouseFrame);

void BM_HouseSceneLoad(benchmark::State& state) {
  for (auto _ : state) LoadHouse(state);
}
BENCHMARK(BM_HouseSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
