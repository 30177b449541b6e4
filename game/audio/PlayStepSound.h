#pragma once
// The mother's footsteps, right then left, one per footfall event of her walking clip.
#include "engine/audio.h"
#include "engine/object.h"

class PlayStepSound : public engine::Behaviour {
 public:
  void Reflect(engine::Reflector& r) override;
  void PlayMomStepSound();

 private:
  engine::Ref<engine::AudioSource> AS;  // her own step channel
  bool isLefftRight = false;            // true: the next step is the left one
};
