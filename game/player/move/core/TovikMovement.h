#pragma once
// The walk state: walks with the stick, plays footsteps by floor surface, hands over to the
// run state while sprinting.
#include "player/move/core/PlayerState.h"

namespace Tovik {

class TovikMovement : public PlayerGroundedState {
 public:
  TovikMovement(Player* player, PlayerStateMachine* stateMachine, PlayerData* playerData,
                TovikPlayerRotation* playerRotation, float footstepInterval, bool isLeftStep);

  float footstepInterval = 0.5f;  // s between footsteps
  float footstepTimer = 0;        // s of moving since the last footstep
  bool isLeftStep = true;

  void Enter() override;
  void Update() override;
  void Exit() override;

 private:
  void Footsteps();
  void PlayFootstep();
};

}  // namespace Tovik
