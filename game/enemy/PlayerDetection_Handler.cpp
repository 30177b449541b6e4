/*
 * Carries a catch from sighting to punishment. OnTriggerStay aims a ray, Update casts it, and a
 * hit on the player outside his room starts Approach, then Scolding, while the mother is sent
 * towards him. Her arrival runs AfterFunc, which stages the slap and arms the inherited countdown;
 * TimerFunc then fades the screen and, one step later, loads a punishment scene or shows the
 * failure panel. FemaleAI can enter the same sequence through HandlePlayerDetected. The flags
 * startRaycast, isSoundTrigger and taskComplete keep the stages from starting over.
 */
#include "enemy/PlayerDetection_Handler.h"

#include "analytics/AnalyticsManager.h"
#include "audio/ApplicationManager.h"
#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "enemy/CameraShake.h"
#include "enemy/CharacterLookAtPlayer.h"
#include "enemy/FemaleAI.h"
#include "enemy/RandomDialogues.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/reflect.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "flow/GameManager.h"
#include "flow/UI_Manager.h"
#include "player/move/core/Player.h"
#include "player/camera/TovikCameraRotation.h"
#include "tasks/DogController.h"

using engine::Quaternion;
using engine::Vector3;
using MomState = FemaleAI::MomState;

namespace {
// Both counters are kept in Prefs because this component's fields do not carry over the scene load
// that ends a punishment.
constexpr const char* kFailedAttempts = "FailedAttempts";
constexpr const char* kCurrentSceneIndex = "CurrentSceneIndex";
// Punishments served before the next catch shows the failure panel instead.
constexpr int kPunishmentsBeforeFailure = 3;
constexpr float kRayLength = 1000.0f;
// From the sighting until she stops in front of him.
constexpr float kApproachSeconds = 1.6f;
constexpr float kCameraTurnSeconds = 1.0f;
// Each of the two steps after the slap: the fade, then the next scene.
constexpr float kAfterSlapStepSeconds = 1.0f;
constexpr float kShakeDelay = 0.2f;
constexpr float kShakeDuration = 0.3f;
constexpr float kShakeIntensity = 0.4f;


UI_Manager* Ui() {
  GameManager* gm = GameManager::Instance.get();
  return gm ? gm->uI_Manager.get() : nullptr;
}

void HoldAmbientLines(bool hold) {
  GameManager* gm = GameManager::Instance.get();
  if (gm && gm->_RandomDialogues) gm->_RandomDialogues->waitForDialog = hold;
}

void Show(engine::SceneObject* obj, bool visible) {
  if (obj) obj->SetActive(visible);
}

void PlayOneShot(const engine::Ref<engine::AudioClip>& clip) {
  if (SoundManager::instance && clip) SoundManager::instance->Play(clip.get());
}

// May return null. The clock loop in FemaleAI plays on this same source, so setting a clip here
// replaces the clock's.
engine::AudioSource* EffectsChannel() {
  SoundManager* sm = SoundManager::instance.get();
  return sm ? sm->audioSource.get() : nullptr;
}

void TraceField(const std::string& object, const char* field, bool value) {
  engine::Trace::Emit("state", {{"object", object}, {"field", field}, {"value", value}});
}
}  // namespace

void PlayerDetection_Handler::Reflect(engine::Reflector& r) {
  r.field("_OwnObjects", _OwnObjects);              // her own collider objects
  r.field("_LayerMask", _LayerMask);                // layer bit mask, default 0 (hits nothing)
  r.field("_FemaleAI", _FemaleAI);                  // the mother
  r.field("_Animator", _Animator);                  // her Animator
  r.field("_Camera", _Camera);                      // punishment Camera
  r.field("_CameraShake", _CameraShake);            // on the punishment camera
  r.field("sceneSequence", sceneSequence);          // scene names
  r.field("SceneEventName", SceneEventName);        // one per scene name
  r.field("startRaycast", startRaycast);            // default false
  r.field("taskComplete", taskComplete);            // default false
  r.field("direction", direction);                  // default [0, 0, 0]
  r.field("origin", origin);                        // default [0, 0, 0]
  r.field("failedCount", failedCount);              // default 0; read from the store before the first frame
  r.field("isSoundTrigger", isSoundTrigger);        // default true
  r.field("currentSceneIndex", currentSceneIndex);  // default 0
  r.field("AIFace", AIFace);                        // her face point
  r.field("PlayerCamera", PlayerCamera);            // the player's camera object
  r.field("count", count);                          // default 0
}

void PlayerDetection_Handler::Start() {
  failedCount = engine::Prefs::GetInt(kFailedAttempts, 0);
  // Taps on the world work again in every new gameplay scene.
  ApplicationManager::disableTouch = false;
}

// Being a stay callback, it tries again while he remains in the trigger, so a sighting that was
// blocked can succeed later. It does nothing once a ray is pending or the punishment has begun.
void PlayerDetection_Handler::OnTriggerStay(engine::Collider& other) {
  if (taskComplete || startRaycast) return;
  engine::SceneObject* obj = other.gameObject();
  for (const auto& own : _OwnObjects)
    if (own.get() == obj) return;
  if (!obj->CompareTag("Player") || !obj->GetComponent<Tovik::Player>()) return;
  // During the inspection, the room check's own routine decides whether he is missing.
  if (_FemaleAI && _FemaleAI->currentState == MomState::CheckingRoom) return;
  // Fixed now; not refreshed while the ray stays pending.
  origin = transform()->position();
  direction = (obj->transform()->position() - origin).normalized();
  startRaycast = true;
}

void PlayerDetection_Handler::Update() {
  // The slap arms the countdown; it runs from the next frame on, so each step is a whole second.
  if (armedFrame_ != engine::Time::frameCount) Time_Handler::Update();
  if (startRaycast) CastPendingRay();
}

// Only the first thing the ray hits counts. A miss keeps the ray pending; anything other than the
// player drops it, and OnTriggerStay may then aim a new one from current positions. Hitting him
// outside his room starts the catch, hitting him inside it ends the sighting.
void PlayerDetection_Handler::CastPendingRay() {
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(origin, direction, hit, kRayLength, _LayerMask)) return;  // cast again next frame
  engine::SceneObject* seen = hit.collider->gameObject();
  FemaleAI* mother = _FemaleAI.get();
  if (!seen->CompareTag("Player") || !mother) {
    startRaycast = false;
    return;
  }
  if (!mother->isPlayerInRoom) {
    // Stays pending: while the ray keeps finding him her destination follows him.
    HandlePlayerDetected(seen);
    SendMotherTo(seen->transform()->position());
    return;
  }
  startRaycast = false;
  // Of the four states only MoveToDynamicLocation, with value 3, passes, so reordering the enum
  // would change this test.
  if (static_cast<int>(mother->currentState) >= static_cast<int>(MomState::MoveToDynamicLocation)) {
    // The dog sent her for nothing: he is in his room.
    if (DogController* dog = DogController::Instance.get()) {
      dog->isConditionFalse = false;
      dog->StopBarking();
    }
  }
}

void PlayerDetection_Handler::SendMotherTo(Vector3 target) {
  if (!_FemaleAI) return;
  // The action is stored until she arrives, by which time this component may be gone, so it holds
  // a Ref and tests it instead of capturing the raw pointer.
  engine::Ref<PlayerDetection_Handler> self(this);
  _FemaleAI->ChangeState(MomState::MoveToDynamicLocation, [self] { if (self) self->AfterFunc(); }, target);
}

// Reached from the pending ray and from FemaleAI's follow. Nothing in this class raises
// isSoundTrigger again, so the sequence starts once however often this is called; the dog's
// catchPlayer is cleared on every call.
void PlayerDetection_Handler::HandlePlayerDetected(engine::SceneObject* player) {
  if (DogController* dog = DogController::Instance.get()) dog->catchPlayer = false;
  if (!isSoundTrigger) return;
  isSoundTrigger = false;
  TraceField(name(), "isSoundTrigger", false);
  StartRoutine(Approach(player));
}

engine::Routine PlayerDetection_Handler::Approach(engine::Ref<engine::SceneObject> player) {
  HoldAmbientLines(true);
  Tovik::Player* boy = player ? player->GetComponent<Tovik::Player>() : nullptr;
  // If the detected object has no Player component, the manager's controller is frozen instead.
  if (!boy && GameManager::Instance) boy = GameManager::Instance->movementController.get();
  if (boy) {
    // Taken before the wait, so he already stands still while she comes up to him.
    boy->CanMove = false;
    TraceField(boy->name(), "CanMove", false);
  }
  co_await engine::WaitForSeconds{kApproachSeconds};
  // Holds her in place for the talk; Scolding releases her once the last line is over.
  if (_FemaleAI && _FemaleAI->agent) _FemaleAI->agent->setIsStopped(true);
  StartRoutine(Scolding(player));
}

engine::Routine PlayerDetection_Handler::Scolding(engine::Ref<engine::SceneObject> player) {
  engine::Ref<engine::SceneObject> cam = PlayerCamera;
  Quaternion target = Quaternion::identity();
  if (cam) {
    if (auto* look = cam->GetComponent<Tovik::TovikCameraRotation>()) look->setEnabled(false);
    const Vector3 face = AIFace ? AIFace->transform()->position() : cam->transform()->position();
    target = Quaternion::LookRotation((face - cam->transform()->position()).normalized(), Vector3::up());
  }
  // The first turning frame is this one, at factor 0.
  float elapsed = 0.0f;
  while (elapsed < kCameraTurnSeconds) {
    if (cam) {
      engine::Transform* t = cam->transform();
      // The blend starts from the current rotation, not the first one, so the shares compound.
      // With 0.25 s frames the factors 0, 0.25, 0.5 and 0.75 leave 100, 75, 37.5 and about 9.4
      // percent of the turn.
      t->setRotation(Quaternion::Slerp(t->rotation(), target, elapsed / kCameraTurnSeconds));
    }
    elapsed += engine::Time::deltaTime;
    co_await engine::NextFrame{};
  }
  // The factor stays below 1 inside the loop, so this closes the remaining gap exactly.
  if (cam) cam->transform()->setRotation(target);
  if (GameManager* gm = GameManager::Instance.get()) Show(gm->PlayerCanvas.get(), false);
  // Stays set until Start runs in the next scene that has this component.
  ApplicationManager::disableTouch = true;
  if (_FemaleAI && _FemaleAI->_Animator)
    if (auto* look = _FemaleAI->_Animator->GetComponent<CharacterLookAtPlayer>()) look->setEnabled(true);
  if (_Animator) _Animator->Play("Idle");

  SoundsData* clips = GameManager::Clips();
  using Clip = engine::Ref<engine::AudioClip>;
  // Without a SoundsData the clips are empty, and PlayDialogue then waits 0 seconds for each line.
  const std::pair<const char*, Clip> lines[] = {
      {"Alax, there you are. You\u2019ve been sneaking around again.", clips ? clips->momChat1 : Clip()},
      {"I told you, you have to study. If you don\u2019t, I\u2019ll punish you again. Do you understand?",
       clips ? clips->momChat2 : Clip()},
      {"I\u2014I was just... I was just getting some air. I wasn\u2019t", clips ? clips->momChat3 : Clip()},
      {"Don\u2019t lie to me. You know what happens when you disobey.", clips ? clips->momChat4 : Clip()},
      {"This time, no excuses", clips ? clips->momChat5 : Clip()},
  };
  // Awaited one at a time, so a line starts only after the one before it has ended.
  for (const auto& [text, clip] : lines) co_await PlayDialogue(text, clip);

  // She must be released before the new order, since that order's arrival is what triggers
  // AfterFunc. The target is his position now, after the talk.
  if (_FemaleAI && _FemaleAI->agent) _FemaleAI->agent->setIsStopped(false);
  if (player) SendMotherTo(player->transform()->position());
  if (_Animator) _Animator->Play("Walking");
  HoldAmbientLines(false);
}

// The arguments are taken by value so that they live in the coroutine's own frame across the wait,
// when the caller's temporaries may be gone.
engine::Routine PlayerDetection_Handler::PlayDialogue(std::string dialogue, engine::Ref<engine::AudioClip> clip) {
  UI_Manager::WriteDialogue(dialogue);
  engine::Ref<engine::AudioSource> channel(EffectsChannel());
  if (channel) {
    channel->clip = clip;
    channel->Play();
  }
  co_await engine::WaitForSeconds{clip ? clip->length : 0.0f};
  // Tested again because the source may have vanished during the wait. Emptying it keeps a later
  // Play on the shared channel, like the one in AfterFunc, from repeating this line.
  if (channel) channel->clip = nullptr;
}

// Runs when she arrives after SendMotherTo. Dropping startRaycast stops Update from re-aiming her,
// and taskComplete keeps OnTriggerStay from opening another sighting. The player object is then
// hidden, the punishment camera shown and the countdown to TimerFunc armed.
void PlayerDetection_Handler::AfterFunc() {
  startRaycast = false;
  taskComplete = true;
  TraceField(name(), "taskComplete", true);
  if (_Animator) _Animator->applyRootMotion = true;  // the slap moves her
  if (GameManager* gm = GameManager::Instance.get(); gm && gm->movementController)
    Show(gm->movementController->gameObject(), false);
  if (_Camera) Show(_Camera->gameObject(), true);
  UI_Manager::WriteDialogue("Come Here");
  SoundsData* clips = GameManager::Clips();
  if (clips) PlayOneShot(clips->_MomDetectionSound);
  if (engine::AudioSource* channel = EffectsChannel()) channel->Play();
  // Found by name, so renaming DelayShake means changing this string too.
  Invoke("DelayShake", kShakeDelay);
  if (_Animator) _Animator->Play("Slap");
  if (clips) PlayOneShot(clips->_MomSlapSound);
  _Time = kAfterSlapStepSeconds;
  _StartTime = true;
  // Remembered so that Update leaves the countdown alone for the rest of this frame.
  armedFrame_ = engine::Time::frameCount;
}

// Runs twice for one slap, with count telling the passes apart: about 1 second after the slap it
// shows the fade and re-arms itself, and about 1 second later it picks the outcome.
void PlayerDetection_Handler::TimerFunc() {
  UI_Manager* ui = Ui();
  if (count == 0) {
    count = 1;
    _Time = kAfterSlapStepSeconds;
    _StartTime = true;
    if (ui) Show(ui->fadeScreen.get(), true);
    return;
  }
  // Stored counts 0, 1 and 2 each lead to a punishment scene and become 1, 2 and 3; the next catch
  // finds 3 and shows the failure panel.
  if (failedCount < kPunishmentsBeforeFailure) {
    LoadNextSceneInSequence();
    return;
  }
  if (ui) Show(ui->GameFailedCanvas.get(), true);
  // With the key gone, the next Start reads 0 and the player has his three punishments again.
  engine::Prefs::DeleteKey(kFailedAttempts);
  if (engine::AudioSource* channel = EffectsChannel()) {
    channel->clip = nullptr;
    channel->mute = true;
  }
}

void PlayerDetection_Handler::DelayShake() {
  if (_CameraShake) _CameraShake->SlapEffect(kShakeDuration, kShakeIntensity);
}

void PlayerDetection_Handler::LoadNextSceneInSequence() {
  // Checked before anything is counted or wiped: with no scene to go to, nothing is lost.
  if (sceneSequence.empty()) {
    engine::Log::Error("PlayerDetection_Handler \"" + name() + "\" has no punishment scenes in sceneSequence");
    return;
  }
  failedCount += 1;
  // Stored before the load, because Start in the next scene reads it back.
  engine::Prefs::SetInt(kFailedAttempts, failedCount);
  currentSceneIndex = engine::Prefs::GetInt(kCurrentSceneIndex, 0);
  if (currentSceneIndex < 0) {
    engine::Log::Error("\"CurrentSceneIndex\" holds " + std::to_string(currentSceneIndex) +
                       "; starting the punishment scenes from the first");
    // A negative index would turn into a huge one in the size_t cast below and read outside the
    // list.
    currentSceneIndex = 0;
  }
  // With three scenes a stored index of 3 means all have been served, so the list starts again at
  // 0.
  if (currentSceneIndex >= static_cast<int>(sceneSequence.size())) {
    currentSceneIndex = 0;
    engine::Prefs::SetInt(kFailedAttempts, 0);
    // The whole run starts over: settings, keys and tutorial progress too.
    engine::Prefs::DeleteAll();
  }
  const size_t index = static_cast<size_t>(currentSceneIndex);
  std::string sublocation;
  // A list of event names shorter than the scene list costs only the name: the event goes out with
  // an empty one and the scene still loads.
  if (index < SceneEventName.size()) sublocation = SceneEventName[index];
  else engine::Log::Warning("PlayerDetection_Handler: no SceneEventName for \"" + sceneSequence[index] + "\"");
  if (AnalyticsManager* analytics = AnalyticsManager::Instance.get())
    analytics->PunishmentEventDetails("Home", sublocation);
  engine::SceneManager::LoadScene(sceneSequence[index]);
  currentSceneIndex += 1;
  // Written after a possible DeleteAll, so the position survives the wipe: a wrapped run stores 1.
  // After the last of three scenes it stores 3, which the next call wraps.
  engine::Prefs::SetInt(kCurrentSceneIndex, currentSceneIndex);
}
