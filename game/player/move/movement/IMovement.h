#pragma once
// The capsule mover as the movement states see it.
#include "engine/math.h"

namespace Tovik {

class IMovement {
 public:
  virtual ~IMovement() = default;
  virtual bool IsLockGravity() const = 0;
  virtual void SetIsLockGravity(bool lock) = 0;
  // Sets the horizontal velocity from a body-local direction; refused in the air.
  virtual void MoveHorizontal(engine::Vector3 direction, float speed) = 0;
  // Sets the vertical speed: the direction's normalized y times speed.
  virtual void MoveVertical(engine::Vector3 direction, float speed) = 0;
  // Units per second, up positive.
  virtual float VerticalSpeed() const = 0;
  // The gravity step, then the frame's move.
  virtual void MoveUpdate() = 0;
};

}  // namespace Tovik
