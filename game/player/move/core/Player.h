#pragma once
// The root of the player's movement: owns the state machine, the capsule mover and the
// body-yaw updater, and publishes the movement condition.
#include <memory>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "player/PlayerData.h"

namespace Tovik {

class IMovement;
class IPlayerInput;
class PlayerInputTuner;
class PlayerStateMachine;
class TovikPlayerRotation;

class Player : public engine::Behaviour {
 public:
  Player();
  ~Player() override;

  // Raised after CurrentMoveCondition changed; never for a repeated value.
  engine::Event<MoveConditions> OnMoveCondition;
  engine::Ref<PlayerData> playerData;
  // While false the player does nothing in its frame (the catch sequence freezes him).
  bool CanMove = true;

  std::unique_ptr<PlayerStateMachine> StateMachine;  // null before Initialize
  engine::Ref<PlayerInputTuner> InputTuner;
  MoveConditions CurrentMoveCondition = MoveConditions::Idle;
  std::unique_ptr<IMovement> Movement;
  std::unique_ptr<TovikPlayerRotation> playerRotation;

  // Called once by the bootstrap on its creation, after the tuner's Initialize.
  void Initialize(PlayerInputTuner* playerInputTuner);
  // Store first, raise second, never for an unchanged value.
  void ChangeMoveCondition(MoveConditions newMoveCondition);
  // The body turns to `angle` degrees of yaw over the next frames.
  void SetRotation(float angle);
  // Teleports the player.
  void SetPosition(engine::Vector3 position);

  // The capsule on our own object (found by Initialize).
  engine::CharacterController* CharacterController() const { return capsule_.get(); }
  // The tuner's input proxy; null before Initialize.
  IPlayerInput* Input() const;
  bool IsGrounded() const;

  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::CharacterController> capsule_;
};

}  // namespace Tovik
