/*
 * Turns requested walk and jump speeds into one displacement of the character controller per
 * MoveUpdate call. MoveHorizontal and MoveVertical only store velocities; MoveUpdate runs the
 * gravity step, then moves by what is stored times the frame time. The stored velocities last
 * until replaced, so a caller that stops asking leaves the capsule moving as before.
 */
#include "player/move/movement/CapsuleMovement.h"

#include "engine/time.h"

namespace Tovik {

using engine::Vector3;

CapsuleMovement::CapsuleMovement(engine::Transform* transform, engine::CharacterController* capsule, PlayerData* data)
    : transform_(transform), capsule_(capsule), data_(data) {}

bool CapsuleMovement::Grounded() const {
  engine::CharacterController* c = capsule_.get();
  return c && c->isGrounded();
}

void CapsuleMovement::MoveHorizontal(Vector3 direction, float speed) {
  // Normalized, so any stick deflection walks at the full speed.
  Vector3 d = direction.normalized();
  // In the air the request is dropped and the earlier velocity carries on; with gravity locked it
  // is accepted anywhere.
  if (!Grounded() && !isLockGravity_) return;
  _lastDirection = d;
  _lastSpeed = speed;
  _moveDirection = transform_->TransformDirection({d.x, 0, d.z}) * speed;
}

void CapsuleMovement::MoveVertical(Vector3 direction, float speed) {
  _verticalDirection = direction.normalized().y * speed;
}

void CapsuleMovement::GravityStep() {
  if (isLockGravity_) return;
  if (Grounded()) {
    // A small push down after landing keeps the capsule on the floor; a jump impulse given
    // while still grounded is left alone.
    if (!_isGrounded) _verticalDirection = -0.01f;
    _isGrounded = true;
  } else {
    // At a Gravity of 10 and a 0.02 s step, a rise of 5 becomes 4.8.
    _verticalDirection -= (data_ ? data_->Gravity : 0.0f) * engine::Time::deltaTime;
    _isGrounded = false;
  }
}

void CapsuleMovement::MoveUpdate() {
  engine::CharacterController* c = capsule_.get();
  if (!c) return;
  GravityStep();
  float dt = engine::Time::deltaTime;
  bool airControl = data_ && data_->AirControl;
  Vector3 displacement;
  if (Grounded() || !airControl || isLockGravity_) {
    displacement = Vector3(_moveDirection.x, _verticalDirection, _moveDirection.z) * dt;
  } else {
    // The last accepted body-local direction is turned by the present facing, so rotating in
    // mid-air bends the path; the branch above keeps the world direction fixed.
    Vector3 h = transform_->TransformDirection(_lastDirection) * (_lastSpeed * dt);
    displacement = {h.x, _verticalDirection * dt, h.z};
  }
  c->Move(displacement);
}

void CapsuleMovement::Transfer(engine::CharacterController* capsule, Vector3 target) {
  if (!capsule) return;
  capsule->transform()->setPosition(target);
  engine::Physics::SyncTransforms();
}

Vector3 CapsuleMovement::GetUnderPosition(const engine::CharacterController* capsule) {
  engine::Bounds b = capsule->bounds();
  return {b.center.x, b.center.y - b.size().y / 2, b.center.z};
}

}  // namespace Tovik
