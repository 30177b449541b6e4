/*
 * Places the object in front of the camera after the frame's updates, so it follows the latest
 * camera pose.
 */
#include "tasks/BookFollower.h"

#include "engine/reflect.h"

void BookFollower::Reflect(engine::Reflector& r) {
  r.field("cameraTransform", cameraTransform);
  r.field("distanceFromCamera", distanceFromCamera);  // units, default 2
  r.field("offset", offset);                          // world units, default [0, 0, 0]
}

void BookFollower::LateUpdate() {
  if (!cameraTransform) return;
  const engine::Transform* cam = cameraTransform->transform();
  // The offset is in world axes, so it doesn't turn with the camera.
  transform()->setPosition(cam->position() + cam->forward() * distanceFromCamera + offset);
  transform()->setRotation(engine::Quaternion::LookRotation(cam->forward(), cam->up()));
}
