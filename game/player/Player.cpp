/*
 * Holds the player's movement condition and announces its changes. A repeated value is dropped at
 * once, so neither the trace nor the listeners see it.
 */
#include "player/Player.h"

#include "engine/trace.h"

namespace Tovik {

Player::Player() = default;
Player::~Player() = default;

void Player::ChangeMoveCondition(MoveConditions newMoveCondition) {
  if (newMoveCondition == CurrentMoveCondition) return;
  CurrentMoveCondition = newMoveCondition;
  engine::Trace::Emit("state", {{"object", name()}, {"field", "CurrentMoveCondition"},
                                {"value", MoveConditionName(newMoveCondition)}});
  // Raised last, so a listener reading CurrentMoveCondition already finds the new value.
  OnMoveCondition.Invoke(newMoveCondition);
}

void Player::Reflect(engine::Reflector& r) {
  r.field("playerData", playerData);  // the tuning asset, "data/PlayerData"
  r.field("CanMove", CanMove);        // freeze switch, default true
}

}  // namespace Tovik
