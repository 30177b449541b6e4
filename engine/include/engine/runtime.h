#pragma once
// The frame, phase by phase:
//  1. carry out a scene load requested during the previous frame
//  2. read input
//  3. time
//  4. Start of behaviours that have not started
//  5. physics steps (FixedUpdate, world step, trigger notifications), none at time scale 0
//  6. Update
//  7. timed sequences resume, then delayed calls that are due
//  8. systems: navigation agents, animators, clip players, timelines, tweens, IK
//  9. LateUpdate
// 10. render (desktop only)
// 11. end of frame: EndOfFrame waits resume; deferred destroys happen
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/time.h"

namespace engine {

class RuntimeCore;

// An engine service that takes part in the frame (physics, navigation, animation, ...).
// Each kind creates its system on first use with Runtime::Get().GetSystem<T>().
class System {
 public:
  virtual ~System() = default;
  // Phase 8 runs systems by ascending order: navigation 10, animation 20, clip players 30,
  // timelines 40, tweens 50, UI 60, IK 70.
  virtual int frameOrder() const { return 100; }
  virtual void OnSceneLoaded(const nlohmann::json& /*sceneSettings*/) {}
  // Phase 5, after FixedUpdate of all behaviours: step the world.
  virtual void FixedStep(float /*dt*/) {}
  // Phase 5, after every system's FixedStep: trigger notifications.
  virtual void AfterFixedStep(float /*dt*/) {}
  // Phase 2, after input is read (UI pointer events).
  virtual void AfterInput() {}
  virtual void FrameUpdate(float /*dt*/) {}
  virtual void Render() {}
  virtual void EndOfFrame() {}
  // An object is about to be freed (its components are still there).
  virtual void OnObjectDestroyed(SceneObject* /*obj*/) {}
};

struct Application {
  static inline int targetFrameRate = -1;
  static inline bool runInBackground = false;
  static bool isMobilePlatform();
  static void SetMobilePlatform(bool mobile);
  // Asks the program to end after this frame; OnApplicationQuit runs then.
  static void Quit();
  static bool isQuitRequested();
  static bool isPlaying() { return true; }
};

class Runtime {
 public:
  static Runtime& Get();

  // One frame of `rawDeltaTime` real seconds.
  void Step(float rawDeltaTime);
  // Destroys every object (kept ones too), routines, delayed calls and systems' state, and
  // resets time. Tests and the sim start from here.
  void Reset();

  // Pause (true) and resume (false): OnApplicationPause of every behaviour; saves prefs.
  void SetPaused(bool paused);
  // OnApplicationQuit of every behaviour, then the prefs store saves.
  void NotifyQuit();

  template <class T>
  T& GetSystem() {
    // Asked for on every query and step: remembered per kind until the runtime is reset.
    static T* known = nullptr;
    static uint64_t knownIn = 0;
    if (known && knownIn == systemsGeneration_) return *known;
    T* found = nullptr;
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) found = t;
    if (!found) {
      auto sys = std::make_unique<T>();
      found = sys.get();
      AddSystem(std::move(sys));
    }
    known = found;
    knownIn = systemsGeneration_;
    return *found;
  }
  template <class T>
  T* FindSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  void AddSystem(std::unique_ptr<System> system);

  // ---- what game code may read of the running scene ----
  const std::vector<SceneObject*>& objects() const;
  const std::string& activeSceneName() const;
  // Routines still running (started and neither finished nor stopped).
  size_t routineCount() const;

  // Raised after the frame's scene load (phase 1), with the scene name.
  Event<const std::string&> sceneLoaded;
  // Raised at the start of every frame's phase 2; the input backend hooks it.
  std::function<void(float unscaledDt)> readInput;

 private:
  // The frame's own state, and what the object model and the scene loader ask of it, live in
  // the engine's core/runtime_core.h: no game code calls them.
  friend class RuntimeCore;
  Runtime();
  ~Runtime();

  std::vector<std::unique_ptr<System>> systems_;
  uint64_t systemsGeneration_ = 1;  // a new one whenever systems_ loses a system
  std::unique_ptr<RuntimeCore> core_;
};

}  // namespace engine
