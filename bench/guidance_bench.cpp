// What the hint's path line costs: the line worked out again along the navigation mesh every
// frame, alone and as part of a whole frame of the guidance's development scene.
#include <benchmark/benchmark.h>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "register_all.h"
#include "world/guidance/NavMeshPathDrawer.h"

namespace {

// dev/Guidance with the line led to the gate at the far end of the hall, through the doorway.
NavMeshPathDrawer* LoadWithLine(benchmark::State& state) {
  engine::Runtime::Get().Reset();
  engine::Log::SetConsole(false);
  engine::Prefs::UseMemory();
  game::RegisterAll(engine::ComponentRegistry::Global());
  std::string error;
  if (!engine::Content::LoadProjectSettings(error) || !engine::SceneManager::LoadSceneNow("dev/Guidance", error)) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  engine::Runtime::Get().Step(1.0f / 60.0f);
  engine::SceneObject* holder = engine::FindObjectByPath("HintPath");
  auto* drawer = holder ? holder->GetComponent<NavMeshPathDrawer>() : nullptr;
  if (drawer) drawer->target = engine::FindObjectByPath("PathEnds/AtGate");
  return drawer;
}

void BM_PathLineUpdate(benchmark::State& state) {
  NavMeshPathDrawer* drawer = LoadWithLine(state);
  if (!drawer) return;
  for (auto _ : state) drawer->Update();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathLineUpdate);

void BM_GuidanceFrameWithLine(benchmark::State& state) {
  if (!LoadWithLine(state)) return;
  for (auto _ : state) engine::Runtime::Get().Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GuidanceFrameWithLine);

}  // namespace
