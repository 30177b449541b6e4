#include "player/move/core/TovikJump.h"

#include "engine/physics.h"
#include "player/move/movement/CapsuleMovement.h"
#include "player/move/movement/IMovement.h"
#include "player/move/core/Player.h"
#include "player/move/core/PlayerStateMachine.h"

namespace Tovik {

void TovikJump::Enter() {
  // The negated height, so the first update's comparison does not match (except at 0).
  oldPlayerPositionY = -player->transform()->position().y;
  playerFall = false;
  Jump();
}

void TovikJump::Jump() {
  engine::CharacterController* c = player->CharacterController();
  if (!c) return;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(CapsuleMovement::GetUnderPosition(c), engine::Vector3::down(), hit,
                                playerData->UnderRayDistance, engine::Physics::DefaultRaycastLayers,
                                engine::QueryTriggerInteraction::UseGlobal))
    return;  // nothing under the feet: no impulse, no sound
  player->Movement->MoveVertical({0, 1, 0}, playerData->JumpForce);
  player->ChangeMoveCondition(MoveConditions::Jump);
  PlaySound(playerData->JumpSFX.get());
}

void TovikJump::Update() {
  PlayerGroundedState::Update();
  float y = player->transform()->position().y;
  // No height gained since the last update (a ceiling): the rise ends here.
  if (y == oldPlayerPositionY) player->Movement->MoveVertical({0, 0, 0}, 1);
  bool grounded = player->IsGrounded();
  if (grounded && playerFall) {
    stateMachine->ChangeState(stateMachine->MovementState.get());
  } else if (grounded && player->Movement->VerticalSpeed() <= 0) {
    // Grounded, never airborne in this jump, and no rise under way: the ground ray found
    // nothing, the landing frame's gravity step replaced the impulse, or the height check
    // above cut it at height 0. No flight is coming, so walking resumes now instead of the
    // jump state holding the player (it applies no walking input) until something else
    // lifts him off the floor.
    stateMachine->ChangeState(stateMachine->MovementState.get());
  }
  if (!grounded) playerFall = true;
  oldPlayerPositionY = y;
}

}  // namespace Tovik
