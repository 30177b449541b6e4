#include "player/move/core/TovikRun.h"

#include "player/move/movement/IMovement.h"
#include "player/input/player/IPlayerInput.h"
#include "player/move/core/Player.h"
#include "player/move/core/PlayerStateMachine.h"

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
