#pragma once
// The frame's own state, and what the object model and the scene loader ask of it: creating
// objects in a batch and waking them in file order, activation changes, deferred destroys, the
// scene switch, routines and delayed calls. Game code sees only engine/runtime.h; the engine
// reaches this through RuntimeCore::Get().
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/runtime.h"

namespace engine {

class RuntimeCore {
 public:
  static RuntimeCore& Get() { return *Runtime::Get().core_; }
  explicit RuntimeCore(Runtime& face) : face_(face) {}

  // ---- what runtime.h's calls do ----
  void Step(float rawDeltaTime);
  void Reset();
  void SetPaused(bool paused);
  void NotifyQuit();
  const std::vector<SceneObject*>& objects() const { return objects_; }
  const std::string& activeSceneName() const { return activeScene_; }
  int activeBuildIndex() const { return activeBuildIndex_; }
  size_t routineCount() const;

  // ---- the object model ----
  SceneObject* NewObject(const std::string& name, Transform* parent);
  void Register(Component* c);  // a component was added to an object
  void OnActiveChanged(SceneObject* obj, bool wasActive);
  void OnEnabledChanged(Behaviour* b, bool wasActiveAndEnabled);
  void RequestDestroy(SceneObject* obj, float delay);
  void RequestDestroy(Component* c);
  void MarkKept(SceneObject* obj);

  // ---- the scene loader ----
  void BeginBatch();  // hold Awake/OnEnable until EndBatch
  void EndBatch(const std::vector<SceneObject*>& order);
  // Destroys an object and its children at once (scene loads, rollback of a failed load).
  void DestroyNow(SceneObject* obj) { FreeObjects({obj}); }
  void DestroyNow(const std::vector<SceneObject*>& roots) { FreeObjects(roots); }
  void SetActiveScene(const std::string& name, int buildIndex) {
    activeScene_ = name;
    activeBuildIndex_ = buildIndex;
  }
  void SetPendingLoad(std::function<void()> load) { pendingLoad_ = std::move(load); }
  void NotifySceneLoaded(const nlohmann::json& settings);

  // ---- routines and delayed calls (Behaviour's StartRoutine, Invoke and their kin) ----
  RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
  void StopRoutine(Behaviour* owner, RoutineHandle h);
  void StopAllRoutines(Behaviour* owner);
  void ScheduleInvoke(Behaviour* owner, const std::string& name, std::function<void()> call, float seconds);
  void CancelInvoke(Behaviour* owner, const std::string* name);
  bool IsInvoking(const Behaviour* owner, const std::string& name) const;

 private:
  bool inBatch() const { return batchDepth_ > 0; }
  void Awaken(SceneObject* obj);
  void CallOnEnable(Behaviour* b);
  void CallOnDisable(Behaviour* b);
  std::vector<System*> Systems() const;
  void ResumeRoutines(bool endOfFrame);
  void Resume(RoutineTask* t);
  void RunInvokes();
  void FinishDestroys();
  // Each root with its subtree, one after another; the lists are swept once for all of them.
  void FreeObjects(const std::vector<SceneObject*>& roots);
  // The callbacks and marks of one root's subtree, without the sweep of the lists.
  void FreeSubtree(SceneObject* obj, const std::vector<SceneObject*>& subtree);
  void KillTask(RoutineTask* t);
  void SweepTasks();
  template <class F>
  void ForBehaviours(F&& f);

  Runtime& face_;  // its systems, sceneLoaded and readInput
  std::vector<std::unique_ptr<SceneObject>> owned_;  // every live object
  std::vector<SceneObject*> objects_;                 // creation order
  std::vector<Behaviour*> behaviours_;                // creation order; nulls swept at frame end
  bool listsHaveGaps_ = false;                        // a null waits in objects_ or behaviours_
  std::vector<std::pair<SceneObject*, double>> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  struct PendingInvoke {
    Behaviour* owner;
    std::shared_ptr<LifeToken> life;
    std::string name;
    std::function<void()> call;
    double due;
    int order;
  };
  std::vector<PendingInvoke> invokes_;
  std::vector<SceneObject*> batchCreated_;
  std::function<void()> pendingLoad_;
  RoutineTask* current_ = nullptr;
  std::string activeScene_;
  int activeBuildIndex_ = -1;
  int batchDepth_ = 0;
  int nextTask_ = 1;
  int nextInvoke_ = 1;
  double accumulator_ = 0.0;
  bool inFrame_ = false;
};

}  // namespace engine
