// The animator: a controller's state machine playing on one object, and the IK pass.
#include <cmath>
#include <limits>

#include "animation/playback.h"
#include "engine/log.h"
#include "engine/trace.h"

namespace engine {

using anim::TypeWord;

namespace {
// Exit-time hops allowed in one frame; states that end at once cannot spin the frame.
constexpr int kMaxHopsPerFrame = 8;

// Where in [t0, t1] playback reaches a transition's exit time, if it does.
bool ExitReached(float exitTime, const AnimationClip* clip, double t0, double t1, double& at) {
  double len = clip ? clip->length : 0;
  // A state with no clip, or with one of no length, counts as finished, so an exit time can still
  // lead out of it.
  if (len <= 0) {
    at = t0;  // nothing to play: done at once
    return true;
  }
  double te = exitTime * len;
  // A clip that stops stays past its exit time while time runs forwards, so later frames succeed
  // too and a condition may come true late. The exit is then placed at t0, the start of that
  // frame.
  if (!clip->loop) {
    if (t1 < te) return false;
    at = std::max(t0, te);
    return true;
  }
  // From 1 upwards the exit time is one moment, not one per pass: 2.5 on a 2 s clip is 5 s,
  // reached when the frame's span holds 5. Once t0 is past it, the transition is no longer found.
  if (exitTime >= 1) {
    if (t0 > te || t1 < te) return false;
    at = te;
    return true;
  }
  // Below 1 on a loop: the same point of every pass.
  double c = te + std::ceil((t0 - te) / len) * len;
  // c is the first such point at or after t0. With a 2 s clip, exit time 0.75 and a frame from 3.0
  // to 3.6, te is 1.5, the ceil gives 1 and c is 3.5, inside the frame. Rounding can leave c just
  // below t0, so it then moves on one pass.
  if (c < t0) c += len;
  if (c > t1) return false;
  at = c;
  return true;
}
}  // namespace

void Animator::Reflect(Reflector& r) {
  r.field("controller", controller);
  r.field("speed", speed);
  r.field("applyRootMotion", applyRootMotion);
}

void Animator::OnAttached() {
  Runtime::Get().GetSystem<anim::AnimatorSystem>().Add(this);
  // Nothing is registered with the IK system: its update walks the animators that AnimatorSystem
  // holds.
  Runtime::Get().GetSystem<anim::AnimatorIKSystem>();
}

void Animator::OnRemoved() {
  if (auto* s = Runtime::Get().FindSystem<anim::AnimatorSystem>()) s->Remove(this);
}

// Binds on first use and again when the controller changes, so methods that read bound_, state_ or
// values_ call this first. Comparing the instance id as well as the address catches a new
// controller placed where an old one was. A rebind drops the current state and resets the
// parameter values, which share their index with the controller's parameters. A null caller means
// no warning.
bool Animator::EnsureReady(const char* caller) const {
  const AnimatorController* c = controller.get();
  if (c != bound_ || (c && boundId_ != c->instanceId())) {
    bound_ = c;
    boundId_ = c ? c->instanceId() : 0;
    state_ = -1;
    time_ = 0;
    values_.clear();
    if (c) {
      for (const AnimatorParameter& p : c->parameters) values_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
      // An unknown entry name gives a negative index and falls back to state 0. With no states,
      // state_ stays -1 and the method still returns true, so callers must also test current().
      int entry = c->entryState.empty() ? 0 : c->StateIndex(c->entryState);
      if (!c->states.empty()) Enter(std::max(entry, 0), 0);
    }
  }
  if (!c && caller && !warnedNoController_) {
    warnedNoController_ = true;
    Log::Warning(std::string("Animator on \"") + gameObject()->name() + "\" has no controller (" + caller + ")");
  }
  return c != nullptr;
}

void Animator::Enter(int stateIndex, double time) const {
  state_ = stateIndex;
  time_ = time;
  if (Trace::enabled())
    Trace::Emit("anim", {{"object", gameObject()->name()}, {"state", bound_->states[static_cast<size_t>(stateIndex)].name}});
}

const AnimatorState* Animator::current() const {
  if (!bound_ || state_ < 0 || static_cast<size_t>(state_) >= bound_->states.size()) return nullptr;
  return &bound_->states[static_cast<size_t>(state_)];
}

// Gives null for an unknown name or a wrong type, so setters do nothing and getters return false
// or zero. The warned set belongs to the controller, so animators sharing it warn once between
// them. The type key includes the caller, so SetBool and GetBool warn separately.
const AnimatorParameter* Animator::Param(const std::string& name, AnimatorParameterType wanted,
                                         const char* caller) const {
  if (!EnsureReady(caller)) return nullptr;
  int i = bound_->ParameterIndex(name);
  if (i < 0) {
    if (bound_->warned.insert("parameter " + name).second)
      Log::Warning("Animator on \"" + gameObject()->name() + "\": parameter \"" + name +
                   "\" does not exist in controller \"" + bound_->name + "\"");
    return nullptr;
  }
  const AnimatorParameter& p = bound_->parameters[static_cast<size_t>(i)];
  if (p.type != wanted) {
    if (bound_->warned.insert(std::string("type ") + name + " " + caller).second)
      Log::Warning("Animator on \"" + gameObject()->name() + "\": " + caller + " on parameter \"" + name +
                   "\" of controller \"" + bound_->name + "\", which is a " + TypeWord(p.type) + ", not a " +
                   TypeWord(wanted));
    return nullptr;
  }
  return &p;
}

Animator::Value& Animator::ValueOf(const AnimatorParameter* p) const {
  // The pointer's offset in the parameter list is the index into values_, so p must point into
  // that list, as the result of Param does, not at a copy.
  return values_[static_cast<size_t>(p - bound_->parameters.data())];
}

// A trigger is a stored flag. It stays set from frame to frame until a transition that tests it is
// taken, ResetTrigger clears it or a rebind resets it.
void Animator::SetTrigger(const std::string& name) {
  if (auto* p = Param(name, AnimatorParameterType::Trigger, "SetTrigger")) ValueOf(p).b = true;
}
void Animator::ResetTrigger(const std::string& name) {
  if (auto* p = Param(name, AnimatorParameterType::Trigger, "ResetTrigger")) ValueOf(p).b = false;
}
void Animator::SetBool(const std::string& name, bool value) {
  if (auto* p = Param(name, AnimatorParameterType::Bool, "SetBool")) ValueOf(p).b = value;
}
bool Animator::GetBool(const std::string& name) const {
  auto* p = Param(name, AnimatorParameterType::Bool, "GetBool");
  return p ? ValueOf(p).b : false;
}
void Animator::SetFloat(const std::string& name, float value) {
  if (auto* p = Param(name, AnimatorParameterType::Float, "SetFloat")) ValueOf(p).f = value;
}
float Animator::GetFloat(const std::string& name) const {
  auto* p = Param(name, AnimatorParameterType::Float, "GetFloat");
  return p ? ValueOf(p).f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
  if (auto* p = Param(name, AnimatorParameterType::Int, "SetInteger")) ValueOf(p).i = value;
}
int Animator::GetInteger(const std::string& name) const {
  auto* p = Param(name, AnimatorParameterType::Int, "GetInteger");
  return p ? ValueOf(p).i : 0;
}


bool Animator::HasParameter(const std::string& name) const {
  return EnsureReady(nullptr) && bound_->ParameterIndex(name) >= 0;
}

bool Animator::HasState(const std::string& stateName) const {
  return EnsureReady(nullptr) && bound_->StateIndex(stateName) >= 0;
}

void Animator::Play(const std::string& stateName) {
  // Minus infinity stands for no time given: a state that is already current then plays on instead
  // of restarting.
  Play(stateName, -1, -std::numeric_limits<float>::infinity());
}

void Animator::Play(const std::string& stateName, int /*layer*/, float normalizedTime) {
  if (!EnsureReady("Play")) return;
  int i = bound_->StateIndex(stateName);
  if (i < 0) {
    if (bound_->warned.insert("state " + stateName).second)
      Log::Warning("Animator on \"" + gameObject()->name() + "\": no state \"" + stateName +
                   "\" in controller \"" + bound_->name + "\"");
    return;
  }
  bool keepTime = std::isinf(normalizedTime) && normalizedTime < 0;
  if (keepTime && i == state_) return;
  const AnimationClip* clip = bound_->states[static_cast<size_t>(i)].clip;
  double len = clip ? clip->length : 0;
  // An explicit time restarts even the current state: 0.5 on a 2 s clip enters at 1 s. Without one
  // a new state starts at 0, which also keeps minus infinity out of a product that is NaN for a
  // length of 0.
  Enter(i, keepTime ? 0.0 : static_cast<double>(normalizedTime) * len);
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight) {
  lookAt_.weight = Mathf::Clamp01(weight);
  lookAt_.bodyWeight = Mathf::Clamp01(bodyWeight);
  lookAt_.headWeight = Mathf::Clamp01(headWeight);
  lookAt_.eyesWeight = Mathf::Clamp01(eyesWeight);
  lookAt_.clampWeight = Mathf::Clamp01(clampWeight);
}

void Animator::SetLookAtPosition(Vector3 position) { lookAt_.position = position; }

std::string Animator::GetCurrentStateName() const {
  EnsureReady(nullptr);
  const AnimatorState* s = current();
  return s ? s->name : std::string();
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (layer != 0) return info;
  EnsureReady(nullptr);
  const AnimatorState* s = current();
  if (!s) return info;
  info.name = s->name;
  info.speed = s->speed;
  info.length = s->clip ? s->clip->length : 0;
  info.loop = s->clip && s->clip->loop;
  // Not wrapped: 5 s into a 2 s loop reads 2.5. A state with nothing to play reads 1, as if
  // finished, which agrees with ExitReached.
  info.normalizedTime = info.length > 0 ? static_cast<float>(time_ / info.length) : 1.0f;
  return info;
}

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    int i = bound_->ParameterIndex(c.parameter);
    if (i < 0) {
      if (bound_->warned.insert("parameter " + c.parameter).second)
        Log::Warning("Animator on \"" + gameObject()->name() + "\": a transition to \"" + t.to +
                     "\" tests parameter \"" + c.parameter + "\", which does not exist in controller \"" +
                     bound_->name + "\"");
      return false;
    }
    const Value& v = values_[static_cast<size_t>(i)];
    bool isInt = bound_->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Int;
    double x = isInt ? static_cast<double>(v.i) : static_cast<double>(v.f);
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v.b; break;
      case AnimatorConditionMode::IfNot: ok = !v.b; break;
      case AnimatorConditionMode::Greater: ok = x > c.threshold; break;
      case AnimatorConditionMode::Less: ok = x < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = x == static_cast<double>(c.threshold); break;
      case AnimatorConditionMode::NotEqual: ok = x != static_cast<double>(c.threshold); break;
    }
    if (!ok) return false;
  }
  return true;
}

// Runs when a transition is taken, not when it is tested, so a trigger waits until it is used.
// Triggers that this transition does not name stay set.
void Animator::Consume(const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions) {
    int i = bound_->ParameterIndex(c.parameter);
    if (i >= 0 && bound_->parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Trigger)
      values_[static_cast<size_t>(i)].b = false;
  }
}

namespace {
bool LeavesFrom(const AnimatorTransition& t, const AnimatorState& cur) {
  if (t.anyState) return t.to != cur.name || t.canTransitionToSelf;
  return t.from == cur.name;
}
}  // namespace

// Transitions on conditions alone: any-state ones first, then the current state's.
const AnimatorTransition* Animator::ConditionTransition() const {
  const AnimatorState* cur = current();
  if (!cur) return nullptr;
  // Within a pass the first match in list order wins. A transition with neither exit time nor
  // conditions is not taken, and one to an unknown state is skipped, so Enter gets a valid index.
  for (int pass = 0; pass < 2; ++pass)
    for (const AnimatorTransition& t : bound_->transitions) {
      if (t.anyState != (pass == 0) || t.hasExitTime || t.conditions.empty()) continue;
      if (bound_->StateIndex(t.to) < 0) continue;
      if (LeavesFrom(t, *cur) && ConditionsHold(t)) return &t;
    }
  return nullptr;
}

// One frame runs in a fixed order: at most one condition transition, then playback with its
// exit-time hops, then the pose, then the events. Events are gathered on the way and fired last,
// since a handler may call Play or set parameters and would disturb the hops.
void Animator::Advance(float dt) {
  if (dt <= 0) return;  // paused game time freezes the pose and the state machine
  if (!EnsureReady(nullptr) || !current()) return;
  const AnimatorController& c = *bound_;
  std::vector<anim::PendingEvent> events;
  std::vector<const AnimationEvent*> passed;
  auto collect = [&](const AnimationClip* clip, double t0, double t1) {
    if (!clip || t1 == t0) return;
    passed.clear();
    anim::CollectEvents(*clip, t0, t1, passed);
    for (const AnimationEvent* e : passed) events.push_back({clip, e});
  };

  if (const AnimatorTransition* t = ConditionTransition()) {
    Consume(*t);
    Enter(c.StateIndex(t->to), 0);
  }

  double remaining = static_cast<double>(dt) * speed;
  for (int hop = 0; hop < kMaxHopsPerFrame; ++hop) {
    const AnimatorState& st = c.states[static_cast<size_t>(state_)];
    double d = remaining * st.speed;
    double t0 = time_, t1 = t0 + d;
    const AnimatorTransition* best = nullptr;
    double bestAt = std::numeric_limits<double>::infinity();
    for (int pass = 0; pass < 2; ++pass)
      for (const AnimatorTransition& t : c.transitions) {
        if (t.anyState != (pass == 0) || !t.hasExitTime || !LeavesFrom(t, st)) continue;
        if (c.StateIndex(t.to) < 0) continue;
        double at;
        // The earliest exit point wins. At equal times the one found first stays, so any-state
        // transitions beat the state's own and list order settles the rest.
        if (!ExitReached(t.exitTime, st.clip, t0, t1, at) || at >= bestAt) continue;
        if (!ConditionsHold(t)) continue;
        best = &t;
        bestAt = at;
      }
    if (!best) {
      collect(st.clip, t0, t1);
      time_ = t1;
      break;
    }
    collect(st.clip, t0, bestAt);
    // Hands the unplayed part to the next state, free of this state's speed. With 0.5 remaining,
    // state speed 2, t0 at 1.5 and an exit at 2.0, d is 1 and t1 is 2.5: half the span is left, so
    // remaining becomes 0.25.
    remaining = d != 0 ? remaining * (t1 - bestAt) / d : 0;
    Consume(*best);
    Enter(c.StateIndex(best->to), 0);
  }

  // When the hops run out, the leftover time is dropped and the last state entered shows at time
  // 0. States passed through add their events but no pose.
  const AnimatorState& st = c.states[static_cast<size_t>(state_)];
  if (st.clip) anim::ApplyClip(*st.clip, gameObject(), anim::SampleTime(*st.clip, time_), applyRootMotion, bindings_);
  anim::FireEvents(gameObject(), events, warnedEvents_);
}

namespace anim {

void AnimatorSystem::FrameUpdate(float dt) {
  ForEach([dt](Animator* a) { a->Advance(dt); });
}

void AnimatorIKSystem::FrameUpdate(float dt) {
  if (dt <= 0) return;
  auto* animators = Runtime::Get().FindSystem<AnimatorSystem>();
  if (!animators) return;
  animators->ForEach([](Animator* a) {
    if (!a->controller) return;
    // A look-at holds for one pass: it ends when no behaviour sets it again.
    a->SetLookAtWeight(0.0f);
    a->gameObject()->SendAnimatorIK(0);
  });
}

}  // namespace anim

}  // namespace engine
