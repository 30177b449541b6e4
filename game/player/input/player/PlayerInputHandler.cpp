/*
 * Turns the raw look last set by a source into degrees for this frame: sign times raw input times
 * sensitivity times DeltaTimeMultiplier. With a raw x of 2, a sensitivity of 3 and a multiplier of
 * 1 the yaw is 6 degrees, or -6 when inverted.
 */
#include "player/input/player/PlayerInputHandler.h"

#include "engine/time.h"

namespace Tovik {

float PlayerInputHandler::DeltaTimeMultiplier() const { return engine::Time::deltaTime; }

float PlayerInputHandler::CalculatedHorizontalLookDirection() const {
  // Until Initialization has supplied the shared record, a temporary one provides the default
  // sensitivity and the sign stays positive.
  float sensitivity = _sensitiveData ? _sensitiveData->Sensitivity : SensitiveData().Sensitivity;
  float sign = _sensitiveData && _sensitiveData->invertHorizontal ? -1.0f : 1.0f;
  return sign * _lookDirection.x * sensitivity * DeltaTimeMultiplier();
}

float PlayerInputHandler::CalculatedVerticalLookDirection() const {
  float sensitivity = _sensitiveData ? _sensitiveData->Sensitivity : SensitiveData().Sensitivity;
  float sign = _sensitiveData && _sensitiveData->invertVertical ? -1.0f : 1.0f;
  return sign * _lookDirection.y * sensitivity * DeltaTimeMultiplier();
}

void PlayerInputHandler::SetLeanDirection(float leanDirection) {
  leanDirection_ = engine::Mathf::Clamp(leanDirection, -1.0f, 1.0f);
}

}  // namespace Tovik
