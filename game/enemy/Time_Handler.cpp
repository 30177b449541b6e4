#include "enemy/Time_Handler.h"

#include "engine/reflect.h"
#include "engine/time.h"

void Time_Handler::Reflect(engine::Reflector& r) {
  r.field("_Time", _Time);            // seconds left, default 0
  r.field("_StartTime", _StartTime);  // running, default false
}

void Time_Handler::Update() {
  if (!_StartTime) return;
  _Time -= engine::Time::deltaTime;
  if (_Time <= 0.0f) {
    // Cleared first, so TimerFunc may arm the next countdown.
    _StartTime = false;
    TimerFunc();
  }
}
