#include "flow/AnimToTimeline.h"

#include "ads/AdsHandler.h"
#include "audio/ApplicationManager.h"
#include "audio/Music.h"
#include "audio/SoundManager.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "flow/Panel.h"

namespace {
constexpr float kSkipDelay = 10.0f;     // seconds of the timeline before the skip is offered
constexpr float kBgSoundVolume = 0.5f;  // the scene's own sound under the cutscene's lines
}  // namespace

void AnimToTimeline::Reflect(engine::Reflector& r) {
  r.field("timelineDirector", timelineDirector);  // PlayableDirector; optional
  r.field("skipbtn", skipbtn);
  r.field("_secondCamera", _secondCamera);
  r.field("_taptoplay", _taptoplay);
  r.field("_actescape", _actescape);
  r.field("rules", rules);
  r.field("bgSound", bgSound);  // AudioSource; optional
  r.field("isWatchedRewardedVideo", isWatchedRewardedVideo);
}

void AnimToTimeline::Start() {
  // Where the cutscene leads is fixed now, so a reward that comes late cannot skip a scene.
  const int own = engine::SceneManager::GetActiveScene().buildIndex;
  nextSceneIndex_ = own < 0 ? -1 : own + 1;
  engine::Application::targetFrameRate = engine::Screen::currentRefreshRate();
  // The failure panel mutes the effects channel; a cutscene starts a fresh attempt.
  if (SoundManager::instance && SoundManager::instance->audioSource) SoundManager::instance->audioSource->mute = false;
  AdsHandler::ShowCutsceneBanner();
  if (timelineDirector) {
    timelineDirector->Stop();
    flow::ShowPanel(skipbtn, false);
    flow::ShowPanel(_secondCamera, false);
    timelineDirector->stopped.Add(this, &AnimToTimeline::OnTimeLineEnd);
  }
  ApplicationManager::isDeleteData = true;
}

void AnimToTimeline::PlayTimeline() {
  if (timelineDirector) {
    StartRoutine(ShowSkipLater());
    timelineDirector->Play();
    flow::ShowPanel(_secondCamera, true);
    if (bgSound) bgSound->volume = kBgSoundVolume;
    flow::ShowPanel(_taptoplay, false);
    flow::ShowPanel(_actescape, false);
    flow::ShowPanel(rules, false);
  }
  if (Music::instance) Music::instance->Play(Music::Type::GameplaySound);
}

engine::Routine AnimToTimeline::ShowSkipLater() {
  co_await engine::WaitForSeconds{kSkipDelay};
  flow::ShowPanel(skipbtn, true);
}

void AnimToTimeline::Skip() {
  isWatchedRewardedVideo = true;
  engine::Ref<AnimToTimeline> self(this);
  AdsHandler::RequestRewarded("SkipCutScene", [self] {
    if (self) self->ChangeSceneNow();
  });
}

bool AnimToTimeline::Leave() {
  if (left_) return false;
  left_ = true;
  engine::SceneManager::LoadScene(nextSceneIndex_);
  return true;
}

void AnimToTimeline::ChangeSceneNow() { Leave(); }

void AnimToTimeline::OnTimeLineEnd(engine::PlayableDirector* /*timeline*/) {
  if (!Leave()) return;
  if (!isWatchedRewardedVideo) AdsHandler::RequestInterstitial("FirstCutscene");
  isWatchedRewardedVideo = true;
}
