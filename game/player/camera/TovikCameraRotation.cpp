/*
 * Each frame adds the look input to a clamped pitch target and eases the camera's local rotation
 * toward it; SetRotation moves the same target from outside.
 */
#include "player/camera/TovikCameraRotation.h"

#include "engine/reflect.h"
#include "player/input/player/IPlayerInput.h"
#include "player/move/core/Player.h"
#include "player/input/player/PlayerInputTuner.h"
#include "player/camera/RotateHelper.h"

namespace Tovik {

void TovikCameraRotation::SetRotation(float angle) {
  // Only the target changes here; the camera turns in the next Update that gets past its early
  // returns.
  _lookDirection = engine::Mathf::Clamp(angle, rangeCameraRotation.x, rangeCameraRotation.y);
}

void TovikCameraRotation::Update() {
  PlayerInputTuner* tuner = inputTuner.get();
  if (!tuner) return;
  // A frozen player does not look up or down either.
  if (Player* p = tuner->GetComponent<Player>(); p && !p->CanMove) return;
  IPlayerInput* input = tuner->CurrentPlayerInputHandler();
  if (!input) return;
  // Clamping the stored sum drops any overshoot: with the default range, 88 plus an input of 5
  // gives 90, and an input of -5 then gives 85 at once.
  _lookDirection = engine::Mathf::Clamp(_lookDirection + input->CalculatedVerticalLookDirection(),
                                        rangeCameraRotation.x, rangeCameraRotation.y);
  transform()->setLocalRotation(RotateHelper::SmoothRotateVertical(
      transform()->localRotation(), tuner->SensitiveData->RotateSpeedSmoothVertical, _lookDirection, 0));
}

void TovikCameraRotation::Reflect(engine::Reflector& r) {
  r.field("inputTuner", inputTuner);                    // the tuner on the player's object
  r.field("rangeCameraRotation", rangeCameraRotation);  // degrees [lowest, highest], default [-90, 90]
}

}  // namespace Tovik
