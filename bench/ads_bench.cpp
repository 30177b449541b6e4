// What the ad services cost: reading a services file, a frame in which the simulators hand a
// notification to their worker thread and the game takes it up on the main thread, and a
// remote fetch from a loopback http server.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "../tests/support/loopback_http.h"
#include "engine/content.h"
#include "engine/runtime.h"
#include "engine/services.h"
#include "engine/services_config.h"

namespace {

void BM_ParseServicesFile(benchmark::State& state) {
  std::ifstream in(engine::Content::Path("services/dev-Ads.json"));
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  for (auto _ : state) {
    auto result = engine::ParseServicesConfig(doc);
    if (!result.config) state.SkipWithError(result.error.c_str());
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_ParseServicesFile);

// One frame with one notification: it is scheduled, traced, delivered from the worker
// thread, posted back and run on the main thread.
void BM_FrameWithANotification(benchmark::State& state) {
  engine::Runtime::Get().Reset();
  engine::Services::Reset();
  engine::ServicesConfig config;
  config.bootstrap.delay = 0;
  engine::Services::Configure(config);
  int handled = 0;
  for (auto _ : state) {
    engine::Services::RemoteServices().CheckAndFixDependenciesAsync(
        [&handled](const std::string&) { engine::PostToMain([&handled] { ++handled; }); });
    engine::Runtime::Get().Step(1.0f / 60.0f);
  }
  engine::Runtime::Get().Step(1.0f / 60.0f);
  if (handled != static_cast<int>(state.iterations())) state.SkipWithError("a notification went missing");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWithANotification)->Unit(benchmark::kMicrosecond);

// A frame with no notification due: what the services add to every frame.
void BM_FrameWithNothingDue(benchmark::State& state) {
  engine::Runtime::Get().Reset();
  engine::Services::Reset();
  engine::Services::Mediation();  // the services take part in the frame from their first use
  for (auto _ : state) engine::Runtime::Get().Step(1.0f / 60.0f);
}
BENCHMARK(BM_FrameWithNothingDue)->Unit(benchmark::kMicrosecond);

// A whole remote fetch from a loopback server, until the game could read the values.
void BM_HttpFetchFromLoopback(benchmark::State& state) {
  testsupport::LoopbackHttpServer server({200, R"({"minTimer": 12})"}, 1 << 20, 120);
  engine::Runtime::Get().Reset();
  engine::Services::Reset();
  engine::ServicesConfig config;
  config.remote.source = engine::RemoteScript::Source::Url;
  config.remote.url = server.url();
  config.remote.timeout = 5;
  engine::Services::Configure(config);
  for (auto _ : state) {
    auto op = engine::Services::RemoteConfig().FetchAsync(0);
    while (!op->IsCompleted()) {
      engine::Runtime::Get().Step(1.0f / 60.0f);
      std::this_thread::yield();
    }
    if (op->IsFaulted()) state.SkipWithError("the fetch failed");
  }
}
BENCHMARK(BM_HttpFetchFromLoopback)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
