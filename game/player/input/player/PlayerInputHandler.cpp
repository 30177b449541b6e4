#include "player/input/player/PlayerInputHandler.h"

#include "engine/time.h"

namespace Tovik {

float PlayerInputHandler::DeltaTimeMultiplier() const { return engine::Time::deltaTime; }

float PlayerInputHandler::CalculatedHorizontalLookDirection() const {
  float sensitivity = _sensitiveData ? _sensitiveData->Sensitivity : SensitiveData().Sensitivity;
  return _lookDirection.x * sensitivity * DeltaTimeMultiplier();
}

float PlayerInputHandler::CalculatedVerticalLookDirection() const {
  float sensitivity = _sensitiveData ? _sensitiveData->Sensitivity : SensitiveData().Sensitivity;
  return _lookDirection.y * sensitivity * DeltaTimeMultiplier();
}

void PlayerInputHandler::SetLeanDirection(float leanDirection) {
  leanDirection_ = engine::Mathf::Clamp(leanDirection, -1.0f, 1.0f);
}

}  // namespace Tovik
