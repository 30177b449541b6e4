#pragma once
// A lamp that blinks: on for one interval, off for the next, for as long as the scene runs.
#include "engine/object.h"
#include "engine/render.h"
#include "engine/routine.h"

class BlinkLight : public engine::Behaviour {
 public:
  engine::Ref<engine::Light> targetLight;  // configured, else the light on this object
  float blinkInterval = 1.0f;  // s the light stays on, and then off
  bool isBlinking = false;     // the phase: the light is on while this is true

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  // Another blinking sequence; one already running goes on too.
  void StartBlinking();
  // Stops every sequence of this lamp and leaves it on.
  void StopBlinking();
  // Taken from the running sequence's next wait.
  void SetBlinkInterval(float seconds);

 private:
  engine::Routine Blink();
  void Switch(bool on);
};
