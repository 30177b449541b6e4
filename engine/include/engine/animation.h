#pragma once
// Animation: keyframe clips, animator controllers (state machines over clips), the simple
// clip player, and timelines. Headless: everything here moves transforms and switches
// objects; a renderer only draws the result. All of it advances in phase 8 of the frame on
// scaled time (animators 20, clip players 30, timelines 40, the IK pass 70); at time scale 0
// nothing advances, no event fires and no IK pass runs.
//
// ---- Content formats ----
//
// Clip: content/anim/clips/<name>.json, id "anim/clips/<name>", or an object written inline
// wherever a clip id is accepted.
//   { "name": "OpenDoor",             optional; the file name otherwise
//     "length": 1.0,                  seconds; optional: the last key or event time
//     "loop": false,
//     "curves": [ { "path": "", "property": "localPosition", "keys": [[0, [0,0,0]], [1, [0,0,2]]] },
//                 { "path": "Head/Jaw", "property": "localRotation",       Euler degrees
//                   "keys": [ {"time": 0, "value": [0,0,0]}, {"time": 0.5, "value": [20,0,0]} ] },
//                 { "path": "Lid", "property": "localScale", "keys": [...] },
//                 { "path": "Panel", "property": "alpha", "keys": [[0, 0], [0.5, 1]] } ],
//     "activation": [ { "path": "Spark", "keys": [[0, false], [0.4, true]] } ],
//     "events": [ { "time": 0.25, "function": "PlayMomStepSound" } ] }
//   "path" is relative to the animated object ("" is the object itself). Transform curves
//   interpolate linearly between keys and hold their end values outside them; activation
//   curves step (each key holds until the next). An event calls the method registered under
//   "function" on every component of the animated object (SceneObject::SendMessage), once
//   each time playback passes its time: at loop wraps too, and never skipped by a long frame.
//
// Animator controller: content/anim/<name>.json, id "anim/<name>".
//   { "parameters": [ {"name": "Jump", "type": "trigger"},
//                     {"name": "clean", "type": "bool", "default": false},
//                     {"name": "Move", "type": "float", "default": 0},
//                     {"name": "Stage", "type": "int", "default": 0} ],
//     "entry": "Idle",                 optional: the first state
//     "states": [ {"name": "Idle", "clip": "anim/clips/MomIdle", "speed": 1},
//                 {"name": "Walking", "clip": { ...inline clip... }},
//                 {"name": "Empty"} ],                     a state may have no clip
//     "transitions": [
//       {"from": "Idle", "to": "Walking", "conditions": [{"parameter": "walk", "equals": true}]},
//       {"anyState": true, "to": "Fell", "conditions": [{"parameter": "Jump"}]},
//       {"from": "Slap", "to": "Idle", "exitTime": 1.0, "duration": 0.25} ] }
//   Conditions: {"parameter": P} (trigger set, or bool true); {"parameter": P, "equals": b}
//   (bool or int); {"parameter": P, "notEquals": n} (int); {"parameter": P, "greater": x} or
//   "less" (float or int, strict). All conditions of a transition must hold. "exitTime" is a
//   normalized time of the source state (1 = end of its clip): the transition waits for it;
//   below 1 on a looping clip it is tested once per loop. "duration" (blend) is read and
//   treated as instant. "canTransitionToSelf" (default false) lets an any-state transition
//   re-enter the current state. Any-state transitions are tried first, then the current
//   state's, in file order; the first that holds fires and consumes its triggers.
//
// Timeline: content/timelines/<name>.json, id "timelines/<name>".
//   { "duration": 12.0,                optional: the end of the last clip
//     "tracks": [
//       {"name": "Mother", "type": "animation",
//        "clips": [{"start": 0, "clip": "anim/clips/MomWalk", "duration": 3, "clipIn": 0, "speed": 1}]},
//       {"name": "Camera2", "type": "activation", "postPlayback": "leaveAsIs",
//        "clips": [{"start": 1, "duration": 4}]},
//       {"name": "Voice", "type": "audio", "clips": [{"start": 2, "clip": "audio/mom_line1", "volume": 1}]},
//       {"name": "Subtitles", "type": "subtitle", "clips": [{"start": 2, "duration": 3, "text": "Hey!"}]} ] }
//   Tracks are bound to scene objects by name in the director's "bindings":
//   [{"track": "Mother", "object": {"ref": "House/Mother"}}].
//   animation: samples its clip on the bound object during each clip range ((time - start) ×
//     speed + clipIn into the clip; "duration" defaults to the clip's length / speed) and
//     holds the last pose after it; clip events fire as playback passes them.
//   activation: the bound object is active inside the clip ranges and inactive outside while
//     the timeline plays; "postPlayback" ("leaveAsIs", "active", "inactive", "revert" to the
//     state before Play) applies when it stops.
//   audio: each clip starts once as playback passes "start": the bound AudioSource plays it
//     one-shot (PlayOneShot(clip, volume)) and the director's `audioCue` event is raised
//     (track, clip id, volume). "clip" is an audio clip id, checked when the timeline loads.
//   subtitle: the bound UI Text shows "text" inside each range and "" outside (and "" when the
//     timeline stops); the director's `subtitleChanged` event is raised (track, text) whenever
//     the shown text changes.
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content.h"
#include "engine/event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/reflect.h"

namespace engine {

class AudioClip;

// ---- clips ----

// Alpha keys are plain numbers (0..1) and fade the object's CanvasGroup, else its Graphic.
enum class CurveProperty { LocalPosition, LocalRotation, LocalScale, Alpha };

struct Keyframe {
  float time = 0;
  Vector3 value;
};

struct TransformCurve {
  std::string path;  // relative to the animated object; "" is the object itself
  CurveProperty property = CurveProperty::LocalPosition;
  std::vector<Keyframe> keys;  // by time; rotations are Euler degrees
  Vector3 Evaluate(float time) const;
};

struct ActivationKey {
  float time = 0;
  bool active = true;
};

struct ActivationCurve {
  std::string path;
  std::vector<ActivationKey> keys;  // by time
  bool Evaluate(float time) const;
};

struct AnimationEvent {
  float time = 0;
  std::string function;  // a method registered with the component registry
};

class AnimationClip : public Asset {
 public:
  std::string name;
  float length = 0;  // seconds
  bool loop = false;
  std::vector<TransformCurve> curves;
  std::vector<ActivationCurve> activations;
  std::vector<AnimationEvent> events;  // by time

  // Building in code (tests, generated content); keys are kept in time order.
  AnimationClip& AddCurve(const std::string& path, CurveProperty property, std::vector<Keyframe> keys);
  AnimationClip& AddActivation(const std::string& path, std::vector<ActivationKey> keys);
  AnimationClip& AddEvent(float time, const std::string& function);

  // Reads the clip format above. Null with `error` naming the file and JSON path.
  static std::unique_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& id,
                                                 const std::string& file, std::string& error);
};

// ---- animator controllers ----

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  bool anyState = false;
  std::string from;  // ignored for any-state transitions
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalized time of the source state
  float duration = 0;  // blend; treated as instant
  bool canTransitionToSelf = false;

  AnimatorTransition& When(const std::string& parameter,
                           AnimatorConditionMode mode = AnimatorConditionMode::If, float threshold = 0);
  AnimatorTransition& AtExitTime(float normalizedTime = 1);
};

struct AnimatorState {
  std::string name;
  const AnimationClip* clip = nullptr;  // may be null: the state animates nothing
  float speed = 1;
};

class AnimatorController : public Asset {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::string entryState;  // "" = the first state
  std::vector<AnimatorTransition> transitions;

  AnimatorParameter& AddParameter(const std::string& name, AnimatorParameterType type);
  AnimatorState& AddState(const std::string& name, const AnimationClip* clip = nullptr, float speed = 1);
  AnimatorTransition& AddTransition(const std::string& from, const std::string& to);
  AnimatorTransition& AddAnyStateTransition(const std::string& to);
  // Keeps a clip alive with the controller (inline clips).
  const AnimationClip* Own(std::unique_ptr<AnimationClip> clip);

  const AnimatorState* FindState(const std::string& stateName) const;
  int StateIndex(const std::string& stateName) const;      // -1 when absent
  int ParameterIndex(const std::string& paramName) const;  // -1 when absent

  // Reads the controller format above; clips named by id are loaded from the asset database.
  static std::unique_ptr<AnimatorController> FromJson(const nlohmann::json& j, const std::string& id,
                                                      const std::string& file, std::string& error);

  // Names already warned about (unknown parameters or states), so each is logged once.
  mutable std::set<std::string> warned;

 private:
  std::vector<std::unique_ptr<AnimationClip>> owned_;
};

// Which descendants a clip drives, found by path once and kept while they live.
class ClipBindings {
 public:
  SceneObject* Resolve(SceneObject* root, const std::string& path, const std::string& clipName);

 private:
  std::unordered_map<std::string, Ref<SceneObject>> found_;
  std::set<std::string> missing_;
};

// ---- Animator ----

struct AnimatorStateInfo {
  std::string name;
  float normalizedTime = 0;  // time / length; grows past 1 (loops counted, clamped pose)
  float length = 0;          // seconds of the state's clip
  float speed = 1;
  bool loop = false;
  bool IsName(const std::string& n) const { return n == name; }
};

struct AnimatorLookAt {
  float weight = 0;
  float bodyWeight = 0;
  float headWeight = 1;
  float eyesWeight = 0;
  float clampWeight = 0.5f;
  Vector3 position;
};

// Binds to its controller on first use (entering the entry state) and keeps its state and
// parameters while its object is switched off. Every state entered is traced as
// {"event": "anim", "object", "state"}. Parameter and state names unknown to the controller
// are logged once each, naming the controller.
class Animator : public Behaviour {
 public:
  Ref<AnimatorController> controller;
  float speed = 1;
  // When set, the clip's curve on the object's own localPosition is left to the game.
  bool applyRootMotion = false;

  void Reflect(Reflector& r) override;
  void OnAttached() override;
  void OnRemoved() override;

  // Enters a state at once (no transition). When it is already the current state and no
  // time is given, nothing changes; a time (normalized) restarts it there.
  void Play(const std::string& stateName);
  void Play(const std::string& stateName, int layer, float normalizedTime);

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  bool HasParameter(const std::string& name) const;
  bool HasState(const std::string& stateName) const;

  // Stored for the IK pass and the renderer; the headless runtime has no skeleton.
  void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                       float clampWeight = 0.5f);
  void SetLookAtPosition(Vector3 position);
  // Look-at goals last one IK pass: each pass starts at weight 0 before OnAnimatorIK runs.
  const AnimatorLookAt& lookAt() const { return lookAt_; }

  std::string GetCurrentStateName() const;
  bool IsInState(const std::string& stateName) const { return GetCurrentStateName() == stateName; }
  // Layer 0 only; other layers answer an empty state.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  bool IsInTransition(int /*layer*/) const { return false; }  // blends are instant

  // One frame of the animator (the animation system calls it): transitions, curves, events.
  void Advance(float dt);

 private:
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  // Binds to the current controller (entering its entry state) when it changed; readers
  // bind too, so the members below are mutable.
  bool EnsureReady(const char* caller) const;
  void Enter(int stateIndex, double time) const;
  const AnimatorParameter* Param(const std::string& name, AnimatorParameterType wanted, const char* caller) const;
  Value& ValueOf(const AnimatorParameter* p) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  void Consume(const AnimatorTransition& t);
  const AnimatorTransition* ConditionTransition() const;
  const AnimatorState* current() const;

  mutable const AnimatorController* bound_ = nullptr;  // the controller the state belongs to
  mutable uint64_t boundId_ = 0;
  mutable int state_ = -1;
  mutable double time_ = 0;  // seconds into the state's clip (unbounded)
  mutable std::vector<Value> values_;
  AnimatorLookAt lookAt_;
  ClipBindings bindings_;
  std::set<std::string> warnedEvents_;
  mutable bool warnedNoController_ = false;
};

// ---- Animation (the simple clip player) ----

class AnimationState {
 public:
  float speed = 1;  // negative runs backwards

  const std::string& name() const { return name_; }
  const AnimationClip* clip() const { return clip_.get(); }
  float length() const { return clip_ ? clip_->length : 0; }
  float time() const { return static_cast<float>(time_); }
  void setTime(float t) { time_ = t; }
  float normalizedTime() const;
  void setNormalizedTime(float t);
  bool isPlaying() const { return playing_; }

 private:
  friend class Animation;
  std::string name_;
  Ref<AnimationClip> clip_;
  double time_ = 0;
  bool playing_ = false;
  bool rewindIfAtEnd_ = false;  // a Play() that found the clip finished restarts it
};

class Animation : public Behaviour {
 public:
  Ref<AnimationClip> clip;               // the default clip
  std::vector<Ref<AnimationClip>> clips;  // every clip it can play, by clip name
  bool playAutomatically = true;

  void Reflect(Reflector& r) override;
  void OnAttached() override;
  void OnRemoved() override;
  void OnEnable() override;

  // Plays the default clip / the named clip, stopping the others. A clip that is mid-run
  // keeps its time; one that has finished in its current direction starts over. False when
  // there is no such clip.
  bool Play();
  bool Play(const std::string& name);
  void Stop();  // every clip; times and pose are kept
  void Stop(const std::string& name);
  bool isPlaying() const;
  bool IsPlaying(const std::string& name) const;
  // Null when the player has no clip of that name.
  AnimationState* GetState(const std::string& name);
  AnimationState* operator[](const std::string& name) { return GetState(name); }
  void AddClip(AnimationClip* c, const std::string& name = "");
  int GetClipCount();

  // One frame (the animation system calls it).
  void Advance(float dt);

 private:
  void SyncStates();
  std::vector<std::unique_ptr<AnimationState>> states_;
  ClipBindings bindings_;
  std::set<std::string> warned_;
};

// ---- timelines ----

enum class TimelineTrackType { Animation, Activation, Audio, Subtitle };
enum class ActivationPostPlayback { LeaveAsIs, Active, Inactive, Revert };

struct TimelineClip {
  double start = 0;
  double duration = 0;
  // animation tracks
  const AnimationClip* animation = nullptr;
  double clipIn = 0;
  float speed = 1;
  // audio tracks
  std::string audioClip;      // asset id ("clips/...")
  AudioClip* audio = nullptr;  // found from the id when read, or on first use
  float volume = 1;
  // subtitle tracks
  std::string text;

  double end() const { return start + duration; }
};

struct TimelineTrack {
  std::string name;
  TimelineTrackType type = TimelineTrackType::Activation;
  std::vector<TimelineClip> clips;  // by start
  ActivationPostPlayback postPlayback = ActivationPostPlayback::LeaveAsIs;
};

class TimelineAsset : public Asset {
 public:
  double duration = 0;
  std::vector<TimelineTrack> tracks;

  TimelineTrack& AddTrack(const std::string& name, TimelineTrackType type);
  const AnimationClip* Own(std::unique_ptr<AnimationClip> clip);
  // The end of the last clip (what "duration" defaults to).
  double ContentEnd() const;

  static std::unique_ptr<TimelineAsset> FromJson(const nlohmann::json& j, const std::string& id,
                                                 const std::string& file, std::string& error);

 private:
  std::vector<std::unique_ptr<AnimationClip>> owned_;
};

enum class PlayState { Stopped, Playing, Paused };
// What happens at the end: None stops (and raises `stopped`), Hold keeps the last moment
// and stays Playing until Stop(), Loop starts over.
enum class DirectorWrapMode { Hold, Loop, None };

template <>
struct EnumNames<DirectorWrapMode> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"Hold", "Loop", "None"};
    return n;
  }
};

struct DirectorBinding {
  std::string track;
  Ref<SceneObject> object;
  void Reflect(Reflector& r) {
    r.field("track", track);
    r.field("object", object);
  }
};

class PlayableDirector : public Behaviour {
 public:
  Ref<TimelineAsset> playableAsset;
  bool playOnAwake = true;  // plays when first enabled: a scene's director starts as it opens
  DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
  std::vector<DirectorBinding> bindings;

  // Raised once when playback reaches the end (wrap None) or Stop() ends a run.
  Event<PlayableDirector*> stopped;
  // Audio track clips as they start: track name, clip id, volume.
  Event<const std::string&, const std::string&, float> audioCue;
  // Subtitle track text as it changes: track name, text ("" when a line ends).
  Event<const std::string&, const std::string&> subtitleChanged;

  void Reflect(Reflector& r) override;
  void OnAttached() override;
  void OnRemoved() override;
  void OnEnable() override;

  // Starts (or resumes) from time(). Does nothing when there is no time left to run.
  void Play();
  void Play(TimelineAsset* asset);
  // Ends a run: time goes back to 0, activation tracks apply their post-playback state, and
  // `stopped` is raised if it was playing or paused.
  void Stop();
  void Pause();
  void Resume();
  // Applies the timeline at time() to the bound objects, without firing cues.
  void Evaluate();

  double time() const { return time_; }
  void setTime(double t);
  double duration() const;
  PlayState state() const { return state_; }

  SceneObject* GetGenericBinding(const std::string& track) const;
  void SetGenericBinding(const std::string& track, SceneObject* object);

  // One frame (the timeline system calls it).
  void Advance(float dt);

 private:
  void Apply(double t);
  void Cues(double t0, double t1, bool includeEnd);
  void PlayAudio(const TimelineTrack& track, const TimelineClip& c);
  void ShowSubtitle(const TimelineTrack& track, const std::string& text);
  void Finish();
  void PostPlayback();
  const TimelineAsset* asset() const { return playableAsset.get(); }

  PlayState state_ = PlayState::Stopped;
  double time_ = 0;
  bool awoken_ = false;
  std::unordered_map<std::string, ClipBindings> clipBindings_;
  std::unordered_map<std::string, std::string> subtitleShown_;
  std::unordered_map<std::string, bool> activeBefore_;  // for "revert"
  std::set<std::string> warnedEvents_;
};

// Registers the "anim/" and "timelines/" asset loaders (idempotent; RegisterAnimationTypes
// calls it, and so may anything that loads these assets before the registry is built).
void RegisterAnimationLoaders();

}  // namespace engine
