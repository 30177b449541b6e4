/*
 * Starts a timed routine at each enable, which deactivates the object when the wait ends.
 */
#include "world/props/ObjectDisabler.h"

#include "engine/reflect.h"

void ObjectDisabler::Reflect(engine::Reflector& r) {
  r.field("Time", Time);  // s, default 0
}

void ObjectDisabler::OnEnable() { StartRoutine(DisableLater()); }

engine::Routine ObjectDisabler::DisableLater() {
  co_await engine::WaitForSeconds{Time};
  gameObject()->SetActive(false);
}
