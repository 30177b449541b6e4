#pragma once
// Look sensitivity and smoothing; the setters refuse values outside their bounds.
#include "engine/reflect.h"

namespace Tovik {

class SensitiveData {
 public:
  static constexpr float MaxSensitivity = 60.0f;
  static constexpr float minSensitivity = 3.0f;  // lowest the settings slider offers
  static constexpr float MaxRotateSpeedSmooth = 30.0f;

  float Sensitivity = 3.0f;                   // degrees per unit of raw look input
  float RotateSpeedSmoothVertical = 10.0f;    // camera pitch smoothing; 0 snaps
  float RotateSpeedSmoothHorizontal = 10.0f;  // body yaw smoothing; 0 snaps
  bool invertHorizontal = false;              // look the other way left and right
  bool invertVertical = false;                // look the other way up and down

  // Each stores nothing and logs "Value out of range" when x is outside its bounds.
  void SetSensitivity(float x);
  void SetRotateSpeedSmoothHorizontal(float x);
  void SetRotateSpeedSmoothVertical(float x);

  // Inclusive bounds; logs the error when x is outside.
  static bool InRange(float x, float min, float max);

  void Reflect(engine::Reflector& r);
};

}  // namespace Tovik
