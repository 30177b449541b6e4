/*
 * Gives an impulse of forcePush to loose bodies the character controller bumps into, away from
 * this object's position.
 */
#include "player/TovikPushObject.h"

#include "engine/reflect.h"

namespace Tovik {

void TovikPushObject::OnControllerColliderHit(const engine::ControllerColliderHit& hit) {
  engine::Rigidbody* body = hit.rigidbody();
  // Scenery without a rigidbody and kinematic bodies are left alone.
  if (!body || body->isKinematic || !hit.gameObject) return;
  engine::Vector3 from = transform()->position();
  engine::Vector3 dir = (hit.gameObject->transform()->position() - from).normalized();
  body->AddForceAtPosition(dir * forcePush, from, engine::ForceMode::Impulse);
}

void TovikPushObject::Reflect(engine::Reflector& r) {
  r.field("forcePush", forcePush);  // impulse, default 0
}

}  // namespace Tovik
