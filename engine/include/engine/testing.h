#pragma once
// The test harness: a clean runtime per test, a scene from code or from JSON, frames
// stepped with a chosen frame time, and the trace, the log and the prefs store to read.
#include <memory>
#include <string>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "engine/trace.h"

namespace engine::testing {

class World {
 public:
  explicit World(uint32_t seed = 1);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  SceneObject* Create(const std::string& name, Transform* parent = nullptr) {
    return CreateObject(name, parent);
  }
  template <class T>
  T* CreateWith(const std::string& name, Transform* parent = nullptr) {
    return Create(name, parent)->AddComponent<T>();
  }
  // Loads a scene from JSON text at once; false (and error()) on a content error.
  bool LoadSceneJson(const std::string& json, const std::string& name = "Test");
  // Loads content/scenes/<name>.json at once.
  bool LoadScene(const std::string& name);
  const std::string& error() const { return error_; }

  void Step(int frames = 1, float dt = 1.0f / 60.0f);
  // Steps whole frames of `dt` until `seconds` of real time have passed.
  void StepSeconds(float seconds, float dt = 1.0f / 60.0f);
  // Steps until `done` holds or `maxFrames` have run; returns whether it held.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 100000, float dt = 1.0f / 60.0f);

  SceneObject* Find(const std::string& path) const { return FindObjectByPath(path); }
  TraceCapture& trace() { return *trace_; }
  LogCapture& log() { return *log_; }

 private:
  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<TraceCapture> trace_;
  std::string error_;
};

}  // namespace engine::testing
