#pragma once
// The timed ad break of a scene: once the first-ad gate is open it counts `TimeToShowAd`
// seconds, shows "Ad Break In: 3", "2", "1" one second each, asks for the "CoffeeAd"
// interstitial and counts again. The remote switch `ShowTimerAd` turns it on and off.
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Text;
}

class AdTimerScript : public engine::Behaviour {
 public:
  float defaultTime = 5.0f;  // seconds between breaks; replaced by the remote value before the first frame
  float currentTime = 0.0f;  // counted towards the next break
  engine::Ref<engine::SceneObject> adPanel;  // the countdown panel
  engine::Ref<engine::Text> countdownText;   // its line
  bool isTimerRunning = true;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;

  void RunTimer();
  void ShowAdPanel();
  void ShowAd();
  void ResetTimer();

 private:
  engine::Routine Countdown();
  void SetPanel(bool visible);
};
