#pragma once
// The first-ad gate: opens once, after `firstAdAfter` seconds of play at the start of the
// run. Until then there are no timed ad breaks and no interstitial after a chore. One
// instance survives scene loads; a later copy destroys itself and the first keeps its state.
#include "engine/object.h"

class TimerToShowAllAds : public engine::Behaviour {
 public:
  static inline engine::Ref<TimerToShowAllAds> Instance;
  // True when the gate exists and is open.
  static bool IsOpen();

  float defaultTime = 0.0f;  // the gate's length, copied from the remote value before the first frame
  float currentTime = 0.0f;  // play time counted so far
  bool isFirstAdAfterTimerComplete = false;

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Start() override;
  void Update() override;

  void RunTimer();
  void ResetTimer();
};
