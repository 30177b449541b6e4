#pragma once
// The run state: straight ahead at the run speed while sprint is held.
#include "player/move/core/PlayerState.h"

namespace Tovik {

class TovikRun : public PlayerGroundedState {
 public:
  using PlayerGroundedState::PlayerGroundedState;

  void Enter() override;
  void Update() override;
  void Exit() override;
};

}  // namespace Tovik
