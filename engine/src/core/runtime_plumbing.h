#pragma once
// What the object model and the scene loader ask of the runtime: creating objects in a batch
// and waking them in file order, activation changes, deferred destroys, the scene switch.
// Game code never calls these; they stay out of engine/runtime.h's public part.
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime.h"

namespace engine {

class RuntimePlumbing {
 public:
  static SceneObject* NewObject(const std::string& name, Transform* parent) {
    return Runtime::Get().NewObject(name, parent);
  }
  static void Register(Component* c) { Runtime::Get().Register(c); }
  static void BeginBatch() { Runtime::Get().BeginBatch(); }
  static void EndBatch(const std::vector<SceneObject*>& order) { Runtime::Get().EndBatch(order); }
  static void OnActiveChanged(SceneObject* obj, bool wasActive) { Runtime::Get().OnActiveChanged(obj, wasActive); }
  static void OnEnabledChanged(Behaviour* b, bool wasActiveAndEnabled) {
    Runtime::Get().OnEnabledChanged(b, wasActiveAndEnabled);
  }
  static void RequestDestroy(SceneObject* obj, float delay) { Runtime::Get().RequestDestroy(obj, delay); }
  static void RequestDestroy(Component* c) { Runtime::Get().RequestDestroy(c); }
  static void MarkKept(SceneObject* obj) { Runtime::Get().MarkKept(obj); }
  static void DestroyNow(SceneObject* obj) { Runtime::Get().DestroyNow(obj); }
  static void DestroyNow(const std::vector<SceneObject*>& roots) { Runtime::Get().DestroyNow(roots); }
  static void SetActiveScene(const std::string& name, int buildIndex) {
    Runtime::Get().SetActiveScene(name, buildIndex);
  }
  static void SetPendingLoad(std::function<void()> load) { Runtime::Get().SetPendingLoad(std::move(load)); }
  static void NotifySceneLoaded(const nlohmann::json& settings) { Runtime::Get().NotifySceneLoaded(settings); }
};

}  // namespace engine
