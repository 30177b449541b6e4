#pragma once
// Holds the player's horizontal and vertical speed, applies gravity and moves the character
// capsule once per frame.
#include "engine/object.h"
#include "engine/physics.h"
#include "player/move/movement/IMovement.h"
#include "player/PlayerData.h"

namespace Tovik {

class CapsuleMovement : public IMovement {
 public:
  CapsuleMovement(engine::Transform* transform, engine::CharacterController* capsule, PlayerData* data);

  bool IsLockGravity() const override { return isLockGravity_; }
  void SetIsLockGravity(bool lock) override { isLockGravity_ = lock; }
  void MoveHorizontal(engine::Vector3 direction, float speed) override;
  void MoveVertical(engine::Vector3 direction, float speed) override;
  void MoveUpdate() override;

  float VerticalSpeed() const override { return _verticalDirection; }
  engine::Vector3 moveDirection() const { return _moveDirection; }

  // Teleports the capsule: the next move starts from `target`.
  static void Transfer(engine::CharacterController* capsule, engine::Vector3 target);
  // Bottom centre of the capsule's bounding box.
  static engine::Vector3 GetUnderPosition(const engine::CharacterController* capsule);

 private:
  bool Grounded() const;
  void GravityStep();

  engine::Transform* transform_;  // the player's; lives as long as the player that owns us
  engine::Ref<engine::CharacterController> capsule_;
  engine::Ref<PlayerData> data_;
  bool isLockGravity_ = false;
  engine::Vector3 _moveDirection;     // world, units/s
  bool _isGrounded = false;           // as the previous gravity step saw it
  float _verticalDirection = 0;       // units/s, up positive
  engine::Vector3 _lastDirection;     // body-local, unit or zero
  float _lastSpeed = 0;
};

}  // namespace Tovik
