#pragma once
// Drives the direct mobile-ads SDK through one component per format. One instance survives
// scene loads; a later copy destroys itself.
#include <functional>

#include "ads/AppOpen.h"
#include "ads/BannerAd.h"
#include "ads/Interstitial.h"
#include "ads/Rewarded.h"
#include "ads/RewardedInterstitial.h"
#include "engine/object.h"

class AdsManagerWrapper : public engine::Behaviour {
 public:
  static inline engine::Ref<AdsManagerWrapper> Instance;

  engine::Ref<Interstitial> _inter;
  engine::Ref<Rewarded> _rewarded;
  engine::Ref<BannerAd> _banner;
  engine::Ref<BannerAd> _rectBanner;
  engine::Ref<AppOpen> _appOpen;
  engine::Ref<RewardedInterstitial> _RewardedInterstitial;
  // Landscape anchored adaptive size at full screen width.
  engine::AdSize adaptiveSize;

  void Reflect(engine::Reflector& r) override;
  void Awake() override;

  void ShowInterstitial();
  bool IsInterstitialAvailable();
  void ShowRewardedVideo(std::function<void()> _Reward);
  bool IsRewardedVideoAvailable();
  void ShowRewardedInter(std::function<void()> _Reward);
  bool IsRewardedInterAvailable();
  // Marks the facade's AdShown only when an ad was shown. True then.
  bool ShowAppOpen();
  bool IsAppOpenAvailable();
  void ShowBanner(engine::AdPosition adPosition);
  void HideBanner();
  bool isBannerAvailable();
  void ShowRectBanner(engine::AdPosition adPosition);
  void HideRectBanner();
  // Starts loading the full-screen formats (the banners load when shown).
  void PreloadAll();
};
