#pragma once
// What the player and the camera read instead of an input device.
#include "engine/event.h"
#include "engine/math.h"

namespace Tovik {

class IPlayerInput {
 public:
  virtual ~IPlayerInput() = default;
  // Yaw to add to the body this frame, degrees.
  virtual float CalculatedHorizontalLookDirection() const = 0;
  // Pitch to add to the camera this frame, degrees; negative looks up.
  virtual float CalculatedVerticalLookDirection() const = 0;
  // -1 left .. +1 right; nothing in the game reads it.
  virtual float LeanDirection() const = 0;
  virtual bool IsSprint() const = 0;
  // x strafes right, y goes forward.
  virtual engine::Vector2 MoveDirection() const = 0;
  virtual engine::Event<>& OnJumpAction() = 0;
  virtual engine::Event<>& OnSitAction() = 0;
};

}  // namespace Tovik
