/*
 * Connects the game to the mediation SDK and keeps its ads stocked. The initialize call registers
 * the callbacks and starts the SDK; until OnSdkInitialized sets InitSucceded, shows and hides do
 * nothing and availability queries answer false. Closing an interstitial or rewarded ad triggers
 * its reload. An earned reward travels from the callback through isRewarded to Update, which runs
 * the stored action. Paid impressions go to up to three reporting services.
 */
#include "ads/MediationAdsWrapper.h"

#include "ads/AdNetworkNames.h"
#include "ads/AdsManagerWrapper.h"
#include "ads/CorvaneDataManager.h"
#include "ads/RemoteServicesBootstrap.h"
#include "analytics/AnalyticsManager.h"
#include "engine/reflect.h"

void MediationAdsWrapper::Reflect(engine::Reflector& r) {
  r.field("SdkKey", SdkKey);              // the mediation SDK key
  r.field("InterID", InterID);            // ad unit ids
  r.field("RewardedID", RewardedID);
  r.field("BannerID", BannerID);
  r.field("RectBannerID", RectBannerID);
  r.field("AppOpenID", AppOpenID);
}

void MediationAdsWrapper::Awake() {
  if (Instance && Instance.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

void MediationAdsWrapper::OnDestroy() {
  // A later copy is destroyed too, and must not cut off the callbacks of the surviving instance.
  if (Instance.get() == this) engine::Services::Mediation().SetCallbacks({});
}

void MediationAdsWrapper::initialize(bool agree) {
  if (initializeCalled_) return;  // once per run
  initializeCalled_ = true;
  engine::Ref<MediationAdsWrapper> self(this);
  // Every notification is queued; the handlers run on the main thread.
  engine::MediationCallbacks callbacks;
  callbacks.initialized = [self] {
    engine::PostToMain([self] {
      if (self) self->OnSdkInitialized();
    });
  };
  callbacks.interstitialHidden = [self](const std::string&) {
    engine::PostToMain([self] {
      if (self && self->InitSucceded) engine::Services::Mediation().LoadInterstitial(self->InterID);
    });
  };
  callbacks.rewardedHidden = [self](const std::string&) {
    engine::PostToMain([self] {
      if (!self || !self->InitSucceded) return;
      // Closes the period in which a reward counts: a reward notice handled after this one is
      // ignored.
      self->rewardedOpen_ = false;
      engine::Services::Mediation().LoadRewarded(self->RewardedID);
    });
  };
  callbacks.rewardReceived = [self](const std::string&) {
    engine::PostToMain([self] {
      // A reward counts only while its show is on screen, and once.
      if (!self || !self->rewardedOpen_) return;
      self->rewardedOpen_ = false;
      // Only the flag is set here; Update runs the action.
      self->isRewarded = true;
    });
  };
  callbacks.revenuePaid = [self](const std::string& unit, const engine::MediationAdInfo& info) {
    engine::PostToMain([self, unit, info] {
      if (self) self->OnAdRevenuePaidEvent(unit, info);
    });
  };
  engine::MediationSdk& sdk = engine::Services::Mediation();
  // Callbacks, consent and key are all in place before InitializeSdk, so the initialized notice
  // finds its handler.
  sdk.SetCallbacks(std::move(callbacks));
  sdk.SetHasUserConsent(agree);
  sdk.SetSdkKey(SdkKey);
  sdk.InitializeSdk();
}

void MediationAdsWrapper::OnSdkInitialized() {
  // A repeated notice must not request all the ads again.
  if (InitSucceded) return;
  InitSucceded = true;
  engine::MediationSdk& sdk = engine::Services::Mediation();
  sdk.LoadInterstitial(InterID);
  sdk.LoadRewarded(RewardedID);
  sdk.LoadAppOpen(AppOpenID);
  CorvaneDataManager* data = CorvaneDataManager::Instance.get();
  // The switch is read once, as it stands at this moment. If the SDK started before the remote
  // values were applied, this may still be the configured value, and a later change does not start
  // the preload from here.
  if (data && data->_ServerGameData.isDirectAdsEnable && AdsManagerWrapper::Instance)
    AdsManagerWrapper::Instance->PreloadAll();
}

void MediationAdsWrapper::Update() {
  if (!isRewarded) return;
  // Cleared before the handle is checked, so a flag without a stored action does not linger until
  // the next show.
  isRewarded = false;
  if (!RewardHandle) return;
  // Cleared before it runs: the action may ask for another ad.
  Reward reward = std::move(RewardHandle);
  RewardHandle = nullptr;
  reward();
}

bool MediationAdsWrapper::IsInterstitialAvailable() {
  // The check on InitSucceded comes first, so the SDK is not asked about an ad before it has
  // initialized.
  return InitSucceded && engine::Services::Mediation().IsInterstitialReady(InterID);
}

bool MediationAdsWrapper::IsRewardedVideoAvailable() {
  return InitSucceded && engine::Services::Mediation().IsRewardedReady(RewardedID);
}

bool MediationAdsWrapper::isAppOpenAvaiable() {
  return InitSucceded && engine::Services::Mediation().IsAppOpenReady(AppOpenID);
}

void MediationAdsWrapper::ShowInterstitial() {
  if (!InitSucceded) return;
  engine::MediationSdk& sdk = engine::Services::Mediation();
  // One call either shows or loads, not both. After a show, the interstitialHidden callback asks
  // for the next ad; when none is ready, this call brings nothing on screen and the caller has to
  // try again later.
  if (sdk.IsInterstitialReady(InterID))
    sdk.ShowInterstitial(InterID);
  else
    sdk.LoadInterstitial(InterID);
}

void MediationAdsWrapper::ShowRewardedVideo(Reward _Reward) {
  if (!InitSucceded) return;
  engine::MediationSdk& sdk = engine::Services::Mediation();
  // With no ad ready, the passed reward is dropped and RewardHandle is left alone, so an earlier
  // reward still waiting for Update is not overwritten.
  if (!sdk.IsRewardedReady(RewardedID)) {
    sdk.LoadRewarded(RewardedID);
    return;
  }
  // The action and the open flag are stored before the show starts, because the reward handler
  // ignores a notice while rewardedOpen_ is false.
  RewardHandle = std::move(_Reward);
  rewardedOpen_ = true;
  sdk.ShowRewarded(RewardedID);
}

void MediationAdsWrapper::ShowAppOpen() {
  if (!InitSucceded) return;
  engine::MediationSdk& sdk = engine::Services::Mediation();
  // No hidden callback is registered for app-open ads, so the next load is requested right here.
  // The same line covers the case where none was ready.
  if (sdk.IsAppOpenReady(AppOpenID)) sdk.ShowAppOpen(AppOpenID);
  sdk.LoadAppOpen(AppOpenID);
}

void MediationAdsWrapper::ShowBanner(engine::AdPosition pos) {
  // A call while the banner is up is ignored, even with another position; moving it takes
  // HideBanner first.
  if (!InitSucceded || BannerShown) return;
  engine::MediationSdk& sdk = engine::Services::Mediation();
  // The banner is created before its parameter is set, and the parameter is set before it is
  // shown.
  sdk.CreateBanner(BannerID, pos);
  sdk.SetBannerExtraParameter(BannerID, "adaptive_banner", "true");
  sdk.ShowBanner(BannerID);
  BannerShown = true;
}

void MediationAdsWrapper::HideBanner() {
  if (!InitSucceded || !BannerShown) return;
  engine::Services::Mediation().HideBanner(BannerID);
  // Lets the next ShowBanner pass its check, which then calls CreateBanner again with the new
  // position.
  BannerShown = false;
}

void MediationAdsWrapper::ShowRectBanner(engine::AdPosition pos) {
  // The rectangle has its own flag, so it can be up at the same time as the banner.
  if (!InitSucceded || rectShown_) return;
  engine::MediationSdk& sdk = engine::Services::Mediation();
  sdk.CreateMRec(RectBannerID, pos);
  sdk.ShowMRec(RectBannerID);
  rectShown_ = true;
}

void MediationAdsWrapper::HideRectBanner() {
  if (!InitSucceded || !rectShown_) return;
  engine::Services::Mediation().HideMRec(RectBannerID);
  rectShown_ = false;
}

AnalyticsAdType MediationAdsWrapper::GetAdType(const std::string& AdFormat) {
  // The match is exact and case-sensitive: "INTER" gives Interstitial, while "inter" falls through
  // to Banner.
  if (AdFormat == "INTER") return AnalyticsAdType::Interstitial;
  if (AdFormat == "REWARDED") return AnalyticsAdType::Reward;
  return AnalyticsAdType::Banner;
}

void MediationAdsWrapper::OnAdRevenuePaidEvent(const std::string& adUnitId, const engine::MediationAdInfo& info) {
  // Only this event depends on the remote services being ready; the attribution report below is
  // sent either way.
  if (RemoteServicesBootstrap::Ready()) {
    engine::Services::RemoteServices().LogEvent(
        "ad_impression", {{"ad_platform", ads::kMediationPlatform},
                          {"ad_source", info.networkName},
                          {"ad_unit_name", adUnitId},
                          {"ad_format", info.format},
                          {"value", info.revenue},
                          {"currency", "USD"}});
  }
  engine::AdRevenue report;
  report.monetizationNetwork = info.networkName;
  report.mediationNetwork = ads::kMediationPlatform;
  // The revenue is passed on as received, without the division by a million that the direct
  // network's micros need.
  report.revenue = info.revenue;
  report.currency = "USD";
  report.extra = {{"ad_unit", adUnitId}, {"ad_type", info.format}};
  engine::Services::Attribution().TrackAdRevenue(report);
  // Placed after the attribution report, so a missing analytics manager costs only the two
  // analytics calls.
  if (!AnalyticsManager::Instance) return;
  AnalyticsAdType type = GetAdType(info.format);
  AnalyticsManager::Instance->LogAdsAnaytic(type, ads::kMediationPlatform, adUnitId, info.revenue);
  AnalyticsManager::Instance->LogAdsType(type, ads::kMediationPlatform, adUnitId, info.revenue);
}
