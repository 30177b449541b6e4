/*
 * Flips isBlinking, sets the light to match and waits, over and over, in a routine begun at start.
 */
#include "world/props/BlinkLight.h"

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/trace.h"

void BlinkLight::Reflect(engine::Reflector& r) {
  r.field("targetLight", targetLight);      // light; default the one on this object
  r.field("blinkInterval", blinkInterval);  // s, default 1.0
  r.field("isBlinking", isBlinking);        // default false
}

void BlinkLight::Start() {
  if (!targetLight) targetLight = GetComponent<engine::Light>();
  if (!targetLight) {
    engine::Log::Error("No Light component found on the GameObject or assigned!");
    return;
  }
  StartBlinking();
}

void BlinkLight::StartBlinking() { StartRoutine(Blink()); }

void BlinkLight::StopBlinking() {
  // isBlinking keeps its value here, so after a stop in a lit phase the next StartBlinking begins
  // with the light off.
  StopAllRoutines();
  Switch(true);
}

void BlinkLight::SetBlinkInterval(float seconds) { blinkInterval = seconds; }

engine::Routine BlinkLight::Blink() {
  for (;;) {
    isBlinking = !isBlinking;
    Switch(isBlinking);
    co_await engine::WaitForSeconds{blinkInterval};
  }
}

void BlinkLight::Switch(bool on) {
  engine::Light* light = targetLight.get();
  // A light already in the wanted state is left alone, so the trace records real changes only.
  if (!light || light->enabled() == on) return;
  light->setEnabled(on);
  engine::Trace::Emit("state", {{"object", light->name()}, {"field", "light"}, {"value", on}});
}
