/*
 * Runs a repeating cycle on one flag and one counter. Update lets RunTimer add frame time while
 * isTimerRunning is set; when the interval is up the flag is cleared and ShowAdPanel either starts
 * the Countdown routine or begins a new interval. The routine ends in ShowAd, which sets the flag
 * again through ResetTimer.
 */
#include "ads/AdTimerScript.h"

#include <string>

#include "ads/AdsHandler.h"
#include "ads/CorvaneDataManager.h"
#include "ads/TimerToShowAllAds.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "engine/ui.h"

void AdTimerScript::Reflect(engine::Reflector& r) {
  r.field("defaultTime", defaultTime);      // seconds between breaks, default 5 (the remote value replaces it)
  r.field("adPanel", adPanel);              // the countdown panel
  r.field("countdownText", countdownText);  // Text on the panel
}

void AdTimerScript::Start() {
  currentTime = 0.0f;
  SetPanel(false);
  // Read once, so a later change of the remote value leaves defaultTime alone, while Update looks
  // at ShowTimerAd every frame.
  if (CorvaneDataManager::Instance) defaultTime = CorvaneDataManager::Instance->_ServerGameData.TimeToShowAd;
}

void AdTimerScript::Update() {
  CorvaneDataManager* data = CorvaneDataManager::Instance.get();
  if (data && data->_ServerGameData.ShowTimerAd && isTimerRunning) RunTimer();
}

void AdTimerScript::RunTimer() {
  // Time spent behind the closed gate is not counted.
  if (!TimerToShowAllAds::IsOpen()) return;
  currentTime += engine::Time::deltaTime;
  if (defaultTime <= currentTime) {
    // Cleared before the countdown starts, or Update would start another one on each following
    // frame.
    isTimerRunning = false;
    ShowAdPanel();
  }
}

void AdTimerScript::ShowAdPanel() {
  AdsHandler* ads = AdsHandler::Instance.get();
  if (ads && (ads->IsInterstitialAvailableMediation() || ads->IsInterstitialAvailableDirect())) {
    SetPanel(true);
    StartRoutine(Countdown());
    return;
  }
  // No ad ready: count a new interval rather than stopping for good.
  ResetTimer();
}

engine::Routine AdTimerScript::Countdown() {
  // With defaultTime 5 a full cycle takes about 8 seconds: 5 counted, then 3 here.
  for (int i = 3; i > 0; --i) {
    if (countdownText) countdownText->setText("Ad Break In: " + std::to_string(i));
    engine::TraceUi(*gameObject(), true, {{"text", "Ad Break In: " + std::to_string(i)}});
    co_await engine::WaitForSeconds{1.0f};
  }
  ShowAd();
}

void AdTimerScript::ShowAd() {
  SetPanel(false);
  // The result is not looked at: the next interval starts whether or not a show was asked for.
  AdsHandler::RequestInterstitial("CoffeeAd");
  ResetTimer();
}

void AdTimerScript::ResetTimer() {
  currentTime = 0.0f;
  isTimerRunning = true;
  SetPanel(false);
}

void AdTimerScript::SetPanel(bool visible) {
  if (!adPanel || adPanel->activeSelf() == visible) return;
  engine::ShowUi(adPanel.get(), visible);
}
