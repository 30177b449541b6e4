#include "player/simple/CameraCollision.h"

#include <algorithm>

#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/time.h"

using engine::Vector3;

void CameraCollision::Start() {
  if (engine::SceneObject* p = player.get()) defaultOffset = transform()->position() - p->transform()->position();
}

void CameraCollision::LateUpdate() {
  engine::SceneObject* p = player.get();
  if (!p) return;
  Vector3 from = p->transform()->position();
  Vector3 desired = from + defaultOffset;
  Vector3 dir = defaultOffset.normalized();
  engine::RaycastHit hit;
  bool blocked = engine::Physics::Raycast(from, dir, hit, defaultOffset.magnitude(), collisionLayers);
  float f = engine::Mathf::Clamp(smoothSpeed * engine::Time::deltaTime, 0.0f, 1.0f);
  // Blocked: minDistance short of the obstacle, on the player's side of it, but never
  // behind the player when the obstacle is closer than that.
  Vector3 target = blocked ? from + dir * std::max(0.0f, hit.distance - minDistance) : desired;
  Vector3 own = transform()->position();
  transform()->setPosition(own + (target - own) * f);
}

void CameraCollision::Reflect(engine::Reflector& r) {
  r.field("player", player);                    // the followed object
  r.field("smoothSpeed", smoothSpeed);          // per second, default 10
  r.field("minDistance", minDistance);          // units, default 0.5
  r.field("collisionLayers", collisionLayers);  // layer mask, bits by layer
}
