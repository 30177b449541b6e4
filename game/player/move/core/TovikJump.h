#pragma once
// The jump state: one impulse if there is ground under the feet, then the capsule's own
// flight until it lands.
#include "player/move/core/PlayerState.h"

namespace Tovik {

class TovikJump : public PlayerGroundedState {
 public:
  using PlayerGroundedState::PlayerGroundedState;

  float oldPlayerPositionY = 0;  // the height seen by the previous jump update
  bool playerFall = false;       // the capsule has been airborne in this jump

  void Enter() override;
  void Update() override;
  void Jump();
};

}  // namespace Tovik
