/*
 * Holds what the movement states share: playing sounds, the common grounded update and the jump
 * subscription. A jump event from the input leads through OnJumpEvent to the state machine, which
 * swaps the state.
 */
#include "player/move/core/PlayerState.h"

#include "audio/SoundManager.h"
#include "player/input/player/IPlayerInput.h"
#include "player/move/core/Player.h"
#include "player/move/core/PlayerStateMachine.h"
#include "player/camera/TovikPlayerRotation.h"

namespace Tovik {

PlayerState::PlayerState(Player* player_, PlayerStateMachine* stateMachine_, PlayerData* playerData_,
                         TovikPlayerRotation* playerRotation_)
    : player(player_), stateMachine(stateMachine_), playerData(playerData_), playerRotation(playerRotation_) {}

void PlayerState::PlaySound(engine::AudioClip* clip) {
  if (!clip) return;
  if (SoundManager* sm = SoundManager::instance.get()) sm->Play(clip);
}

PlayerGroundedState::~PlayerGroundedState() { *alive_ = false; }

void PlayerGroundedState::Update() {
  if (playerRotation) playerRotation->UpdatePlayerRotation();
  bool grounded = player->IsGrounded();
  // Each change is reported once: leaving the ground gives Fall, later airborne frames nothing,
  // and landing gives Fell. A jump also turns into Fall on its first airborne update.
  if (!grounded && player->CurrentMoveCondition != MoveConditions::Fall)
    player->ChangeMoveCondition(MoveConditions::Fall);
  else if (grounded && player->CurrentMoveCondition == MoveConditions::Fall)
    player->ChangeMoveCondition(MoveConditions::Fell);
}

// Without a jump state the pointer is null and ChangeState refuses it, so the player walks on.
void PlayerGroundedState::OnJumpEvent() { stateMachine->ChangeState(stateMachine->JumpState.get()); }

void PlayerGroundedState::SubscribeJump() {
  IPlayerInput* input = player->Input();
  // A token other than 0 means already subscribed; a second handler would fire the jump twice.
  if (!input || jumpToken_) return;
  std::weak_ptr<bool> alive = alive_;
  jumpToken_ = input->OnJumpAction().Add([this, alive] {
    // The handler holds a bare this, so the flag is checked first, in case the state is gone while
    // the input still has the handler.
    if (auto a = alive.lock(); a && *a) OnJumpEvent();
  });
}

void PlayerGroundedState::UnsubscribeJump() {
  if (IPlayerInput* input = player->Input(); input && jumpToken_) input->OnJumpAction().Remove(jumpToken_);
  jumpToken_ = 0;
}

}  // namespace Tovik
