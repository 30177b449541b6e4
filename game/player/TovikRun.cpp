#include "player/TovikRun.h"

#include "player/IMovement.h"
#include "player/IPlayerInput.h"
#include "player/Player.h"
#include "player/PlayerStateMachine.h"

namespace Tovik {

void TovikRun::Enter() { SubscribeJump(); }

void TovikRun::Exit() { UnsubscribeJump(); }

void TovikRun::Update() {
  PlayerGroundedState::Update();
  // Straight ahead along the body's facing; the stick does not steer a run.
  player->Movement->MoveHorizontal({0, 0, 1}, playerData->RunSpeed);
  // The update goes on after the change: this frame still reads Run, the walk state sets
  // Walk or Idle from the next.
  if (!player->Input()->IsSprint()) stateMachine->ChangeState(stateMachine->MovementState.get());
  if (player->IsGrounded()) player->ChangeMoveCondition(MoveConditions::Run);
}

}  // namespace Tovik
