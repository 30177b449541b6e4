#pragma once
// Tilts the camera (a child of the player) toward a pitch target moved by the look input.
// The catch sequence disables this component to take over the camera.
#include "engine/math.h"
#include "engine/object.h"

namespace Tovik {

class PlayerInputTuner;

class TovikCameraRotation : public engine::Behaviour {
 public:
  engine::Ref<PlayerInputTuner> inputTuner;
  engine::Vector2 rangeCameraRotation{-90.0f, 90.0f};  // lowest, highest pitch; negative looks up
  float _lookDirection = 0;                           // target pitch, degrees

  // Sets the pitch target, clamped to the range.
  void SetRotation(float angle);

  void Update() override;
  void Reflect(engine::Reflector& r) override;
};

}  // namespace Tovik
