#pragma once
// The root of the player's movement: owns the state machine, the capsule mover and the
// body-yaw updater, and publishes the movement condition.
#include <memory>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/runtime.h"
#include "player/PlayerData.h"

namespace Tovik {

class PlayerInputTuner;

class Player : public engine::Behaviour {
 public:
  Player();
  ~Player() override;

  // Raised after CurrentMoveCondition changed; never for a repeated value.
  engine::Event<MoveConditions> OnMoveCondition;
  engine::Ref<PlayerData> playerData;
  // While false the player does nothing in its frame (the catch sequence freezes him).
  bool CanMove = true;

  MoveConditions CurrentMoveCondition = MoveConditions::Idle;

  // Store first, raise second, never for an unchanged value.
  void ChangeMoveCondition(MoveConditions newMoveCondition);

  void Reflect(engine::Reflector& r) override;
};

}  // namespace Tovik
