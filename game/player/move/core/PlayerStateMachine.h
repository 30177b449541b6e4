#pragma once
// Holds the movement states (walk always; run and jump when the tuning asset has them) and
// swaps the current one.
#include <memory>

#include "player/move/core/PlayerState.h"
#include "player/move/core/TovikJump.h"
#include "player/move/core/TovikMovement.h"
#include "player/move/core/TovikRun.h"

namespace Tovik {

class PlayerStateMachine {
 public:
  // Enters the walk state before returning.
  PlayerStateMachine(Player* player, PlayerData* data, TovikPlayerRotation* playerRotation);
  ~PlayerStateMachine();
  PlayerStateMachine(const PlayerStateMachine&) = delete;
  PlayerStateMachine& operator=(const PlayerStateMachine&) = delete;

  PlayerState* CurrentState = nullptr;
  std::unique_ptr<TovikMovement> MovementState;
  std::unique_ptr<TovikRun> RunState;    // null unless the asset has Run
  std::unique_ptr<TovikJump> JumpState;  // null unless the asset has Jump

  void Start(PlayerState* startingState);
  // Refused (false) for an absent state; the current state is not tested.
  bool ChangeState(PlayerState* newState);
};

}  // namespace Tovik
