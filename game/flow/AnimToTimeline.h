#pragma once
// A cutscene scene: a title screen until the player taps to play, then the timeline with a
// skip button after 10 s (the skip costs a rewarded ad), and at the end the next scene in
// build order, with an interstitial unless the player asked to skip.
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class AudioSource;
class PlayableDirector;
}  // namespace engine

class AnimToTimeline : public engine::Behaviour {
 public:
  engine::Ref<engine::PlayableDirector> timelineDirector;  // the cutscene; may be absent
  engine::Ref<engine::SceneObject> skipbtn;                // shown 10 s after the timeline starts
  engine::Ref<engine::SceneObject> _secondCamera;          // the timeline's camera, hidden until play
  engine::Ref<engine::SceneObject> _taptoplay;             // "Tap to play", hidden on play
  engine::Ref<engine::SceneObject> _actescape;             // the title, hidden on play
  engine::Ref<engine::SceneObject> rules;                  // the rules, hidden on play
  engine::Ref<engine::AudioSource> bgSound;                // the scene's background sound; may be absent
  bool isWatchedRewardedVideo = false;                     // no end interstitial once set

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  // Button targets.
  void PlayTimeline();
  void Skip();
  // The skip's reward.
  void ChangeSceneNow();
  void OnTimeLineEnd(engine::PlayableDirector* timeline);

  // The build index this cutscene leaves for: its own, taken before the first frame, + 1.
  int nextSceneIndex() const { return nextSceneIndex_; }
  // The scene has been left (by the skip's reward or the timeline's end).
  bool hasLeft() const { return left_; }

 private:
  engine::Routine ShowSkipLater();
  // The one way out of the scene: false when it was already taken.
  bool Leave();

  int nextSceneIndex_ = -1;
  bool left_ = false;
};
