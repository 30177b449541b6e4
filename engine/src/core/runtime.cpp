/*
 * Runs the engine's frame and owns the objects, behaviours, routines and delayed calls in it.
 * Runtime is the public face and RuntimeCore does the work, with Step taking the phases in a fixed
 * order. Passes walk the lists by index, so freed entries become null and are squeezed out at the
 * end of the frame. Destroy requests are queued and carried out there too. Flags on objects and
 * behaviours pair the hooks: Awake once, OnDisable only after OnEnable, OnDestroy only after
 * Awake. A routine is a task whose leaf is the innermost suspended coroutine.
 */
#include "engine/runtime.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/content.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/trace.h"
#include "core/runtime_core.h"

namespace engine {

namespace {
bool g_quitRequested = false;
// Slack for time comparisons, so rounding does not push something that is due into the next frame.
constexpr double kTimeEpsilon = 1e-5;

// Pre-order walk of a hierarchy.
template <class F>
void Walk(SceneObject* obj, F&& f) {
  // f runs before the children are copied, so children it adds to obj are still visited.
  f(obj);
  auto children = obj->transform()->children();  // copy: hooks may reparent
  for (Transform* c : children) Walk(c->gameObject(), f);
}
}  // namespace

bool Application::isMobilePlatform() { return Platform::isMobilePlatform(); }
void Application::SetMobilePlatform(bool mobile) { Platform::SetMobilePlatform(mobile); }
void Application::Quit() { g_quitRequested = true; }
bool Application::isQuitRequested() { return g_quitRequested; }

Runtime& Runtime::Get() {
  // Never destroyed: systems and objects must not outlive the statics they use at exit.
  static Runtime* runtime = new Runtime();
  return *runtime;
}

Runtime::Runtime() : core_(std::make_unique<RuntimeCore>(*this)) {}
Runtime::~Runtime() = default;

// The public face hands the frame to its core.
void Runtime::Step(float rawDeltaTime) { core_->Step(rawDeltaTime); }
void Runtime::Reset() { core_->Reset(); }
void Runtime::SetPaused(bool paused) { core_->SetPaused(paused); }
void Runtime::NotifyQuit() { core_->NotifyQuit(); }
const std::vector<SceneObject*>& Runtime::objects() const { return core_->objects(); }
const std::string& Runtime::activeSceneName() const { return core_->activeSceneName(); }
size_t Runtime::routineCount() const { return core_->routineCount(); }

void Runtime::AddSystem(std::unique_ptr<System> system) {
  systems_.push_back(std::move(system));
  // Stable, so systems with equal frameOrder keep the order in which they were added.
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](auto& a, auto& b) { return a->frameOrder() < b->frameOrder(); });
}

std::vector<System*> RuntimeCore::Systems() const {
  // A snapshot: a system created during a pass joins from the next pass on.
  std::vector<System*> out;
  out.reserve(face_.systems_.size());
  for (auto& s : face_.systems_) out.push_back(s.get());
  return out;
}

// The count is taken once, so behaviours added during the pass wait for the next one. Access is by
// index because the vector may grow meanwhile, and slots of freed behaviours are null.
template <class F>
void RuntimeCore::ForBehaviours(F&& f) {
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->isActiveAndEnabled()) f(b);
  }
}

// ---- frame ----

void RuntimeCore::Step(float rawDeltaTime) {
  // While this is set, FreeObjects leaves the null slots in place, since removing them would shift
  // entries under a running loop.
  inFrame_ = true;
  ++Time::frameCount;

  // 1. scene load
  if (pendingLoad_) {
    // Moved out and cleared before the call, so a load requested from inside load() is kept for
    // the next frame.
    auto load = std::move(pendingLoad_);
    pendingLoad_ = nullptr;
    load();
  }

  // 2. input
  if (face_.readInput) face_.readInput(rawDeltaTime);
  Input::NewFrame(rawDeltaTime);
  for (System* s : Systems()) s->AfterInput();

  // 3. time
  Time::unscaledDeltaTime = rawDeltaTime;
  // The cap applies before the time scale: a raw 0.5 with a maximum of 0.1 and scale 2 gives 0.2.
  // Unscaled time still advances by the full 0.5.
  Time::deltaTime = std::min(rawDeltaTime, Time::maximumDeltaTime) * Time::timeScale;
  Time::time += Time::deltaTime;
  Time::unscaledTime += rawDeltaTime;

  // 4. Start
  {
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
      Behaviour* b = behaviours_[i];
      if (b && !b->started_ && b->isActiveAndEnabled()) {
        // Set before the call, so Start cannot run twice. A behaviour that is inactive now is
        // tried again in later frames.
        b->started_ = true;
        b->Start();
      }
    }
  }

  // 5. physics steps
  accumulator_ += Time::deltaTime;
  const double step = Time::fixedDeltaTime;
  const float frameDelta = Time::deltaTime;
  // Runs as many whole steps as fit and carries the rest over. With a step of 0.02 and a frame of
  // 0.05 there are two steps and 0.01 remains. The 1e-9 keeps rounding from losing a step, and a
  // step of zero skips the loop, which would otherwise not end.
  while (step > 0.0 && accumulator_ >= step - 1e-9) {
    accumulator_ -= step;
    Time::fixedTime += step;
    Time::inFixedStep = true;
    Time::deltaTime = Time::fixedDeltaTime;  // inside a physics step, frame time is the step
    ForBehaviours([](Behaviour* b) { b->FixedUpdate(); });
    for (System* s : Systems()) s->FixedStep(Time::fixedDeltaTime);
    for (System* s : Systems()) s->AfterFixedStep(Time::fixedDeltaTime);
    Time::inFixedStep = false;
    Time::deltaTime = frameDelta;
  }

  // 6. Update
  ForBehaviours([](Behaviour* b) {
    // A behaviour added or enabled after phase 4 has not started yet, so its first Update waits
    // until Start has run in a later frame.
    if (b->started_) b->Update();
  });

  // 7. routines, then delayed calls
  ResumeRoutines(false);
  RunInvokes();

  // 8. systems
  for (System* s : Systems()) s->FrameUpdate(Time::deltaTime);

  // 9. LateUpdate
  ForBehaviours([](Behaviour* b) {
    if (b->started_) b->LateUpdate();
  });

  // 10. render
  for (System* s : Systems()) s->Render();

  // 11. end of frame
  ResumeRoutines(true);
  for (System* s : Systems()) s->EndOfFrame();
  // Destroys are carried out after the other phases, so an object destroyed during the frame stays
  // in memory until here.
  FinishDestroys();
  if (listsHaveGaps_) {  // only when something went: a quiet frame costs nothing per object
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    listsHaveGaps_ = false;
  }
  SweepTasks();
  inFrame_ = false;
}

void RuntimeCore::Reset() {
  // Everything goes, kept objects too: a clean slate for the next test or run.
  std::vector<SceneObject*> roots;
  for (SceneObject* o : objects_)
    if (o && !o->transform()->parent()) roots.push_back(o);
  // Must come before the systems are cleared, because they are told of each freed object through
  // OnObjectDestroyed.
  FreeObjects(roots);
  pendingDestroy_.clear();
  pendingComponentDestroy_.clear();
  for (auto& t : tasks_)
    if (t->root && !t->running) {
      t->root.destroy();
      t->root = {};
    }
  tasks_.clear();
  invokes_.clear();
  owned_.clear();
  objects_.clear();
  behaviours_.clear();
  ++face_.systemsGeneration_;  // before: a system's destructor may look another one up
  face_.systems_.clear();
  face_.sceneLoaded = {};
  pendingLoad_ = nullptr;
  activeScene_.clear();
  activeBuildIndex_ = -1;
  accumulator_ = 0.0;
  batchDepth_ = 0;
  batchCreated_.clear();
  g_quitRequested = false;
  face_.readInput = nullptr;
  Input::Reset();
  Time::Reset();
}

void RuntimeCore::SetPaused(bool paused) {
  ForBehaviours([paused](Behaviour* b) { b->OnApplicationPause(paused); });
  Prefs::OnApplicationPause(paused);
}

void RuntimeCore::NotifyQuit() {
  ForBehaviours([](Behaviour* b) { b->OnApplicationQuit(); });
  Prefs::OnApplicationQuit();
}

void RuntimeCore::NotifySceneLoaded(const nlohmann::json& settings) {
  // Systems hear of the scene before the sceneLoaded listeners do, so listeners find them already
  // set up for it.
  for (System* s : Systems()) s->OnSceneLoaded(settings);
  face_.sceneLoaded.Invoke(activeScene_);
  Trace::Emit("scene", {{"name", activeScene_}, {"index", activeBuildIndex_}});
}

// ---- objects ----

SceneObject* RuntimeCore::NewObject(const std::string& name, Transform* parent) {
  auto obj = std::make_unique<SceneObject>(name);
  SceneObject* raw = obj.get();
  raw->sceneName_ = activeScene_;
  owned_.push_back(std::move(obj));
  objects_.push_back(raw);
  if (parent) {
    // A child takes the scene name of its parent, which need not be the active scene.
    raw->sceneName_ = parent->gameObject()->sceneName();
    raw->transform()->SetParent(parent, false);
  }
  // In a batch awoken_ stays false, which holds back Awake and OnEnable until EndBatch.
  if (inBatch()) batchCreated_.push_back(raw);
  else raw->awoken_ = true;
  return raw;
}

void RuntimeCore::Register(Component* c) {
  if (auto* b = dynamic_cast<Behaviour*>(c)) behaviours_.push_back(b);
  SceneObject* obj = c->gameObject();
  // Deferred cases are picked up by EndBatch. On an awoken but inactive object, Awake waits for
  // OnActiveChanged.
  if (inBatch() || !obj->awoken_) return;
  if (auto* b = dynamic_cast<Behaviour*>(c); b && obj->activeInHierarchy()) {
    b->awoken_ = true;
    b->Awake();
    // A disabled behaviour still gets Awake, only its OnEnable waits. Awake may also disable the
    // behaviour or trigger OnEnable itself, hence both tests.
    if (b->isActiveAndEnabled() && !b->onEnableCalled_) CallOnEnable(b);
  }
}

void RuntimeCore::BeginBatch() { ++batchDepth_; }

void RuntimeCore::EndBatch(const std::vector<SceneObject*>& order) {
  // Batches nest. Only the outermost end wakes objects, and it uses the order passed to that call.
  if (--batchDepth_ > 0) return;
  batchCreated_.clear();
  // The whole batch is marked before the first Awake. A component that an Awake adds to a later
  // object then goes through Register at once instead of being held back.
  for (SceneObject* o : order) o->awoken_ = true;
  for (SceneObject* o : order)
    if (o->alive() && o->activeInHierarchy()) Awaken(o);
}

// Can be called repeatedly on the same object, since the flags let through only the hooks still
// owed. The loop reads the size anew, so components added by a hook are covered.
void RuntimeCore::Awaken(SceneObject* obj) {
  for (size_t i = 0; i < obj->components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(obj->components_[i].get());
    if (!b) continue;
    if (!b->awoken_) {
      b->awoken_ = true;
      b->Awake();
    }
    if (b->isActiveAndEnabled() && !b->onEnableCalled_) CallOnEnable(b);
  }
}

void RuntimeCore::CallOnEnable(Behaviour* b) {
  // Set before the hook, so a state change made inside OnEnable already sees the behaviour as
  // enabled and is paired with OnDisable.
  b->onEnableCalled_ = true;
  b->OnEnable();
}

void RuntimeCore::CallOnDisable(Behaviour* b) {
  b->onEnableCalled_ = false;
  b->OnDisable();
}

// Expects the change to be in place already and wasActive to hold the state before it. Does
// nothing if the effective state is the same.
void RuntimeCore::OnActiveChanged(SceneObject* obj, bool wasActive) {
  bool now = obj->activeInHierarchy();
  if (now == wasActive) return;
  if (now) {
    Walk(obj, [this](SceneObject* o) {
      // A descendant can be switched off itself, or by a hook earlier in the walk, and then stays
      // asleep.
      if (!o->activeInHierarchy()) return;
      for (size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->OnActiveChanged();
      if (o->awoken_) Awaken(o);
    });
  } else {
    Walk(obj, [this](SceneObject* o) {
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
          if (b->onEnableCalled_) CallOnDisable(b);
          // Deactivation ends the routines of enabled and disabled behaviours alike. Delayed calls
          // are not cancelled here.
          StopAllRoutines(b);
        }
        c->OnActiveChanged();
      }
    });
  }
}

// Disabling a behaviour calls OnDisable but leaves its routines running, unlike deactivating its
// object. Enabling one that has not been awake runs Awake first.
void RuntimeCore::OnEnabledChanged(Behaviour* b, bool wasActiveAndEnabled) {
  bool now = b->isActiveAndEnabled();
  if (now && !wasActiveAndEnabled) {
    if (!b->gameObject()->awoken_) return;
    if (!b->awoken_) {
      b->awoken_ = true;
      b->Awake();
    }
    // Tested again, because Awake may have disabled the behaviour or already caused OnEnable.
    if (!b->onEnableCalled_ && b->isActiveAndEnabled()) CallOnEnable(b);
  } else if (!now && wasActiveAndEnabled && b->onEnableCalled_) {
    CallOnDisable(b);
  }
  b->OnActiveChanged();
}

void RuntimeCore::RequestDestroy(SceneObject* obj, float delay) {
  if (!obj->alive()) return;
  // Without a delay the object is hidden at once from Find and AllSceneObjects, though it is freed
  // only at the end of the frame. With a delay it stays visible until its time comes.
  if (delay <= 0.0f) obj->destroyRequested_ = true;
  pendingDestroy_.push_back({obj, Time::time + std::max(0.0f, delay)});
}

void RuntimeCore::RequestDestroy(Component* c) {
  if (!c->alive()) return;
  // Each component is queued once. A second entry would be read after the first had freed the
  // component.
  if (std::find(pendingComponentDestroy_.begin(), pendingComponentDestroy_.end(), c) ==
      pendingComponentDestroy_.end())
    pendingComponentDestroy_.push_back(c);
}

void RuntimeCore::MarkKept(SceneObject* obj) {
  Walk(obj, [](SceneObject* o) { o->sceneName_ = "DontDestroyOnLoad"; });
}

void RuntimeCore::FinishDestroys() {
  // Components first, then objects whose time has come. Destroys requested by OnDestroy
  // during this pass wait for the next frame's end.
  auto comps = std::move(pendingComponentDestroy_);
  pendingComponentDestroy_.clear();
  for (Component* c : comps) {
    if (!c->alive()) continue;
    SceneObject* owner = c->gameObject();
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
      if (b->onEnableCalled_) CallOnDisable(b);
      if (b->awoken_) b->OnDestroy();
      StopAllRoutines(b);
      CancelInvoke(b, nullptr);
      // The slot is nulled, not erased, so the indices of other behaviours stay valid until the
      // frame's final cleanup.
      std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
      listsHaveGaps_ = true;
    }
    // Called while the component is still in its owner's list; erasing it below deletes it.
    c->OnRemoved();
    auto& list = owner->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->get() == c) {
        list.erase(it);
        break;
      }
  }
  std::vector<SceneObject*> due;
  std::vector<std::pair<SceneObject*, double>> later;
  for (auto& [obj, when] : pendingDestroy_) {
    if (when <= Time::time + kTimeEpsilon) due.push_back(obj);
    else later.push_back({obj, when});
  }
  pendingDestroy_ = std::move(later);
  FreeObjects(due);
}

void RuntimeCore::FreeObjects(const std::vector<SceneObject*>& roots) {
  if (roots.empty()) return;  // most frames: nothing is due, and the set below costs per object
  // Objects are freed (their memory) only at the end, so a root taken with an earlier one's
  // subtree reads as dead here instead of dangling.
  std::unordered_set<const SceneObject*> live;
  for (auto& o : owned_) live.insert(o.get());
  std::vector<SceneObject*> all;
  for (SceneObject* obj : roots) {
    // The pointer is looked up among the owned objects before it is used, so a root freed earlier
    // is skipped without being read.
    if (!live.count(obj) || !obj->alive()) continue;
    std::vector<SceneObject*> subtree;
    Walk(obj, [&](SceneObject* o) { subtree.push_back(o); });
    FreeSubtree(obj, subtree);
    all.insert(all.end(), subtree.begin(), subtree.end());
  }
  if (all.empty()) return;
  // The lists are swept once for everything freed: a search per freed object made unloading
  // a scene quadratic in its size.
  const std::unordered_set<const SceneObject*> freed(all.begin(), all.end());
  for (Behaviour*& b : behaviours_)
    if (b && freed.count(b->gameObject())) b = nullptr;
  for (SceneObject*& o : objects_)
    if (o && freed.count(o)) o = nullptr;
  listsHaveGaps_ = true;
  // Drops queued requests that point into the freed subtrees, for example a delayed destroy of a
  // child whose parent went first.
  pendingDestroy_.erase(std::remove_if(pendingDestroy_.begin(), pendingDestroy_.end(),
                                       [&](auto& p) { return freed.count(p.first) > 0; }),
                        pendingDestroy_.end());
  pendingComponentDestroy_.erase(
      std::remove_if(pendingComponentDestroy_.begin(), pendingComponentDestroy_.end(),
                     [&](Component* c) { return freed.count(c->gameObject()) > 0; }),
      pendingComponentDestroy_.end());
  // Free children before parents so no transform outlives its parent's list.
  std::unordered_map<const SceneObject*, std::unique_ptr<SceneObject>> dying;
  // Freed objects move to the back with their order kept, then into a map, so they can be deleted
  // in a chosen order.
  auto kept = std::stable_partition(owned_.begin(), owned_.end(), [&](auto& o) { return !freed.count(o.get()); });
  for (auto it = kept; it != owned_.end(); ++it) dying.emplace(it->get(), std::move(*it));
  owned_.erase(kept, owned_.end());
  // all lists parents before their children, so going backwards frees children first: A, its child
  // B and B's child C go as C, B, A.
  for (auto it = all.rbegin(); it != all.rend(); ++it) dying.erase(*it);
  // Outside a frame no later cleanup in Step is at hand, so the gaps are closed here.
  if (!inFrame_) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
  }
}

// Works in passes over the whole subtree: OnDisable everywhere, then OnDestroy, then removal. The
// hooks can therefore still reach the other objects of the subtree while these are alive. Memory
// is released later by FreeObjects.
void RuntimeCore::FreeSubtree(SceneObject* obj, const std::vector<SceneObject*>& subtree) {
  for (SceneObject* o : subtree) o->destroyRequested_ = true;
  for (SceneObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get()); b && b->onEnableCalled_)
        CallOnDisable(b);
  for (SceneObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i)
      if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get()); b && b->awoken_) b->OnDestroy();
  for (SceneObject* o : subtree) {
    for (System* s : Systems()) s->OnObjectDestroyed(o);
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (auto* b = dynamic_cast<Behaviour*>(c)) {
        StopAllRoutines(b);
        CancelInvoke(b, nullptr);
      }
      c->OnRemoved();
      c->MarkDead();
    }
    o->MarkDead();
  }
  // Only the top needs unlinking from its parent, as the links below it go with the subtree.
  if (Transform* p = obj->transform()->parent()) {
    auto& sib = const_cast<std::vector<Transform*>&>(p->children());
    sib.erase(std::remove(sib.begin(), sib.end(), obj->transform()), sib.end());
  }
}

// ---- routines ----

RoutineHandle RuntimeCore::StartRoutine(Behaviour* owner, Routine routine) {
  // The routine runs up to its first wait before this returns. An inactive object is refused with
  // a warning, while a disabled behaviour on an active object may start one. Refused calls return
  // an empty handle.
  if (!routine.valid() || !owner || !owner->alive()) return {};
  if (!owner->gameObject()->activeInHierarchy()) {
    Log::Warning("Routine couldn't be started because \"" + owner->gameObject()->name() +
                 "\" is inactive");
    return {};
  }
  auto task = std::make_unique<RoutineTask>();
  RoutineTask* t = task.get();
  t->id = nextTask_++;
  t->owner = owner;
  t->ownerLife = owner->lifeToken();
  // The task now owns the coroutine frame, and KillTask destroys it.
  t->root = routine.release();
  // Links the promise to the task, which Suspend and ChildAwaiter need to record waits. Must be
  // set before the first Resume.
  t->root.promise().task = t;
  t->leaf = t->root;
  t->frame = Time::frameCount;
  tasks_.push_back(std::move(task));
  RoutineHandle h{t->id};
  Resume(t);
  return h;
}

void RuntimeCore::Resume(RoutineTask* t) {
  // Saved because a routine may start another one, which nests a Resume inside this one.
  RoutineTask* prev = current_;
  current_ = t;
  t->running = true;
  t->leaf.resume();
  t->running = false;
  current_ = prev;
  // Finished, or stopped while it ran: its frame goes now.
  if (t->stopped || !t->root || t->root.done()) {
    t->stopped = false;
    KillTask(t);
  }
}

void RuntimeCore::KillTask(RoutineTask* t) {
  if (t->done) return;
  // A running coroutine must not be destroyed. It is only marked, and Resume finishes the job once
  // control comes back.
  if (t->running) {
    t->stopped = true;
    return;
  }
  // Set first, because destroying the frame runs destructors of its locals, and a call from there
  // back into KillTask has to return at once. The entry itself stays until SweepTasks.
  t->done = true;
  if (t->root) {
    t->root.destroy();
    t->root = {};
  }
  t->leaf = {};
}

void RuntimeCore::StopRoutine(Behaviour* owner, RoutineHandle h) {
  for (auto& t : tasks_)
    if (t->id == h.id && t->owner == owner) KillTask(t.get());
}

void RuntimeCore::StopAllRoutines(Behaviour* owner) {
  for (size_t i = 0; i < tasks_.size(); ++i)
    if (tasks_[i]->owner == owner) KillTask(tasks_[i].get());
}

size_t RuntimeCore::routineCount() const {
  size_t n = 0;
  for (auto& t : tasks_) n += !t->done && !t->stopped;
  return n;
}

void RuntimeCore::ResumeRoutines(bool endOfFrame) {
  // Routines started during the pass have already run to their first wait, so they are left out
  // here.
  size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineTask* t = tasks_[i].get();
    if (t->done || t->stopped || t->running) continue;
    if (!t->ownerLife->alive) {
      KillTask(t);
      continue;
    }
    bool due = false;
    if (endOfFrame) {
      // Needs no later frame, so a routine that begins this wait during Update resumes in the same
      // frame.
      due = t->wait == WaitKind::EndOfFrame;
    } else if (Time::frameCount > t->frame) {
      // Reached only in a later frame than the one the wait began in. Even a wait of 0 seconds
      // begun in frame 10 resumes in frame 11 at the earliest.
      switch (t->wait) {
        case WaitKind::Seconds: due = Time::time >= t->until - kTimeEpsilon; break;
        case WaitKind::Realtime: due = Time::unscaledTime >= t->until - kTimeEpsilon; break;
        case WaitKind::NextFrame: due = true; break;
        case WaitKind::Until: due = !t->predicate || t->predicate(); break;
        default: break;
      }
    }
    // Checked again because the predicate is user code and may have stopped this very routine.
    if (!due || t->done || t->stopped) continue;
    // Cleared before resuming, since the routine sets its next wait through Suspend while it runs.
    t->wait = WaitKind::None;
    Resume(t);
  }
}

void RuntimeCore::SweepTasks() {
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [](auto& t) { return t->done; }),
               tasks_.end());
}

void RuntimeCore::ScheduleInvoke(Behaviour* owner, const std::string& name, std::function<void()> call,
                             float seconds) {
  invokes_.push_back({owner, owner->lifeToken(), name, std::move(call),
                      Time::time + std::max(0.0f, seconds), nextInvoke_++});
}

void RuntimeCore::CancelInvoke(Behaviour* owner, const std::string* name) {
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                [&](const PendingInvoke& p) {
                                  return p.owner == owner && (!name || p.name == *name);
                                }),
                 invokes_.end());
}

bool RuntimeCore::IsInvoking(const Behaviour* owner, const std::string& name) const {
  for (auto& p : invokes_)
    if (p.owner == owner && p.name == name && p.life->alive) return true;
  return false;
}

void RuntimeCore::RunInvokes() {
  // Due calls are taken out of invokes_ first, because a call may schedule or cancel others and
  // change that list. A call scheduled with no delay from here runs in the next frame.
  std::vector<PendingInvoke> due;
  for (auto it = invokes_.begin(); it != invokes_.end();) {
    if (!it->life->alive) {
      it = invokes_.erase(it);
    } else if (it->due <= Time::time + kTimeEpsilon) {
      due.push_back(std::move(*it));
      it = invokes_.erase(it);
    } else {
      ++it;
    }
  }
  std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& p : due) {
    // An earlier call in this pass may have ended the owner's life.
    if (!p.life->alive) continue;
    if (Trace::enabled())
      Trace::Emit("invoke", {{"object", p.owner->gameObject()->name()}, {"method", p.name}});
    p.call();
  }
}

// ---- coroutine plumbing ----

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(handle h) noexcept {
  // A finished child passes control straight to the coroutine that awaited it, which becomes the
  // leaf again. The outermost one has no parent and returns to Resume, which then frees the task.
  auto& p = h.promise();
  if (p.parent) {
    if (p.task) p.task->leaf = p.parent;
    return p.parent;
  }
  return std::noop_coroutine();
}

// Logs and swallows the exception, so the coroutine goes on to its final suspend and counts as
// finished. It does not reach the frame loop.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Routine stopped by an exception: ") + e.what());
  } catch (...) {
    Log::Error("Routine stopped by an exception");
  }
}

// Makes the child the task's leaf and starts it at once. From then on waits inside the child
// suspend the whole chain, and the parent continues when the child is done.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(handle parent) noexcept {
  auto& cp = child.promise();
  cp.task = parent.promise().task;
  cp.parent = parent;
  if (cp.task) cp.task->leaf = child;
  return child;
}

namespace detail {
void Suspend(Routine::handle h, WaitKind kind, double seconds, std::function<bool()> pred) {
  RoutineTask* t = h.promise().task;
  if (!t) {
    Log::Error("A routine waited without being started; use StartRoutine");
    return;
  }
  // The next Resume enters the coroutine that waited, which may be a nested child and not the
  // root.
  t->leaf = h;
  t->wait = kind;
  t->frame = Time::frameCount;
  // Realtime waits count on the unscaled clock, so time scale does not stretch them.
  // ResumeRoutines compares with the same clock.
  t->until = (kind == WaitKind::Realtime ? Time::unscaledTime : Time::time) + seconds;
  t->predicate = std::move(pred);
}
}  // namespace detail

}  // namespace engine
