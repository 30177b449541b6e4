#pragma once
// Tweens: a value driven from where it is towards a target over a duration, shaped by an easing
// curve, and sequences of them. They advance in phase 8 of the frame on scaled game time, so a
// paused game (time scale 0) freezes them.
//
//   Tween::LocalMove(item, Vector3::zero(), 0.5f);                     // default ease OutQuad
//   Sequence s = Sequence::Create();
//   s.Append(Tween::LocalMoveX(cam, x + 1, 0.2f).SetEase(Ease::OutExpo))
//    .Append(Tween::LocalMoveX(cam, x, 0.3f).SetEase(Ease::OutElastic))
//    .OnComplete([=] { ... });
//
// Timing rules:
//  - A tween plays from the phase 8 of the frame it is created in; that frame adds no time, so
//    a 0.5 s tween is done 0.5 s of frames after the call.
//  - Its start value is read when it starts, after its delay (for a step of a sequence: when
//    the sequence reaches it), so steps chain from where the previous one ended.
//  - Time left over when a delay or a step ends in mid-frame carries into what follows.
//  - A tween whose target object is destroyed is killed without its OnComplete; a sequence is
//    killed (without OnComplete) as soon as any of its steps loses its target.
// Handles are cheap to copy and safe to keep: a finished or killed tween reads as inactive.
// A To() tween has no target of its own: when its setter reaches into a component, SetLink()
// it to that component, or it outlives the component (a scene load, a Destroy) and writes into
// freed memory.
#include <functional>
#include <memory>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  OutBounce,
};

// The eased fraction for a linear fraction `t` in [0, 1] (Back and Elastic leave [0, 1] between
// the ends).
float EaseValue(Ease ease, float t);

namespace detail {
struct TweenCore;
struct SequenceCore;
}  // namespace detail

class Tween {
 public:
  Tween() = default;  // an empty handle: inactive; its setters do nothing

  // World position, local position, and one coordinate of either (the others are left alone,
  // so tweens on different axes of one object combine).
  static Tween Move(Transform* target, Vector3 to, float duration);
  static Tween MoveLocal(Transform* target, Vector3 to, float duration);
  static Tween LocalMove(Transform* target, Vector3 to, float duration) { return MoveLocal(target, to, duration); }
  static Tween MoveX(Transform* target, float to, float duration);
  static Tween MoveY(Transform* target, float to, float duration);
  static Tween MoveZ(Transform* target, float to, float duration);
  static Tween LocalMoveX(Transform* target, float to, float duration);
  static Tween LocalMoveY(Transform* target, float to, float duration);
  static Tween LocalMoveZ(Transform* target, float to, float duration);
  // To the orientation of Euler angles `euler` (degrees), the shorter way round.
  static Tween Rotate(Transform* target, Vector3 euler, float duration);
  static Tween LocalRotate(Transform* target, Vector3 euler, float duration);
  // Local scale.
  static Tween Scale(Transform* target, Vector3 to, float duration);
  static Tween Scale(Transform* target, float to, float duration);
  // Any float: `getter` is read once when the tween starts, `setter` gets every new value.
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float to,
                  float duration);

  Tween& SetEase(Ease ease);
  // Seconds of game time before the tween starts (and reads its start value).
  Tween& SetDelay(float seconds);
  // Runs once, when the tween reaches its end (or is killed with complete = true).
  Tween& OnComplete(std::function<void()> onComplete);
  // Kills the tween with the object: for To() tweens whose setter reaches into a component.
  Tween& SetLink(const SceneObject* object);
  Tween& SetLink(const Component* component);

  // Stops the tween where it is; with `complete`, first jumps to the end value and runs OnComplete.
  // A step of a sequence is controlled by its sequence: killing it only removes that step.
  void Kill(bool complete = false);
  void Pause();
  void Play();
  // Not yet finished or killed (a tween waiting out its delay is active).
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;
  float duration() const;

  explicit operator bool() const { return IsActive(); }

 private:
  friend class Sequence;
  friend class TweenSystem;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::TweenCore> core_;
};

// Steps played one after another (or together, with Join), with pauses and callbacks between.
class Sequence {
 public:
  Sequence() = default;  // empty handle
  static Sequence Create();

  // Adds `tween` at the end. The tween stops playing by itself and is played by the sequence.
  // A tween that has already started, finished or belongs to another sequence is refused with
  // an error in the log. Give a step its delay and duration before appending it.
  Sequence& Append(Tween tween);
  // Plays `tween` at the same time as the step appended last.
  Sequence& Join(Tween tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& SetDelay(float seconds);
  // Runs once, when every step has finished.
  Sequence& OnComplete(std::function<void()> onComplete);

  // Stops where it is; with `complete`, first runs every remaining step to its end (their
  // callbacks included) and then OnComplete.
  void Kill(bool complete = false);
  void Pause();
  void Play();
  bool IsActive() const;
  bool IsPlaying() const;
  float duration() const;

  explicit operator bool() const { return IsActive(); }

 private:
  friend class TweenSystem;
  explicit Sequence(std::shared_ptr<detail::SequenceCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::SequenceCore> core_;
};

// Tweens and sequences still playing at top level (not counting steps inside sequences).
int ActiveTweenCount();
// Kills every tween and sequence at once, without callbacks (scene tear-down, tests).
void KillAllTweens();

}  // namespace engine
