/*
 * Guards the look settings: each setter passes its value through one inclusive range check and
 * writes the field only on success, so a refused value leaves the previous one in force. The
 * fields are public and Reflect hands them over directly, so a value that arrives that way skips
 * the check.
 */
#include "player/input/SensitiveData.h"

#include "engine/log.h"

namespace Tovik {

// NaN fails both comparisons, so it is refused and logged like a number outside the bounds.
bool SensitiveData::InRange(float x, float min, float max) {
  if (min <= x && x <= max) return true;
  engine::Log::Error("Value out of range");
  return false;
}

void SensitiveData::SetSensitivity(float x) {
  // The lower bound is 0, not minSensitivity: 1.5 and 60 are stored, 60.5 is refused.
  if (InRange(x, 0.0f, MaxSensitivity)) Sensitivity = x;
}

void SensitiveData::SetRotateSpeedSmoothHorizontal(float x) {
  if (InRange(x, 0.0f, MaxRotateSpeedSmooth)) RotateSpeedSmoothHorizontal = x;
}

void SensitiveData::SetRotateSpeedSmoothVertical(float x) {
  if (InRange(x, 0.0f, MaxRotateSpeedSmooth)) RotateSpeedSmoothVertical = x;
}

void SensitiveData::Reflect(engine::Reflector& r) {
  r.field("Sensitivity", Sensitivity);                                  // degrees per input unit, default 3
  r.field("RotateSpeedSmoothVertical", RotateSpeedSmoothVertical);      // per second, default 10
  r.field("RotateSpeedSmoothHorizontal", RotateSpeedSmoothHorizontal);  // per second, default 10
  r.field("invertHorizontal", invertHorizontal);                        // default false
  r.field("invertVertical", invertVertical);                            // default false
}

}  // namespace Tovik
