/*
 * Builds a target rotation from the current Euler angles with one axis replaced, then moves toward
 * it by a share that depends on frame time.
 */
#include "player/camera/RotateHelper.h"

#include "engine/time.h"

namespace Tovik {

using engine::Quaternion;

namespace {
Quaternion Approach(Quaternion current, Quaternion target, float speed) {
  // Speed 5 at 0.02 s covers a tenth of what remains; the cap at 1 keeps a long frame from
  // overshooting.
  if (speed > 0) return Quaternion::Slerp(current, target, engine::Mathf::Min(1.0f, engine::Time::deltaTime * speed));
  return target;
}
}  // namespace

Quaternion RotateHelper::SmoothRotateHorizontal(Quaternion currentRotate, float rotateSpeedSmooth, float lookDirection,
                                                float offset) {
  engine::Vector3 e = currentRotate.eulerAngles();
  // A yaw of 370 turns to 10, since both are the same rotation.
  return Approach(currentRotate, Quaternion::Euler(e.x, lookDirection + offset, e.z), rotateSpeedSmooth);
}

Quaternion RotateHelper::SmoothRotateVertical(Quaternion currentRotate, float rotateSpeedSmooth, float lookDirection,
                                              float offset) {
  engine::Vector3 e = currentRotate.eulerAngles();
  return Approach(currentRotate, Quaternion::Euler(lookDirection + offset, 0, e.z), rotateSpeedSmooth);
}

}  // namespace Tovik
