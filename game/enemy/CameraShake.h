#pragma once
// The slap: a quick sideways jolt of the punishment camera.
#include "engine/object.h"

class CameraShake : public engine::Behaviour {
 public:
  // Lasts duration × 0.6; the camera ends exactly where this call found it.
  void SlapEffect(float duration, float intensity);
};
