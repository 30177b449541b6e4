// The simple clip player: named clips played one at a time, forwards or backwards.
#include "animation/playback.h"
#include "engine/log.h"
#include "engine/trace.h"

namespace engine {

float AnimationState::normalizedTime() const {
  float len = length();
  return len > 0 ? static_cast<float>(time_ / len) : 0.0f;
}

// Moves the time alone: no events are passed, and the pose follows at the next Advance if the
// state is playing.
void AnimationState::setNormalizedTime(float t) { time_ = static_cast<double>(t) * length(); }

void Animation::Reflect(Reflector& r) {
  r.field("clip", clip);
  r.field("clips", clips);
  r.field("playAutomatically", playAutomatically);
}

void Animation::OnAttached() { Runtime::Get().GetSystem<anim::ClipPlayerSystem>().Add(this); }

void Animation::OnRemoved() {
  if (auto* s = Runtime::Get().FindSystem<anim::ClipPlayerSystem>()) s->Remove(this);
}

void Animation::OnEnable() {
  if (playAutomatically && clip) Play();
}

// States follow the clip list; a clip added to the fields later gets its state on next use.
void Animation::SyncStates() {
  // The clip pointer decides, not the name, so a clip in both fields, or already added under
  // another name, gets no second state. States of clips taken off the list stay.
  auto add = [this](AnimationClip* c) {
    if (!c) return;
    for (auto& s : states_)
      if (s->clip_.get() == c) return;
    auto s = std::make_unique<AnimationState>();
    s->name_ = c->name;
    s->clip_ = c;
    states_.push_back(std::move(s));
  };
  add(clip.get());
  for (auto& c : clips) add(c.get());
}

void Animation::AddClip(AnimationClip* c, const std::string& name) {
  if (!c) return;
  std::string n = name.empty() ? c->name : name;
  // A known name keeps its state, with its time, speed and playing flag, and just changes clip.
  for (auto& s : states_)
    if (s->name_ == n) {
      s->clip_ = c;
      return;
    }
  auto s = std::make_unique<AnimationState>();
  s->name_ = n;
  s->clip_ = c;
  states_.push_back(std::move(s));
}

int Animation::GetClipCount() {
  SyncStates();
  return static_cast<int>(states_.size());
}

AnimationState* Animation::GetState(const std::string& name) {
  SyncStates();
  for (auto& s : states_)
    if (s->name_ == name && s->clip_) return s.get();
  return nullptr;
}

bool Animation::Play() {
  if (!clip) return false;
  SyncStates();
  // Goes through the state's name, which AddClip may have set to something other than the clip's
  // own.
  for (auto& s : states_)
    if (s->clip_.get() == clip.get()) return Play(s->name_);
  return false;
}

bool Animation::Play(const std::string& name) {
  AnimationState* st = GetState(name);
  if (!st) {
    if (warned_.insert(name).second)
      Log::Warning("Animation on \"" + gameObject()->name() + "\": no clip named \"" + name + "\" to play");
    return false;
  }
  // Stopped states keep their time, so a clip played again goes on from where it was unless it is
  // at its end. A clip that is already playing is not rewound.
  for (auto& s : states_)
    if (s.get() != st) s->playing_ = false;
  if (!st->playing_) {
    st->playing_ = true;
    st->rewindIfAtEnd_ = true;
  }
  // A negative speed is the clip running backwards (a door closing on its opening clip).
  if (Trace::enabled())
    Trace::Emit("anim", {{"object", gameObject()->name()}, {"state", name}, {"speed", st->speed}});
  return true;
}

void Animation::Stop() {
  for (auto& s : states_) s->playing_ = false;
}

void Animation::Stop(const std::string& name) {
  if (AnimationState* s = GetState(name)) s->playing_ = false;
}

bool Animation::isPlaying() const {
  for (auto& s : states_)
    if (s->playing_) return true;
  return false;
}

bool Animation::IsPlaying(const std::string& name) const {
  for (auto& s : states_)
    if (s->name_ == name && s->playing_) return true;
  return false;
}

void Animation::Advance(float dt) {
  if (dt <= 0) return;
  std::vector<anim::PendingEvent> events;
  std::vector<const AnimationEvent*> passed;
  for (auto& sp : states_) {
    AnimationState& s = *sp;
    if (!s.playing_) continue;
    const AnimationClip* c = s.clip_.get();
    if (!c) {
      s.playing_ = false;
      continue;
    }
    const double len = c->length;
    // The speed may have been set after Play(): only now is the direction known.
    if (s.rewindIfAtEnd_ && !c->loop) {
      // A forward start at the end of a 2 s clip goes back to 0, and a backward start at 0 jumps
      // to 2. A backward start at 2 is left alone, since it has the whole clip to run.
      if (s.speed > 0 && s.time_ >= len) s.time_ = 0;
      else if (s.speed < 0 && s.time_ <= 0) s.time_ = len;
    }
    s.rewindIfAtEnd_ = false;
    double t0 = s.time_;
    double t1 = t0 + static_cast<double>(dt) * s.speed;
    passed.clear();
    // Takes t1 before it is clamped below: on a clip of no length the clamped t1 would equal t0,
    // and its events would be lost.
    anim::CollectEvents(*c, t0, t1, passed);
    for (const AnimationEvent* e : passed) events.push_back({c, e});
    bool finished = false;
    // A loop's time runs on unwrapped and does not finish by itself; SampleTime does the wrapping.
    if (!c->loop) {
      if (s.speed > 0 && t1 >= len) {
        t1 = len;
        finished = true;
      } else if (s.speed < 0 && t1 <= 0) {
        t1 = 0;
        finished = true;
      }
    }
    s.time_ = t1;
    anim::ApplyClip(*c, gameObject(), anim::SampleTime(*c, t1), false, bindings_);
    if (finished) s.playing_ = false;  // holds the last pose
  }
  // Fired after the loop over states_, because a handler may call AddClip, and adding a state in
  // mid-loop would invalidate the iteration.
  anim::FireEvents(gameObject(), events, warned_);
}

namespace anim {
void ClipPlayerSystem::FrameUpdate(float dt) {
  ForEach([dt](Animation* a) { a->Advance(dt); });
}
}  // namespace anim

}  // namespace engine
