#pragma once
// Turns the player's body about the vertical axis toward a yaw target moved by the look input.
#include "engine/object.h"

namespace Tovik {

class IPlayerInput;
class PlayerInputTuner;

class TovikPlayerRotation {
 public:
  TovikPlayerRotation(engine::Transform* body, IPlayerInput* playerInput, PlayerInputTuner* playerInputTuner);

  // Target yaw in degrees; unbounded, it adds up over full turns.
  float LookDirection = 0;

  void SetRotation(float angle) { LookDirection = angle; }
  void UpdatePlayerRotation();

 private:
  engine::Transform* body_;     // the player's transform; we live as long as the player
  IPlayerInput* _playerInput;   // the tuner's proxy
  engine::Ref<PlayerInputTuner> _playerInputTuner;
};

}  // namespace Tovik
