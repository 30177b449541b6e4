#pragma once
// Drives the ad mediation SDK: interstitial, rewarded video, app-open ad, banner and medium
// rectangle, each under one ad unit id. Keeps its ads loaded (preload at start, reload after
// each close) and hands rewards to the game on the main thread. One instance survives scene
// loads; a later copy destroys itself.
//
// The SDK reports from threads of its own; every notification is queued to the main thread
// (engine::Services::PostToMain) and handled there.
#include <functional>
#include <string>

#include "analytics/AnalyticsAdType.h"
#include "engine/object.h"
#include "engine/services.h"

class MediationAdsWrapper : public engine::Behaviour {
 public:
  using Reward = std::function<void()>;

  static inline engine::Ref<MediationAdsWrapper> Instance;

  std::string SdkKey;  // the mediation SDK key
  std::string InterID, RewardedID, BannerID, RectBannerID, AppOpenID;  // ad unit ids
  bool InitSucceded = false;  // the SDK reported that it is initialized
  Reward RewardHandle;        // reward of the rewarded ad being shown
  bool isRewarded = false;    // a reward was earned; consumed in the next frame step
  bool BannerShown = false;   // a banner is up and not hidden since

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Starts the SDK once per run. The consent flag is passed on as given.
  void initialize(bool agree);
  bool IsInterstitialAvailable();
  bool IsRewardedVideoAvailable();
  bool isAppOpenAvaiable();
  void ShowInterstitial();
  void ShowRewardedVideo(Reward _Reward);
  void ShowAppOpen();
  void ShowBanner(engine::AdPosition pos);
  void HideBanner();
  void ShowRectBanner(engine::AdPosition pos);
  void HideRectBanner();
  // "BANNER", "INTER", "REWARDED"; any other text counts as a banner.
  static AnalyticsAdType GetAdType(const std::string& AdFormat);

  // A paid impression: attribution, the remote-services "ad_impression" and analytics.
  void OnAdRevenuePaidEvent(const std::string& adUnitId, const engine::MediationAdInfo& info);

 private:
  void OnSdkInitialized();
  bool rewardedOpen_ = false;  // a rewarded show is on screen; rewards count only then
  bool rectShown_ = false;
  bool initializeCalled_ = false;
};
