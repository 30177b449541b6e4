/*
 * Adds up frame time until it reaches defaultTime, then opens the gate that IsOpen reports. Awake
 * settles the single instance, Start replaces the configured length when a data manager exists,
 * and Update drives the count from then on.
 */
#include "ads/TimerToShowAllAds.h"

#include "ads/CorvaneDataManager.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "engine/trace.h"

bool TimerToShowAllAds::IsOpen() { return Instance && Instance->isFirstAdAfterTimerComplete; }

void TimerToShowAllAds::Reflect(engine::Reflector& r) {
  r.field("defaultTime", defaultTime);  // seconds; replaced by the remote "firstAdAfter" before the first frame
}

void TimerToShowAllAds::Awake() {
  if (Instance && Instance.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

void TimerToShowAllAds::Start() {
  if (CorvaneDataManager::Instance) defaultTime = CorvaneDataManager::Instance->_ServerGameData.firstAdAfter;
}

void TimerToShowAllAds::Update() { RunTimer(); }

void TimerToShowAllAds::RunTimer() {
  if (isFirstAdAfterTimerComplete) return;
  currentTime += engine::Time::deltaTime;
  // Equality counts: with a length of 60 and frames of 0.5 s the 120th frame opens the gate, and a
  // length of 0 opens it on the first update.
  if (defaultTime <= currentTime) {
    isFirstAdAfterTimerComplete = true;
    engine::Trace::Emit("state", {{"object", name()}, {"field", "isFirstAdAfterTimerComplete"}, {"value", true}});
  }
}

void TimerToShowAllAds::ResetTimer() {
  currentTime = 0.0f;
  isFirstAdAfterTimerComplete = false;
}
