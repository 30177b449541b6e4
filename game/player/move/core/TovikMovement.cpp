#include "player/move/core/TovikMovement.h"

#include "audio/ApplicationManager.h"
#include "audio/SoundManager.h"
#include "engine/time.h"
#include "player/move/movement/IMovement.h"
#include "player/input/player/IPlayerInput.h"
#include "player/move/core/Player.h"
#include "player/move/core/PlayerStateMachine.h"

namespace Tovik {

TovikMovement::TovikMovement(Player* player_, PlayerStateMachine* stateMachine_, PlayerData* playerData_,
                             TovikPlayerRotation* playerRotation_, float footstepInterval_, bool isLeftStep_)
    : PlayerGroundedState(player_, stateMachine_, playerData_, playerRotation_),
      footstepInterval(footstepInterval_),
      isLeftStep(isLeftStep_) {}

void TovikMovement::Enter() { SubscribeJump(); }

void TovikMovement::Exit() { UnsubscribeJump(); }

void TovikMovement::Update() {
  PlayerGroundedState::Update();
  IPlayerInput* input = player->Input();
  engine::Vector2 m = input->MoveDirection();
  player->Movement->MoveHorizontal({m.x, 0, m.y}, playerData->WalkSpeed);
  Footsteps();
  if (!player->IsGrounded()) return;
  player->ChangeMoveCondition(m != engine::Vector2::zero() ? MoveConditions::Walk : MoveConditions::Idle);
  if (input->IsSprint()) stateMachine->ChangeState(stateMachine->RunState.get());
}

void TovikMovement::Footsteps() {
  engine::CharacterController* c = player->CharacterController();
  // No floor under the feet (falling, or off a ledge), no step: the surface flags keep the
  // last floor seen, which is not where he is.
  if (!c || !c->isGrounded() || c->velocity().magnitude() <= 0.1f) return;
  footstepTimer += engine::Time::deltaTime;
  if (footstepTimer >= footstepInterval) {
    PlayFootstep();
    footstepTimer = 0;
  }
}

void TovikMovement::PlayFootstep() {
  engine::AudioClip* clip = nullptr;
  if (ApplicationManager::isOnGrass)
    clip = isLeftStep ? playerData->LeftGrassSound.get() : playerData->RightGrassSound.get();
  else if (ApplicationManager::isOnCarpet)
    clip = isLeftStep ? playerData->LeftCarpetSound.get() : playerData->RightCarpetSound.get();
  else if (ApplicationManager::isOnConcrete)
    clip = isLeftStep ? playerData->LeftConcreteSound.get() : playerData->RightConcreteSound.get();
  else
    return;  // no known floor: silent, and the foot does not change
  // The house's surfaces must have their clips; they are not tested here.
  if (SoundManager* sm = SoundManager::instance.get()) sm->Play(clip);
  isLeftStep = !isLeftStep;
}

}  // namespace Tovik
