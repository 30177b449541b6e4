/*
 * Gives a test a freshly reset engine, then loads scenes into it and advances frames by hand.
 * Construction and destruction both reset the shared runtime and services, so two worlds must not
 * be alive at once.
 */
#include "engine/testing.h"

#include "engine/content.h"
#include "engine/math.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/services.h"

namespace engine::testing {

World::World(uint32_t seed) {
  Runtime::Get().Reset();
  Random::InitState(seed);
  Prefs::UseMemory();
  Services::Reset();
  Log::SetConsole(false);
  log_ = std::make_unique<LogCapture>();
  trace_ = std::make_unique<TraceCapture>();
  std::string error;
  if (!Content::LoadProjectSettings(error)) Log::Error(error);
}

World::~World() {
  Runtime::Get().Reset();
  Services::Reset();
  // Released after the resets, so whatever those emit is still captured.
  trace_.reset();
  log_.reset();
  Log::SetConsole(true);
}

bool World::LoadSceneJson(const std::string& json, const std::string& name) {
  // With exceptions off, bad text yields a discarded value instead of a throw.
  nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded()) {
    error_ = name + ": not valid JSON";
    return false;
  }
  return SceneManager::LoadSceneFromJson(j, name, name, error_);
}

bool World::LoadScene(const std::string& name) { return SceneManager::LoadSceneNow(name, error_); }

void World::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) Runtime::Get().Step(dt);
}

void World::StepSeconds(float seconds, float dt) {
  // The small slack keeps rounding in the summed clock from costing an extra frame.
  double end = Time::unscaledTime + seconds - 1e-6;
  while (Time::unscaledTime < end) Runtime::Get().Step(dt);
}

bool World::StepUntil(const std::function<bool()>& done, int maxFrames, float dt) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Runtime::Get().Step(dt);
  }
  // Lets a condition met by the last frame count.
  return done();
}

}  // namespace engine::testing
