#pragma once
// The keyboard-and-mouse input source.
#include "player/input/player/PlayerInputHandler.h"

namespace Tovik {

class OldPlayerInputHandler : public PlayerInputHandler {
 public:
  engine::Vector2 previousMoveInput;  // the axis pair of the previous frame

  // Mouse axes are already amounts per frame.
  float DeltaTimeMultiplier() const override { return 1.0f; }

  void Awake() override;
  void Update() override;
};

}  // namespace Tovik
