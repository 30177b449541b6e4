#include "ads/AdsHandler.h"
#include "ads/AdsManagerWrapper.h"
#include "ads/AdsPackageGroup.h"
#include "ads/CorvaneDataManager.h"
#include "ads/MediationAdsWrapper.h"
#include "ads/RemoteServicesBootstrap.h"
#include "engine/content.h"

namespace game {
void RegisterAds(engine::ComponentRegistry& registry) {
  registry.Register<CorvaneDataManager>("CorvaneDataManager");
  registry.Register<RemoteServicesBootstrap>("RemoteServicesBootstrap");
  registry.Register<AdsHandler>("AdsHandler");
  registry.Register<AdsPackageGroup>("AdsPackageGroup");
  registry.Register<MediationAdsWrapper>("MediationAdsWrapper");
  registry.Register<AdsManagerWrapper>("AdsManagerWrapper");
  registry.Register<Interstitial>("Interstitial");
  registry.Register<Rewarded>("Rewarded");
  registry.Register<RewardedInterstitial>("RewardedInterstitial");
  registry.Register<AppOpen>("AppOpen");
  registry.Register<BannerAd>("BannerAd");
}
}  // namespace game
