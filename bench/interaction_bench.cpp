// The cost of a tap in dev/Interaction: the ray through a screen point and the tag lookup, and a
// frame of the scene standing still.
#include <benchmark/benchmark.h>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "register_all.h"
#include "world/interaction/CameraRaycast.h"

namespace {

void LoadInteraction(benchmark::State& state) {
  engine::Runtime::Get().Reset();
  engine::Log::SetConsole(false);
  engine::Prefs::UseMemory();
  game::RegisterAll(engine::ComponentRegistry::Global());
  std::string error;
  if (!engine::Content::LoadProjectSettings(error) || !engine::SceneManager::LoadSceneNow("dev/Interaction", error))
    state.SkipWithError(error.c_str());
  for (int i = 0; i < 30; ++i) engine::Runtime::Get().Step(1.0f / 60.0f);
}

void BM_TapOnNothing(benchmark::State& state) {
  LoadInteraction(state);
  CameraRaycast* ray = CameraRaycast::instance.get();
  if (!ray) return state.SkipWithError("no interaction ray");
  for (auto _ : state) ray->ProcessRaycast({960, 1000, 0});  // the ceiling, out of reach
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TapOnNothing);

void BM_InteractionFrame(benchmark::State& state) {
  LoadInteraction(state);
  for (auto _ : state) engine::Runtime::Get().Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InteractionFrame);

}  // namespace
