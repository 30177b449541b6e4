#pragma once
// Smoothed turns toward a yaw or pitch target.
#include "engine/math.h"

namespace Tovik {

struct RotateHelper {
  // Yaw := look + offset, pitch and roll kept; speed 0 snaps.
  static engine::Quaternion SmoothRotateHorizontal(engine::Quaternion currentRotate, float rotateSpeedSmooth,
                                                   float lookDirection, float offset);
  // Pitch := look + offset, yaw 0, roll kept; speed 0 snaps.
  static engine::Quaternion SmoothRotateVertical(engine::Quaternion currentRotate, float rotateSpeedSmooth,
                                                 float lookDirection, float offset);
};

}  // namespace Tovik
