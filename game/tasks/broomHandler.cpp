/*
 * Runs the chore as a per-frame loop beside a prompt coroutine. Trigger events record the spot
 * under the broom and set CanBroom; Update turns that into sweeping on or off, fades the sprite
 * and removes the spot once it is faint. When the count reaches zero, Update sets isAllCleaned,
 * which stops its own work and ends the prompt loop, and schedules the fade and then the scene
 * load by method name.
 */
#include "tasks/broomHandler.h"

#include "ads/AdsHandler.h"
#include "ads/TimerToShowAllAds.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/trace.h"
#include "engine/ui.h"
#include "flow/GameManager.h"
#include "flow/Panel.h"
#include "flow/UI_Manager.h"
#include "tasks/TaskSounds.h"

namespace {
// A sprite that starts at alpha 1 with a CleaningSpeed of 0.25 reads 0.75, 0.5, 0.25 and 0, so it
// goes on the fourth frame.
constexpr float kGoneAlpha = 0.09f;     // a spot this faint is swept away
constexpr float kFadeDelay = 1.5f;      // seconds from the last spot to the fade
// Counted from the same moment as kFadeDelay, which leaves 2.5 seconds between the fade and the
// load.
constexpr float kLoadDelay = 4.0f;      // seconds from the last spot to the next scene
constexpr const char* kDirtTag = "dirt";


void TraceState(const engine::SceneObject* object, const char* field, const nlohmann::json& value) {
  engine::Trace::Emit("state", {{"object", object->name()}, {"field", field}, {"value", value}});
}
}  // namespace

void broomHandler::Reflect(engine::Reflector& r) {
  r.field("TotalDirtSpots", TotalDirtSpots);    // default 3
  r.field("Broom", Broom);
  r.field("BroomAnim", BroomAnim);              // Animator with bool "clean"
  r.field("Particles", Particles);
  r.field("CanBroom", CanBroom);
  r.field("CleaningSpeed", CleaningSpeed);      // alpha per frame
  r.field("isAllCleaned", isAllCleaned);
  r.field("NextSceneName", NextSceneName);
  r.field("BroomingSound", BroomingSound);      // AudioSource
  r.field("momDialogueText", momDialogueText);  // Text
  r.field("prompts", prompts);
  r.field("audioPrompts", audioPrompts);        // clip ids, one per prompt
  r.field("promptInterval", promptInterval);    // seconds, default 5
  r.field("currentPromptIndex", currentPromptIndex);
  r.field("isPlayingPrompt", isPlayingPrompt);
  r.field("brooming", brooming);
}

void broomHandler::Start() {
  tasks::PlayClip(&SoundsData::_MomPunishmentStartSound);
  StartRoutine(PromptSequence());
}

void broomHandler::Update() {
  if (isAllCleaned) return;
  // Decided anew each frame, so a button call to startBrooming lasts only until the next Update
  // when no spot is under the broom.
  if (CanBroom) startBrooming();
  else stopBrooming();
  if (!dirtTemp || !brooming) return;
  Sweep();
  if (TotalDirtSpots > 0) return;
  // Needed here because the early return on isAllCleaned keeps later frames from reaching
  // stopBrooming, and the sound and dust would go on.
  stopBrooming();
  isAllCleaned = true;
  TraceState(gameObject(), "isAllCleaned", true);
  tasks::PlayClip(&SoundsData::_MomPunishmentEndSound);
  Invoke("LoadfadeScreen", kFadeDelay);
  Invoke("LoadNewScene", kLoadDelay);
}

void broomHandler::Sweep() {
  // A fixed amount per frame: a faster frame rate sweeps faster.
  engine::Material* sprite = dirtTemp->material();
  sprite->color.a -= CleaningSpeed;
  if (sprite->color.a <= kGoneAlpha) CleanSpot();
}

void broomHandler::CleanSpot() {
  // Ends the sweeping without waiting for an exit event from the object about to be destroyed.
  CanBroom = false;
  if (TotalDirtSpots > 0) {
    tasks::PlayClip(&SoundsData::_DirtCleanSound);
    --TotalDirtSpots;
    TraceState(gameObject(), "TotalDirtSpots", TotalDirtSpots);
  }
  // The spot is the tagged object that holds the sprite, never anything above it.
  engine::SceneObject* spot = dirtSpot_ ? dirtSpot_.get() : dirtTemp->gameObject();
  engine::Destroy(spot);
  dirtTemp = nullptr;
  dirtSpot_ = nullptr;
}

void broomHandler::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject()->CompareTag(kDirtTag)) return;
  // The renderer may sit on a child, so the tagged object is kept separately for CleanSpot to
  // destroy. With no renderer found, dirtTemp is null and Update has nothing to fade.
  dirtTemp = other.gameObject()->GetComponentInChildren<engine::MeshRenderer>();
  dirtSpot_ = other.gameObject();
  if (BroomingSound) BroomingSound->Play();
  CanBroom = true;
}

void broomHandler::OnTriggerExit(engine::Collider& other) {
  if (!other.gameObject()->CompareTag(kDirtTag)) return;
  dirtTemp = nullptr;
  dirtSpot_ = nullptr;
  CanBroom = false;
}

void broomHandler::EquipBroom() { flow::ShowPanel(Broom, true); }

void broomHandler::UnEquipBroom() {
  if (BroomAnim) BroomAnim->SetBool("clean", false);
  flow::ShowPanel(Broom, false);
  flow::ShowPanel(Particles, false);
}

void broomHandler::startBrooming() {
  if (BroomAnim) BroomAnim->SetBool("clean", true);
  if (Particles) Particles->SetActive(true);
  SetBrooming(true);
}

void broomHandler::stopBrooming() {
  if (BroomingSound) BroomingSound->Stop();
  if (BroomAnim) BroomAnim->SetBool("clean", false);
  if (Particles) Particles->SetActive(false);
  SetBrooming(false);
}

void broomHandler::SetBrooming(bool on) {
  // Update asks for the same state frame after frame; only a change is traced.
  if (brooming == on) return;
  brooming = on;
  TraceState(gameObject(), "brooming", on);
}

void broomHandler::LoadfadeScreen() {
  GameManager* gm = GameManager::Instance.get();
  UI_Manager* ui = gm ? gm->uI_Manager.get() : nullptr;
  if (ui) flow::ShowPanel(ui->fadeScreen, true);
}

void broomHandler::LoadNewScene() {
  // No gate in the scene counts as a gate still shut.
  if (TimerToShowAllAds::IsOpen()) AdsHandler::RequestInterstitial("PunishmentComplete");
  engine::SceneManager::LoadScene(NextSceneName);
}

// With promptInterval 5 and clips 2 seconds long, the first prompt starts at 5 s, its text clears
// at 7 s and the second starts at 12 s.
engine::Routine broomHandler::PromptSequence() {
  co_await engine::WaitForSeconds{promptInterval};
  // The end of the chore is tested between prompts, so a prompt already started still plays its
  // clip and its pause.
  while (!isAllCleaned && currentPromptIndex < static_cast<int>(prompts.size())) {
    const auto i = static_cast<size_t>(currentPromptIndex);
    // A prompt without a clip entry holds the sequence here.
    if (isPlayingPrompt || i >= audioPrompts.size()) {
      co_await engine::NextFrame{};
      continue;
    }
    if (momDialogueText) momDialogueText->setText(prompts[i]);
    engine::Ref<engine::AudioClip> clip = audioPrompts[i];
    if (!clip) {
      ++currentPromptIndex;
      continue;
    }
    engine::Ref<engine::AudioSource> channel = SoundManager::instance ? SoundManager::instance->audioSource : nullptr;
    if (channel) {
      channel->clip = clip;
      channel->Play();
    }
    isPlayingPrompt = true;
    co_await engine::WaitForSeconds{clip->length};
    if (channel) channel->clip = nullptr;
    if (momDialogueText) momDialogueText->setText("");
    co_await engine::WaitForSeconds{promptInterval};
    isPlayingPrompt = false;
    ++currentPromptIndex;
  }
}
