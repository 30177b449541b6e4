#include "player/camera/TovikPlayerRotation.h"

#include "player/input/player/IPlayerInput.h"
#include "player/input/player/PlayerInputTuner.h"
#include "player/camera/RotateHelper.h"

namespace Tovik {

TovikPlayerRotation::TovikPlayerRotation(engine::Transform* body, IPlayerInput* playerInput,
                                         PlayerInputTuner* playerInputTuner)
    : body_(body), _playerInput(playerInput), _playerInputTuner(playerInputTuner) {
  // Start from the yaw the scene gives, so the body does not turn at start.
  LookDirection = body_->eulerAngles().y;
}

void TovikPlayerRotation::UpdatePlayerRotation() {
  PlayerInputTuner* tuner = _playerInputTuner.get();
  if (!tuner || !_playerInput) return;  // the proxy went with its tuner
  LookDirection += _playerInput->CalculatedHorizontalLookDirection();
  body_->setLocalRotation(RotateHelper::SmoothRotateHorizontal(
      body_->localRotation(), tuner->SensitiveData->RotateSpeedSmoothHorizontal, LookDirection, 0));
}

}  // namespace Tovik
