/*
 * Eases the player's heading towards the enemy a little each frame. OnEnable and Update share the
 * Turn step, so turning begins on enabling.
 */
#include "enemy/PlayerLookAtEnemy.h"

#include "engine/log.h"
#include "engine/math.h"
#include "engine/reflect.h"
#include "engine/time.h"

using engine::Quaternion;
using engine::Vector3;

void PlayerLookAtEnemy::Reflect(engine::Reflector& r) {
  r.field("player", player);        // object turned
  r.field("enemy", enemy);          // object turned towards
  r.field("lookSpeed", lookSpeed);  // factor, default 2
}

void PlayerLookAtEnemy::OnEnable() {
  if (!player || !enemy) {
    engine::Log::Warning("Player or Enemy Transform is not assigned!");
    return;
  }
  Turn();
}

void PlayerLookAtEnemy::Update() {
  if (!player || !enemy) return;
  Turn();
}

void PlayerLookAtEnemy::Turn() {
  engine::Transform* t = player->transform();
  Vector3 direction = enemy->transform()->position() - t->position();
  // Dropping the height difference keeps the turn level.
  direction.y = 0.0f;
  // The factor is the share of the turn closed this frame: lookSpeed 2 with a 0.02 s frame gives
  // 0.04.
  t->setRotation(Quaternion::Slerp(t->rotation(), Quaternion::LookRotation(direction),
                                   engine::Time::deltaTime * lookSpeed));
}
