// Cost of the scenes around the house: a frame of the opening cutscene's timeline, a frame of a
// broom chore (the boy, his controls and the broom's volume, prompts running), and the loads.
#include <benchmark/benchmark.h>

#include "engine/animation.h"
#include "engine/content.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "flow/AnimToTimeline.h"
#include "register_all.h"

namespace {

bool LoadScene(benchmark::State& state, const char* name) {
  engine::Runtime::Get().Reset();
  engine::Log::SetConsole(false);
  engine::Prefs::UseMemory();
  game::RegisterAll(engine::ComponentRegistry::Global());
  std::string error;
  if (!engine::Content::LoadProjectSettings(error) || !engine::SceneManager::LoadSceneNow(name, error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  return true;
}

void BM_CutsceneTimelineFrame(benchmark::State& state) {
  if (!LoadScene(state, "StartingCutScene")) return;
  engine::Runtime::Get().Step(1.0f / 60.0f);
  auto* cut = engine::FindObjectOfType<AnimToTimeline>();
  cut->PlayTimeline();
  // Back to the start every 30 s, so the timeline never ends (its end would leave the scene).
  int frames = 0;
  for (auto _ : state) {
    engine::Runtime::Get().Step(1.0f / 60.0f);
    if (++frames == 1800) {
      cut->timelineDirector->setTime(0);
      frames = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CutsceneTimelineFrame);

void BM_ChoreFrame(benchmark::State& state) {
  if (!LoadScene(state, "SweepKitchen")) return;
  for (auto _ : state) engine::Runtime::Get().Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChoreFrame);

void BM_SceneLoad(benchmark::State& state, const char* name) {
  for (auto _ : state) LoadScene(state, name);
}
BENCHMARK_CAPTURE(BM_SceneLoad, StartingCutScene, "StartingCutScene")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneLoad, Loading, "Loading")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneLoad, SweepKitchen, "SweepKitchen")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneLoad, EndingCutScene, "EndingCutScene")->Unit(benchmark::kMillisecond);

}  // namespace
