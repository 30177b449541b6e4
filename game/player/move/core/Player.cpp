/*
 * Wires up the player's movement and drives it each frame: the current state runs first and sets
 * speeds and conditions, then the capsule mover carries them out. Initialize must come first, as
 * it creates the rotation, the mover and the state machine; until then Update does nothing. States
 * report through ChangeMoveCondition, which passes real changes on to listeners.
 */
#include "player/move/core/Player.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/trace.h"
#include "player/move/movement/CapsuleMovement.h"
#include "player/input/player/PlayerInputTuner.h"
#include "player/move/core/PlayerStateMachine.h"
#include "player/camera/TovikPlayerRotation.h"

namespace Tovik {

// Defined here, where the types held by the unique_ptr members are complete; the header only
// declares them.
Player::Player() = default;
// The states leave the input's jump event before the machine goes.
Player::~Player() { StateMachine.reset(); }

void Player::Initialize(PlayerInputTuner* playerInputTuner) {
  InputTuner = playerInputTuner;
  capsule_ = GetComponent<engine::CharacterController>();
  if (!capsule_) engine::Log::Error("Player \"" + name() + "\" has no CharacterController; it cannot move.");
  if (!playerData) engine::Log::Error("Player \"" + name() + "\" has no playerData; it cannot move.");
  playerRotation = std::make_unique<TovikPlayerRotation>(transform(), Input(), playerInputTuner);
  Movement = std::make_unique<CapsuleMovement>(transform(), capsule_.get(), playerData.get());
  // The old machine must go before the new one is built, so that its state's exit comes before the
  // new walk state enters. Rotation and mover are made earlier because that state may use them at
  // once.
  StateMachine.reset();
  StateMachine = std::make_unique<PlayerStateMachine>(this, playerData.get(), playerRotation.get());
}

IPlayerInput* Player::Input() const {
  PlayerInputTuner* t = InputTuner.get();
  // Null without a tuner, so callers test the result.
  return t ? t->CurrentPlayerInputHandler() : nullptr;
}

bool Player::IsGrounded() const {
  engine::CharacterController* c = capsule_.get();
  return c && c->isGrounded();
}

void Player::ChangeMoveCondition(MoveConditions newMoveCondition) {
  if (newMoveCondition == CurrentMoveCondition) return;
  CurrentMoveCondition = newMoveCondition;
  engine::Trace::Emit("state", {{"object", name()}, {"field", "CurrentMoveCondition"},
                                {"value", MoveConditionName(newMoveCondition)}});
  OnMoveCondition.Invoke(newMoveCondition);
}

void Player::SetRotation(float angle) {
  if (playerRotation) playerRotation->SetRotation(angle);
}

void Player::SetPosition(engine::Vector3 position) {
  // With a capsule the move goes through Transfer; the plain transform is only for a player
  // without one.
  if (engine::CharacterController* c = capsule_.get()) CapsuleMovement::Transfer(c, position);
  else transform()->setPosition(position);
}

void Player::Update() {
  if (!CanMove) return;
  // Without its capsule or tuning the player stands still (reported by Initialize).
  if (!StateMachine || !StateMachine->CurrentState || !capsule_ || !playerData || !Input()) return;
  // State before mover, so a jump's impulse counts in the same frame.
  StateMachine->CurrentState->Update();
  Movement->MoveUpdate();
}

void Player::Reflect(engine::Reflector& r) {
  r.field("playerData", playerData);  // the tuning asset, "data/PlayerData"
  r.field("CanMove", CanMove);        // freeze switch, default true
}

}  // namespace Tovik
