#include "enemy/Time_Handler.h"

#include "engine/time.h"

void Time_Handler::Update() {
  if (!_StartTime) return;
  _Time -= engine::Time::deltaTime;
  if (_Time <= 0.0f) {
    // Cleared first, so TimerFunc may arm the next countdown.
    _StartTime = false;
    TimerFunc();
  }
}
