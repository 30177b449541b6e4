#include "enemy/PlayerDetection_Handler.h"

#include "engine/reflect.h"

void PlayerDetection_Handler::Reflect(engine::Reflector& r) {
  r.field("isSoundTrigger", isSoundTrigger);  // default true
}

void PlayerDetection_Handler::HandlePlayerDetected(engine::SceneObject* /*player*/) {
  if (!isSoundTrigger) return;
  isSoundTrigger = false;
  // The approach and scolding sequences start here.
}
