#pragma once
// Shared by the animator, the clip player and the timeline: sampling a clip onto an object,
// finding the events a stretch of playback passes, and the phase-8 systems.
#include <algorithm>
#include <vector>

#include "engine/animation.h"
#include "engine/runtime.h"

namespace engine::anim {

// The clip time a playback time samples: wrapped on looping clips, clamped otherwise.
float SampleTime(const AnimationClip& clip, double t);

// Poses the object and its descendants as the clip is at `clipTime`.
void ApplyClip(const AnimationClip& clip, SceneObject* root, float clipTime, bool skipRootPosition,
               ClipBindings& bindings);

// Events passed going from playback time t0 to t1, in the order they are passed. Forwards
// the stretch is [t0, t1) and the clip's end counts when it is reached; backwards (t1 < t0)
// it is (t1, t0] and the start counts when reached. Looping clips wrap.
void CollectEvents(const AnimationClip& clip, double t0, double t1, std::vector<const AnimationEvent*>& out);

struct PendingEvent {
  const AnimationClip* clip;
  const AnimationEvent* event;
};

// Calls each event's method on the object's components; an event nobody answers is logged
// once (per clip and method, in `warned`).
void FireEvents(SceneObject* target, const std::vector<PendingEvent>& events, std::set<std::string>& warned);

// Reads a clip given by id (loaded from the asset database) or written inline; inline clips
// are kept by `own`.
template <class Own>
const AnimationClip* ReadClipRef(const nlohmann::json& j, LoadContext& ctx, Own&& own);
const AnimationClip* LoadClipById(const std::string& id, LoadContext& ctx);
std::unique_ptr<AnimationClip> ReadClip(const nlohmann::json& j, const std::string& defaultName, LoadContext& ctx);

template <class Own>
const AnimationClip* ReadClipRef(const nlohmann::json& j, LoadContext& ctx, Own&& own) {
  if (j.is_string()) return LoadClipById(j.get<std::string>(), ctx);
  if (j.is_object()) return own(ReadClip(j, "", ctx));
  ctx.Fail("expected a clip id such as \"anim/clips/Walk\" or an inline clip object");
}

// Components of one kind advanced together in phase 8, in the order they were attached.
template <class T, int Order>
class ComponentSystem : public System {
 public:
  int frameOrder() const override { return Order; }
  void Add(T* c) { items_.push_back(c); }
  void Remove(T* c) {
    for (auto& r : items_)
      if (r.get() == c) r = nullptr;
  }
  // Live, active and enabled members; the list may grow while it is walked.
  template <class F>
  void ForEach(F&& f) {
    for (size_t i = 0; i < items_.size(); ++i) {
      T* c = items_[i].get();
      if (c && c->isActiveAndEnabled()) f(c);
    }
    items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Ref<T>& r) { return !r; }),
                 items_.end());
  }

 private:
  std::vector<Ref<T>> items_;
};

class AnimatorSystem : public ComponentSystem<Animator, 20> {
 public:
  void FrameUpdate(float dt) override;
};

class ClipPlayerSystem : public ComponentSystem<Animation, 30> {
 public:
  void FrameUpdate(float dt) override;
};

class TimelineSystem : public ComponentSystem<PlayableDirector, 40> {
 public:
  void FrameUpdate(float dt) override;
};

// The inverse-kinematics pass: OnAnimatorIK(0) on the behaviours of every animated object.
class AnimatorIKSystem : public System {
 public:
  int frameOrder() const override { return 70; }
  void FrameUpdate(float dt) override;
};

// Loaders for "anim/..." (clips under anim/clips/, controllers otherwise) and "timelines/...".
std::unique_ptr<Asset> LoadAnimAsset(const std::string& id, std::string& error);
std::unique_ptr<Asset> LoadTimelineAsset(const std::string& id, std::string& error);

// "float", "int", "bool" or "trigger", for messages.
const char* TypeWord(AnimatorParameterType t);

}  // namespace engine::anim
