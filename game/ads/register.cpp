/*
 * Binds the ads component types to text names, and for two of them also binds methods by name. The
 * strings are independent of the C++ identifiers, so renaming a class or method leaves its
 * registered name as it was.
 */
#include "ads/AdTimerScript.h"
#include "ads/AdsHandler.h"
#include "ads/AdsManagerWrapper.h"
#include "ads/AdsPackageGroup.h"
#include "ads/CorvaneDataManager.h"
#include "ads/MediationAdsWrapper.h"
#include "ads/RemoteServicesBootstrap.h"
#include "ads/TimerToShowAllAds.h"
#include "engine/content.h"

namespace game {
void RegisterAds(engine::ComponentRegistry& registry) {
  registry.Register<CorvaneDataManager>("CorvaneDataManager")
      .Method("InitializeRemoteConfig", &CorvaneDataManager::InitializeRemoteConfig);
  registry.Register<RemoteServicesBootstrap>("RemoteServicesBootstrap");
  // The chained Method calls work on what Register returns, so they belong to the component
  // registered at the head of the chain.
  registry.Register<AdsHandler>("AdsHandler")
      .Method("HideRewardedCallBack", &AdsHandler::HideRewardedCallBack)
      .Method("HideNoInternet", &AdsHandler::HideNoInternet)
      .Method("ShowSmartBannerMediation", &AdsHandler::ShowSmartBannerMediation)
      .Method("ShowSmartBannerDirect", &AdsHandler::ShowSmartBannerDirect)
      .Method("HideBanner", &AdsHandler::HideBanner);
  registry.Register<AdsPackageGroup>("AdsPackageGroup");
  registry.Register<MediationAdsWrapper>("MediationAdsWrapper");
  registry.Register<AdsManagerWrapper>("AdsManagerWrapper");
  // The format classes from here to BannerAd have no include of their own; their definitions
  // arrive through the ads headers above, so an include that looks unused may still be needed.
  registry.Register<Interstitial>("Interstitial");
  registry.Register<Rewarded>("Rewarded");
  registry.Register<RewardedInterstitial>("RewardedInterstitial");
  registry.Register<AppOpen>("AppOpen");
  registry.Register<BannerAd>("BannerAd");
  registry.Register<TimerToShowAllAds>("TimerToShowAllAds");
  registry.Register<AdTimerScript>("AdTimerScript");
}
}  // namespace game
