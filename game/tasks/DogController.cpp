#include "tasks/DogController.h"

#include <optional>

#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "enemy/CharacterLookAtPlayer.h"
#include "enemy/FemaleAI.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "flow/GameManager.h"
#include "player/move/core/Player.h"

using engine::Quaternion;
using engine::Vector3;

namespace {
// After the mother has looked at the boy in his room she goes home this much later.
constexpr float kCalmDownSeconds = 5.0f;

// Below this squared length a direction is no direction at all.
constexpr float kNoDirection = 1e-10f;

engine::SceneObject* PlayerObject() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !gm->movementController) return nullptr;
  return gm->movementController->gameObject();
}

void SwitchMotherLookAt(FemaleAI* mother, bool on) {
  if (!mother || !mother->_Animator) return;
  if (auto* look = mother->_Animator->GetComponent<CharacterLookAtPlayer>()) look->setEnabled(on);
}
}  // namespace

void DogController::Reflect(engine::Reflector& r) {
  r.field("dogAnimator", dogAnimator);                              // Animator; default: the dog's own
  r.field("_FemaleAI", _FemaleAI);                                  // the mother
  r.field("MeatPosition", MeatPosition);                            // where the meat lies
  r.field("speed", speed);                                          // units/s, default 2
  r.field("isEating", isEating);                                    // default false
  r.field("isPlayerEnterInDogTrigger", isPlayerEnterInDogTrigger);  // default false
  r.field("startMoving", startMoving);                              // default false
  r.field("isBarking", isBarking);                                  // default false
  r.field("catchPlayer", catchPlayer);                              // default false
  r.field("isConditionFalse", isConditionFalse);                    // default false
}

void DogController::Awake() { Instance = this; }

void DogController::Start() {
  // A dog whose body carries no controller keeps the one it was given.
  if (auto* own = GetComponent<engine::Animator>()) dogAnimator = own;
}

void DogController::FixedUpdate() {
  if (isEating) {
    startMoving = true;
    isBarking = false;
    isEating = false;
  }
  if (startMoving) {
    WalkToMeat();
    catchPlayer = false;
    // Re-sent every step of the walk, so she only settles once the dog has arrived.
    if (_FemaleAI) _FemaleAI->ChangeState(FemaleAI::MomState::ReturningToOriginal);
  }
  if (isPlayerEnterInDogTrigger) {
    StartBarking();
    isPlayerEnterInDogTrigger = false;
  }
  if (isBarking) LookAtPlayer();
  if (catchPlayer && _FemaleAI) {
    std::optional<Vector3> target;
    if (engine::SceneObject* player = PlayerObject()) target = player->transform()->position();
    _FemaleAI->ChangeState(FemaleAI::MomState::MoveToDynamicLocation, {}, target);
  }
}

void DogController::StartBarking() {
  PlayAnim("Attack1");
  isBarking = true;
  catchPlayer = true;
  if (_FemaleAI) _FemaleAI->ResetTimer();
}

void DogController::StopBarking() {
  if (isConditionFalse) return;
  isBarking = false;
  catchPlayer = false;
  isConditionFalse = true;
  PlayAnim("Idle");
  if (FemaleAI* mother = _FemaleAI.get()) {
    mother->MoveToPosition(mother->roomPosition.get());
    if (mother->_Animator) mother->_Animator->Play("Idle");
    SwitchMotherLookAt(mother, true);
  }
  StartRoutine(CalmDown());
}

engine::Routine DogController::CalmDown() {
  co_await engine::WaitForSeconds{kCalmDownSeconds};
  FemaleAI* mother = _FemaleAI.get();
  if (!mother) co_return;
  mother->ChangeState(FemaleAI::MomState::ReturningToOriginal);
  SwitchMotherLookAt(mother, false);
  mother->isTimerActive = true;
}

void DogController::LookAtPlayer() {
  if (engine::SceneObject* player = PlayerObject())
    TurnTowards(player->transform()->position(), engine::Time::fixedDeltaTime);
}

void DogController::StartEating() { PlayAnim("Eat"); }

void DogController::PlayBarkingSound() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !gm->SoundData || !SoundManager::instance) return;
  // A dog with a placed source of its own is heard from where it stands, on and off with the
  // effects; otherwise the bark goes out on the shared effects channel.
  if (auto* own = GetComponent<engine::AudioSource>(); own && own->spatialBlend > 0) {
    own->mute = !SoundManager::IsEnabled();
    own->PlayOneShot(gm->SoundData->DogBarking.get());
    return;
  }
  SoundManager::instance->Play(gm->SoundData->DogBarking.get());
}

void DogController::WalkToMeat() {
  if (!MeatPosition) return;
  // Called from the physics step, whose frame time is the step's length.
  const float dt = engine::Time::fixedDeltaTime;
  const Vector3 meat = MeatPosition->transform()->position();
  TurnTowards(meat, dt);
  engine::Transform* t = transform();
  t->setPosition(Vector3::MoveTowards(t->position(), meat, speed * dt));
  PlayAnim("Walking");
  if ((t->position() - meat).sqrMagnitude() < kNoDirection) {
    startMoving = false;
    StartEating();
  }
}

void DogController::TurnTowards(Vector3 target, float dt) {
  engine::Transform* t = transform();
  const Vector3 here = t->position();
  const Vector3 flat{target.x - here.x, 0.0f, target.z - here.z};
  if (flat.sqrMagnitude() < kNoDirection) return;
  t->setRotation(Quaternion::Slerp(t->rotation(), Quaternion::LookRotation(flat), dt * speed));
}

void DogController::PlayAnim(const char* state) {
  if (dogAnimator) dogAnimator->Play(state);
}
