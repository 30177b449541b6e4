/*
 * Animates transforms and plain float values over time, alone or arranged on a sequence's
 * timeline. A factory call builds a core from two closures, one reading the start value and one
 * writing the blend, and hands it to the system, which shares ownership with the returned handle.
 * Each frame the system advances the core's clock and calls Goto, which eases the fraction and
 * writes the value; the completion callback follows. A tween added to a sequence leaves the
 * system's walk and is driven by the sequence's Goto instead, so it must be added before it
 * starts.
 */
#include "engine/tween.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {

namespace detail {

// Durations are floats summed in doubles; a microsecond of slack keeps exact frame counts exact.
constexpr double kEndSlack = 1e-6;

// What tweens and sequences share: a clock that starts after a delay, and an end.
struct Playable {
  virtual ~Playable() = default;

  float delay = 0.0f;
  double elapsed = 0.0;  // seconds since the first frame, delay included
  // FrameUpdate adds no time in this frame, so a tween made during the walk first shows its start
  // value.
  int createdFrame = 0;
  bool started = false;    // the delay is over and the start value was read
  bool completed = false;  // reached the end
  // Apart from `completed`: Goto sets that one, and the playable stays active until FireComplete
  // has been called.
  bool completeFired = false;
  bool killed = false;
  bool paused = false;
  bool nested = false;  // a step of a sequence, played by it
  std::function<void()> onComplete;

  bool active() const { return !killed && !completeFired; }
  virtual double length() const = 0;  // without the delay
  virtual bool TargetLost() const = 0;
  // Brings the value to local time `t` (delay included).
  virtual void Goto(double t) = 0;

  // The flag is set before the callback runs, so a callback that calls Kill(true) on its own
  // handle finds it inactive and cannot fire it twice.
  void FireComplete() {
    if (completeFired) return;
    completeFired = true;
    if (onComplete) {
      auto fn = onComplete;  // the callback may drop the last handle to us
      fn();
    }
  }
};

struct TweenCore : Playable {
  Ease ease = Ease::OutQuad;
  float dur = 0.0f;
  Ref<SceneObject> target;
  // Tells a tween that never had a target, as from Tween::To, from one whose target is gone; the
  // Ref is empty in both cases.
  bool hasTarget = false;
  Ref<SceneObject> link;
  bool hasLink = false;
  std::function<void()> begin;                 // reads the start value
  std::function<void(float, bool)> apply;      // eased fraction, whether this is the end

  double length() const override { return dur; }
  bool TargetLost() const override { return (hasTarget && !target) || (hasLink && !link); }
  // Does nothing until the delay is over, then reads the start value once, so changes made to the
  // target during the delay are respected. With delay 0.5 and duration 2, t = 1.5 gives local 1.0
  // and fraction 0.5, which OutQuad turns into 0.75.
  void Goto(double t) override {
    if (completed || t < delay) return;
    if (!started) {
      started = true;
      if (begin) begin();
    }
    double local = t - delay;
    // A zero duration ends here at once, which also keeps the division below from dividing by
    // zero. An infinite `t`, as passed by Kill, ends here too.
    bool end = dur <= 0.0f || local >= dur - kEndSlack;
    float frac = end ? 1.0f : static_cast<float>(local / dur);
    if (apply) apply(EaseValue(ease, frac), end);
    if (end) completed = true;
  }
};

struct SequenceCore : Playable {
  // Holds either a tween or a callback; `at` counts from the end of the sequence's own delay.
  struct Step {
    double at = 0.0;
    std::shared_ptr<TweenCore> tween;
    std::function<void()> callback;
    // Goto walks all steps again on every frame, so without this a callback would run once per
    // frame.
    bool called = false;
  };
  std::vector<Step> steps;
  double end = 0.0;        // where the next appended step goes
  double lastStart = 0.0;  // start of the step appended last (for Join)

  double length() const override { return end; }
  // One lost target ends the whole sequence. A step that was killed is left out, so the others can
  // play on without it.
  bool TargetLost() const override {
    for (auto& s : steps)
      if (s.tween && !s.tween->killed && s.tween->TargetLost()) return true;
    return false;
  }
  // Plays the steps in the order they were added. A long frame that passes several steps finishes
  // each one, callback included, before the next reads its start value, so chained moves of one
  // object pick up where the last ended.
  void Goto(double t) override {
    if (completed || t < delay) return;
    started = true;
    double local = t - delay;
    // By index: a callback may append to this very sequence.
    for (size_t i = 0; i < steps.size(); ++i) {
      // Checked at each step because the callback of an earlier one may have killed this sequence.
      if (killed) return;
      if (local < steps[i].at - kEndSlack) continue;
      if (steps[i].callback) {
        if (!steps[i].called) {
          steps[i].called = true;
          // A copy, since appending from inside the callback may reallocate `steps` and destroy
          // the function while it runs.
          auto fn = steps[i].callback;
          fn();
        }
        continue;
      }
      std::shared_ptr<TweenCore> tw = steps[i].tween;
      // A killed step is skipped but keeps its slot: later steps do not move forward.
      if (!tw || tw->killed || tw->completeFired) continue;
      // The tween takes its own delay off this time, which is why Append counts the delay into
      // `end`.
      tw->Goto(local - steps[i].at);
      // The system's walk passes over nested tweens, so their completion has to be fired here.
      if (tw->completed) tw->FireComplete();
    }
    // `end` is read after the loop, so steps appended by a callback extend the sequence before it
    // can complete.
    if (!killed && local >= end - kEndSlack) completed = true;
  }
};

}  // namespace detail

using detail::Playable;
using detail::SequenceCore;
using detail::TweenCore;

// Plays the top-level tweens and sequences in phase 8 (order 50).
class TweenSystem : public System {
 public:
  ~TweenSystem() override {
    // Handles outlive a runtime reset; they must read as inactive, never run again.
    for (auto& p : active_) p->killed = true;
  }
  int frameOrder() const override { return 50; }

  // The system's list holds the core as well, so a tween plays on when its handle is dropped.
  static Tween Start(std::shared_ptr<TweenCore> core) {
    Runtime::Get().GetSystem<TweenSystem>().Add(core);
    return Tween(std::move(core));
  }
  static Sequence Start(std::shared_ptr<SequenceCore> core) {
    Runtime::Get().GetSystem<TweenSystem>().Add(core);
    return Sequence(std::move(core));
  }
  static const std::shared_ptr<TweenCore>& CoreOf(const Tween& t) { return t.core_; }

  void Add(std::shared_ptr<Playable> p) {
    p->createdFrame = Time::frameCount;
    active_.push_back(std::move(p));
  }

  void FrameUpdate(float dt) override {
    const int frame = Time::frameCount;
    // By index: callbacks may start new tweens; they join this walk with no time added.
    for (size_t i = 0; i < active_.size(); ++i) {
      // A copy keeps the core alive if a callback grows or clears the list during this step.
      std::shared_ptr<Playable> p = active_[i];
      if (!p->active() || p->nested) continue;
      // Must come before Goto, because the closures hold a raw Transform pointer. It also precedes
      // the pause check, so a paused tween is dropped when its target goes.
      if (p->TargetLost()) {
        p->killed = true;
        continue;
      }
      if (p->paused) continue;
      if (p->createdFrame != frame) p->elapsed += dt;
      p->Goto(p->elapsed);
      // A setter or step callback may have killed the playable during Goto; then no completion is
      // reported.
      if (p->completed && !p->killed) p->FireComplete();
    }
    // Entries leave only after the walk, so its indices stay valid. Nested tweens go too; their
    // sequence holds them from then on.
    std::erase_if(active_, [](const std::shared_ptr<Playable>& p) { return !p->active() || p->nested; });
  }

  // Ended and nested entries can linger until the next sweep, so they are filtered out here.
  int Count() const {
    return static_cast<int>(std::count_if(active_.begin(), active_.end(),
                                          [](auto& p) { return p->active() && !p->nested; }));
  }
  // May be called from a callback inside FrameUpdate: the walk then sees an empty list and stops.
  // No completion callbacks run.
  void KillAll() {
    for (auto& p : active_) p->killed = true;
    active_.clear();
  }

 private:
  std::vector<std::shared_ptr<Playable>> active_;
};

namespace {

// A negative duration becomes 0, which finishes on the first Goto after the delay. The Ref to the
// game object is what lets TargetLost notice that the captured Transform may no longer be used.
std::shared_ptr<TweenCore> NewCore(Transform* target, float duration) {
  auto core = std::make_shared<TweenCore>();
  core->dur = std::max(0.0f, duration);
  core->target = target->gameObject();
  core->hasTarget = true;
  return core;
}

// The returned handle has no core, so chained calls such as SetEase do nothing on it.
Tween Refuse(const char* what) {
  Log::Error(std::string("Tween::") + what + ": no target transform");
  return Tween();
}

enum class Space { World, Local };

Vector3 ReadPosition(const Transform* t, Space s) { return s == Space::World ? t->position() : t->localPosition(); }
void WritePosition(Transform* t, Space s, Vector3 v) {
  if (s == Space::World) t->setPosition(v);
  else t->setLocalPosition(v);
}

Tween PositionTween(Transform* target, Vector3 to, float duration, Space space) {
  auto core = NewCore(target, duration);
  // Shared, because `begin` writes it and `apply` reads it from a separate closure.
  auto from = std::make_shared<Vector3>();
  core->begin = [target, from, space] { *from = ReadPosition(target, space); };
  // The last call writes `to` itself, free of rounding error. The blend is unclamped so that Back
  // and Elastic curves can overshoot.
  core->apply = [target, from, to, space](float e, bool end) {
    WritePosition(target, space, end ? to : Vector3::LerpUnclamped(*from, to, e));
  };
  return TweenSystem::Start(std::move(core));
}

// One coordinate; the other two are read afresh every frame so tweens on other axes combine.
Tween AxisTween(Transform* target, int axis, float to, float duration, Space space) {
  auto core = NewCore(target, duration);
  auto from = std::make_shared<float>();
  core->begin = [target, from, axis, space] { *from = ReadPosition(target, space)[axis]; };
  core->apply = [target, from, to, axis, space](float e, bool end) {
    Vector3 p = ReadPosition(target, space);
    p[axis] = end ? to : Mathf::LerpUnclamped(*from, to, e);
    WritePosition(target, space, p);
  };
  return TweenSystem::Start(std::move(core));
}

// The angles become one orientation up front and the blend runs between orientations, so extra
// full turns in `euler` are lost.
Tween RotationTween(Transform* target, Vector3 euler, float duration, Space space) {
  auto core = NewCore(target, duration);
  const Quaternion to = Quaternion::Euler(euler);
  auto from = std::make_shared<Quaternion>();
  core->begin = [target, from, space] {
    *from = space == Space::World ? target->rotation() : target->localRotation();
  };
  core->apply = [target, from, to, space](float e, bool end) {
    Quaternion q = end ? to : Quaternion::SlerpUnclamped(*from, to, e);
    if (space == Space::World) target->setRotation(q);
    else target->setLocalRotation(q);
  };
  return TweenSystem::Start(std::move(core));
}

}  // namespace

Tween Tween::Move(Transform* target, Vector3 to, float duration) {
  return target ? PositionTween(target, to, duration, Space::World) : Refuse("Move");
}
Tween Tween::MoveLocal(Transform* target, Vector3 to, float duration) {
  return target ? PositionTween(target, to, duration, Space::Local) : Refuse("MoveLocal");
}
// The second argument indexes the vector: 0 is x, 1 is y, 2 is z.
Tween Tween::MoveX(Transform* target, float to, float duration) {
  return target ? AxisTween(target, 0, to, duration, Space::World) : Refuse("MoveX");
}
Tween Tween::MoveY(Transform* target, float to, float duration) {
  return target ? AxisTween(target, 1, to, duration, Space::World) : Refuse("MoveY");
}
Tween Tween::MoveZ(Transform* target, float to, float duration) {
  return target ? AxisTween(target, 2, to, duration, Space::World) : Refuse("MoveZ");
}
Tween Tween::LocalMoveX(Transform* target, float to, float duration) {
  return target ? AxisTween(target, 0, to, duration, Space::Local) : Refuse("LocalMoveX");
}
Tween Tween::LocalMoveY(Transform* target, float to, float duration) {
  return target ? AxisTween(target, 1, to, duration, Space::Local) : Refuse("LocalMoveY");
}
Tween Tween::LocalMoveZ(Transform* target, float to, float duration) {
  return target ? AxisTween(target, 2, to, duration, Space::Local) : Refuse("LocalMoveZ");
}
Tween Tween::Rotate(Transform* target, Vector3 euler, float duration) {
  return target ? RotationTween(target, euler, duration, Space::World) : Refuse("Rotate");
}
Tween Tween::LocalRotate(Transform* target, Vector3 euler, float duration) {
  return target ? RotationTween(target, euler, duration, Space::Local) : Refuse("LocalRotate");
}
Tween Tween::Scale(Transform* target, Vector3 to, float duration) {
  if (!target) return Refuse("Scale");
  auto core = NewCore(target, duration);
  auto from = std::make_shared<Vector3>();
  core->begin = [target, from] { *from = target->localScale(); };
  core->apply = [target, from, to](float e, bool end) {
    target->setLocalScale(end ? to : Vector3::LerpUnclamped(*from, to, e));
  };
  return TweenSystem::Start(std::move(core));
}
Tween Tween::Scale(Transform* target, float to, float duration) {
  return Scale(target, Vector3(to, to, to), duration);
}

// Sets no target, so unless SetLink is used nothing but Kill or KillAllTweens stops it early. The
// getter is called once, when the delay is over.
Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float to,
                float duration) {
  if (!getter || !setter) {
    Log::Error("Tween::To: getter and setter are both needed");
    return Tween();
  }
  auto core = std::make_shared<TweenCore>();
  core->dur = std::max(0.0f, duration);
  auto from = std::make_shared<float>();
  core->begin = [getter = std::move(getter), from] { *from = getter(); };
  core->apply = [setter = std::move(setter), from, to](float e, bool end) {
    setter(end ? to : Mathf::LerpUnclamped(*from, to, e));
  };
  return TweenSystem::Start(std::move(core));
}

Tween& Tween::SetEase(Ease ease) {
  if (core_) core_->ease = ease;
  return *this;
}
// Ignored once the start value has been read. Set it before adding the tween to a sequence, which
// reads the delay at that moment to place the later steps.
Tween& Tween::SetDelay(float seconds) {
  if (core_ && !core_->started) core_->delay = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> onComplete) {
  if (core_) core_->onComplete = std::move(onComplete);
  return *this;
}
// Ties the tween to the life of a second object: when that is gone, the tween is killed without
// its callback. A null object leaves an earlier link in place.
Tween& Tween::SetLink(const SceneObject* object) {
  if (core_ && object) {
    core_->link = const_cast<SceneObject*>(object);
    core_->hasLink = true;
  }
  return *this;
}
Tween& Tween::SetLink(const Component* component) {
  return component ? SetLink(component->gameObject()) : *this;
}

// With `complete`, infinite time skips any remaining delay, reads the start value if that is still
// due and writes the end value, then the callback runs. If the target is lost, nothing is written
// and no callback runs.
void Tween::Kill(bool complete) {
  if (!core_ || !core_->active()) return;
  if (complete && !core_->TargetLost()) {
    core_->Goto(std::numeric_limits<double>::infinity());
    core_->killed = true;
    core_->FireComplete();
  }
  core_->killed = true;
}
// The walk then skips the tween without adding time, so Play resumes from the same point.
void Tween::Pause() {
  if (core_) core_->paused = true;
}
void Tween::Play() {
  if (core_) core_->paused = false;
}
bool Tween::IsActive() const { return core_ && core_->active(); }
bool Tween::IsPlaying() const { return IsActive() && !core_->paused; }
float Tween::duration() const { return core_ ? core_->dur : 0.0f; }

// ---- Sequence ----

Sequence Sequence::Create() { return TweenSystem::Start(std::make_shared<SequenceCore>()); }

namespace {
// A new tween is already in the system's list, so it has to be adopted before the walk starts it.
// Refusing nested ones keeps a tween from being driven by two sequences.
bool Adoptable(const std::shared_ptr<TweenCore>& t, const char* what) {
  if (!t) {
    Log::Error(std::string("Sequence::") + what + ": empty tween");
    return false;
  }
  if (t->nested || t->started || !t->active()) {
    Log::Error(std::string("Sequence::") + what +
               ": the tween has already started, ended or joined a sequence");
    return false;
  }
  return true;
}
}  // namespace

// With `end` at 2, a tween of delay 0.5 and duration 1 gets `at` 2 and moves `end` to 3.5.
Sequence& Sequence::Append(Tween tween) {
  const auto& t = TweenSystem::CoreOf(tween);
  if (!core_ || !Adoptable(t, "Append")) return *this;
  t->nested = true;
  core_->lastStart = core_->end;
  core_->steps.push_back({core_->end, t, nullptr, false});
  core_->end += t->delay + t->dur;
  return *this;
}

// Starts with the step appended last and leaves `lastStart` alone, so several joins share one
// start. With `lastStart` 2 and `end` 3.5, joining a 3 second tween gives max(3.5, 5) = 5.
Sequence& Sequence::Join(Tween tween) {
  const auto& t = TweenSystem::CoreOf(tween);
  if (!core_ || !Adoptable(t, "Join")) return *this;
  t->nested = true;
  core_->steps.push_back({core_->lastStart, t, nullptr, false});
  core_->end = std::max(core_->end, core_->lastStart + t->delay + t->dur);
  return *this;
}

// The gap counts as the last step, so a Join after it starts when the gap does.
Sequence& Sequence::AppendInterval(float seconds) {
  if (core_) {
    core_->lastStart = core_->end;
    core_->end += std::max(0.0f, seconds);
  }
  return *this;
}

// Takes no time: `end` stays put, and the next appended step starts at the same moment.
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (core_ && callback) {
    core_->lastStart = core_->end;
    core_->steps.push_back({core_->end, nullptr, std::move(callback), false});
  }
  return *this;
}

Sequence& Sequence::SetDelay(float seconds) {
  if (core_ && !core_->started) core_->delay = std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> onComplete) {
  if (core_) core_->onComplete = std::move(onComplete);
  return *this;
}

void Sequence::Kill(bool complete) {
  if (!core_ || !core_->active()) return;
  if (complete && !core_->TargetLost()) {
    // Each step receives infinite time as well, so all unfinished tweens jump to their ends and
    // pending callbacks run, in order.
    core_->Goto(std::numeric_limits<double>::infinity());
    // A step's callback may have killed the sequence on the way; its own completion callback is
    // then skipped.
    if (!core_->killed) {
      core_->killed = true;
      core_->FireComplete();
    }
  }
  core_->killed = true;
}
void Sequence::Pause() {
  if (core_) core_->paused = true;
}
void Sequence::Play() {
  if (core_) core_->paused = false;
}
bool Sequence::IsActive() const { return core_ && core_->active(); }
bool Sequence::IsPlaying() const { return IsActive() && !core_->paused; }
// Leaves out the sequence's delay, and grows as steps are added.
float Sequence::duration() const { return core_ ? static_cast<float>(core_->end) : 0.0f; }

int ActiveTweenCount() {
  auto* s = Runtime::Get().FindSystem<TweenSystem>();
  return s ? s->Count() : 0;
}

void KillAllTweens() {
  if (auto* s = Runtime::Get().FindSystem<TweenSystem>()) s->KillAll();
}

}  // namespace engine
