/*
 * Builds the states the tuning data allows, starts in walking and makes each swap as an exit
 * followed by an enter.
 */
#include "player/move/core/PlayerStateMachine.h"

namespace Tovik {

PlayerStateMachine::PlayerStateMachine(Player* player, PlayerData* data, TovikPlayerRotation* playerRotation) {
  // Walking exists even without data, then with a footstep interval of 0.5.
  MovementState = std::make_unique<TovikMovement>(player, this, data, playerRotation,
                                                  data ? data->FootstepInterval() : 0.5f, true);
  if (data && data->IsAvailableState(PlayerStates::Run))
    RunState = std::make_unique<TovikRun>(player, this, data, playerRotation);
  if (data && data->IsAvailableState(PlayerStates::Jump))
    JumpState = std::make_unique<TovikJump>(player, this, data, playerRotation);
  // Last, so that the run and jump states exist before walking can ask for them.
  Start(MovementState.get());
}

PlayerStateMachine::~PlayerStateMachine() {
  // The current state is the one listening to the input.
  if (CurrentState) CurrentState->Exit();
}

void PlayerStateMachine::Start(PlayerState* startingState) {
  CurrentState = startingState;
  startingState->Enter();
}

bool PlayerStateMachine::ChangeState(PlayerState* newState) {
  if (!newState || !newState->IsChanged()) return false;
  // Exit first, so the old state can drop its jump handler before the new one adds its own.
  CurrentState->Exit();
  CurrentState = newState;
  newState->Enter();
  return true;
}

}  // namespace Tovik
