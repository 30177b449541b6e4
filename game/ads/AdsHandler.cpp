/*
 * Routes ad requests to one of two network wrappers and decides when a return to the foreground
 * may show an app-open ad. The static Request methods test availability on the single Instance,
 * report and trace the location, then call the matching show method, which hands the reward on to
 * the wrapper. The shows and OnApplicationPause are linked by AdShown and
 * isComingFromRewardedVideo, which mark a return caused by an ad, and by Time1ForAds, which spaces
 * the app-open attempts.
 */
#include "ads/AdsHandler.h"

#include "ads/AdsManagerWrapper.h"
#include "ads/CorvaneDataManager.h"
#include "ads/MediationAdsWrapper.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/StaticVariableClass.h"
#include "engine/reflect.h"
#include "engine/trace.h"
#include "engine/ui.h"

namespace {

constexpr auto kAppOpenDelay = std::chrono::seconds(30);

// Looked up anew at each use and null while no wrapper exists, so callers test the pointer each
// time.
MediationAdsWrapper* Mediation() { return MediationAdsWrapper::Instance.get(); }
AdsManagerWrapper* Direct() { return AdsManagerWrapper::Instance.get(); }

// Also false while there is no data manager, which keeps the switched direct fallbacks off.
bool DirectAdsEnabled() {
  CorvaneDataManager* data = CorvaneDataManager::Instance.get();
  return data && data->_ServerGameData.isDirectAdsEnable;
}

bool ShowBlackBar() {
  CorvaneDataManager* data = CorvaneDataManager::Instance.get();
  return data && data->_ServerGameData.ShowBannerBlackBar;
}

void ReportLocation(const std::string& location) {
  if (AnalyticsManager::Instance) AnalyticsManager::Instance->SetCurrentLocation(location);
}

void TraceRequest(const char* kind, const char* network, const std::string& location) {
  engine::Trace::Emit("ad", {{"request", kind}, {"network", network}, {"location", location}});
}

}  // namespace

void AdsHandler::Reflect(engine::Reflector& r) {
  r.field("BannerBlackBg", BannerBlackBg);                    // panel behind the mediation banner
  r.field("NoInternet", NoInternet);                          // panel: no rewarded ad can be shown
  r.field("RewardedVideoCallaBack", RewardedVideoCallaBack);  // panel: the reward confirmation
  r.field("msg", msg);                                        // Text on the confirmation
}

void AdsHandler::Awake() {
  // The first instance keeps its place; a copy that comes with a later scene removes its whole
  // object, not just this component.
  if (Instance && Instance.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

// Time1ForAds begins at the clock's epoch, from which 30 seconds have long passed; setting it here
// keeps an early return to the foreground from showing an app-open ad.
void AdsHandler::Start() { setTime1ForAds(); }

void AdsHandler::OnApplicationPause(bool paused) {
  // Only the resume matters, and only for the registered instance, so a duplicate cannot ask for a
  // second ad.
  if (paused || Instance.get() != this) return;
  if (AdShown) {
    // The game's own full-screen ad has just closed.
    AdShown = false;
    // Leaving before the delay test keeps Time1ForAds as it was, so this return does not use up
    // the delay.
    return;
  }
  // The delay test comes first and restarts the delay when it passes, even if the rewarded flag
  // then blocks the ad. Coming back from a rewarded video after 40 s shows nothing, and the next
  // app-open attempt needs more than 30 s from that moment.
  if (IsDealayCompleteForAds() && !StaticVariableClass::isComingFromRewardedVideo) {
    if (IsAppOpenAvailableMediation())
      ShowAppOpenMediation();
    else if (DirectAdsEnabled())
      ShowAppOpenDirect();
  }
  StaticVariableClass::isComingFromRewardedVideo = false;
}

void AdsHandler::SetPanel(const engine::Ref<engine::SceneObject>& panel, bool visible) {
  // Acts only on a change, so repeated availability tests do not show or hide the same panel
  // again.
  if (!panel || panel->activeSelf() == visible) return;
  engine::ShowUi(panel.get(), visible);
}

// ---- availability ----

bool AdsHandler::IsInterstitialAvailableMediation() {
  // Each test asks about its own format, so a request falls through to the next source
  // when its own ad is not ready.
  MediationAdsWrapper* m = Mediation();
  return m && m->IsInterstitialAvailable();
}

bool AdsHandler::IsInterstitialAvailableDirect() {
  AdsManagerWrapper* d = Direct();
  return d && d->IsInterstitialAvailable();
}

bool AdsHandler::IsRewardedVideoAvailableMediation() {
  MediationAdsWrapper* m = Mediation();
  bool ready = m && m->IsRewardedVideoAvailable();
  // This test has a visible effect, so it belongs where the player has asked for a rewarded ad,
  // not in a check made every frame.
  SetPanel(NoInternet, !ready);
  return ready;
}

bool AdsHandler::IsRewardedVideoAvailableDirect() {
  AdsManagerWrapper* d = Direct();
  return d && d->IsRewardedVideoAvailable();
}

bool AdsHandler::IsRewardedInterAvailableDirect() {
  AdsManagerWrapper* d = Direct();
  bool ready = d && d->IsRewardedInterAvailable();
  SetPanel(NoInternet, !ready);
  return ready;
}

bool AdsHandler::IsAppOpenAvailableMediation() {
  MediationAdsWrapper* m = Mediation();
  return m && m->isAppOpenAvaiable();
}

bool AdsHandler::IsAppOpenAvailableDirect() {
  AdsManagerWrapper* d = Direct();
  return d && d->IsAppOpenAvailable();
}

bool AdsHandler::IsBannerAvailableDirect() {
  AdsManagerWrapper* d = Direct();
  return d && d->isBannerAvailable();
}

// ---- shows ----

void AdsHandler::ShowInterstitialMediation() {
  if (MediationAdsWrapper* m = Mediation()) m->ShowInterstitial();
}

void AdsHandler::ShowInterstitialDirect() {
  if (AdsManagerWrapper* d = Direct()) d->ShowInterstitial();
}

void AdsHandler::ShowRewardedVideoMediation(Reward reward) {
  if (MediationAdsWrapper* m = Mediation()) m->ShowRewardedVideo(std::move(reward));
  // Marks the coming return to the foreground as the end of a rewarded ad; OnApplicationPause then
  // skips the app-open ad and clears the mark.
  StaticVariableClass::isComingFromRewardedVideo = true;
}

void AdsHandler::ShowRewardedVideoDirect(Reward reward) {
  if (AdsManagerWrapper* d = Direct()) d->ShowRewardedVideo(std::move(reward));
  StaticVariableClass::isComingFromRewardedVideo = true;
}

void AdsHandler::ShowRewardedInterDirect(Reward reward) {
  if (AdsManagerWrapper* d = Direct()) d->ShowRewardedInter(std::move(reward));
  StaticVariableClass::isComingFromRewardedVideo = true;
}

void AdsHandler::ShowAppOpenMediation() {
  if (MediationAdsWrapper* m = Mediation()) m->ShowAppOpen();
}

void AdsHandler::ShowAppOpenDirect() {
  // Only an ad that was actually shown counts as the game's own full-screen ad.
  AdsManagerWrapper* d = Direct();
  if (d && d->ShowAppOpen()) AdShown = true;
}

void AdsHandler::ShowBannerDirect(engine::AdPosition position) {
  if (AdsManagerWrapper* d = Direct()) d->ShowBanner(position);
}

void AdsHandler::ShowBannerMediation(engine::AdPosition position) {
  if (MediationAdsWrapper* m = Mediation()) m->ShowBanner(position);
  if (CorvaneDataManager::Instance && ShowBlackBar()) SetPanel(BannerBlackBg, true);
}

void AdsHandler::ShowSmartBannerDirect() { ShowBannerDirect(engine::AdPosition::Top); }

void AdsHandler::ShowSmartBannerMediation() { ShowBannerMediation(engine::AdPosition::TopCenter); }

// Both networks are told to hide, since nothing here records which of them shows the banner.
void AdsHandler::HideBanner() {
  if (AdsManagerWrapper* d = Direct()) d->HideBanner();
  if (MediationAdsWrapper* m = Mediation()) m->HideBanner();
  SetPanel(BannerBlackBg, false);
}

// Calls ShowUi directly instead of SetPanel, which would return early if the panel were already
// open and so drop the trace of a second message.
void AdsHandler::ShowRewardedCallBack(const std::string& val) {
  if (msg) msg->setText(val);
  // The notice says its words in the trace also where the scene gives it no panel.
  if (RewardedVideoCallaBack) engine::ShowUi(RewardedVideoCallaBack.get(), true, {{"text", val}});
  else engine::TraceUi(*gameObject(), true, {{"text", val}});
}

void AdsHandler::HideRewardedCallBack() { SetPanel(RewardedVideoCallaBack, false); }

void AdsHandler::HideNoInternet() { SetPanel(NoInternet, false); }

void AdsHandler::setTime1ForAds() { Time1ForAds = UtcNow(); }

// A passing test changes state: it moves Time1ForAds to now, so a second call straight after it
// returns false. Call it once per decision.
bool AdsHandler::IsDealayCompleteForAds() {
  Clock::time_point now = UtcNow();
  // Exactly 30 s is still too early. This is wall-clock time, so setting the device clock back
  // lengthens the wait.
  if (now - Time1ForAds <= kAppOpenDelay) return false;
  Time1ForAds = now;
  return true;
}

// ---- request orders ----

bool AdsHandler::RequestInterstitial(const std::string& location) {
  AdsHandler* ads = Instance.get();
  if (!ads) return false;
  if (ads->IsInterstitialAvailableMediation()) {
    ReportLocation(location);
    TraceRequest("interstitial", "mediation", location);
    ads->ShowInterstitialMediation();
    return true;
  }
  // The direct network is asked without a readiness test, so true here does not mean that an ad
  // appeared.
  if (DirectAdsEnabled()) {
    ReportLocation(location);
    TraceRequest("interstitial", "direct", location);
    ads->ShowInterstitialDirect();
    return true;
  }
  return false;
}

bool AdsHandler::RequestRewarded(const std::string& location, Reward reward) {
  AdsHandler* ads = Instance.get();
  if (!ads) return false;
  // Tested first and without the remote switch, which guards only the last choice below.
  if (ads->IsRewardedInterAvailableDirect()) {
    ReportLocation(location);
    TraceRequest("rewarded_interstitial", "direct", location);
    ads->ShowRewardedInterDirect(std::move(reward));
    return true;
  }
  // The test above has shown NoInternet by now; a ready mediation video hides it again within the
  // same call, before the ad is asked for.
  if (ads->IsRewardedVideoAvailableMediation()) {
    ReportLocation(location);
    TraceRequest("rewarded", "mediation", location);
    // The reward is moved only in the branch that returns, so a choice that was not ready leaves
    // it intact for the next one.
    ads->ShowRewardedVideoMediation(std::move(reward));
    return true;
  }
  if (DirectAdsEnabled()) {
    ReportLocation(location);
    TraceRequest("rewarded", "direct", location);
    ads->ShowRewardedVideoDirect(std::move(reward));
    return true;
  }
  return false;
}

void AdsHandler::ShowCutsceneBanner() {
  AdsHandler* ads = Instance.get();
  if (!ads) return;
  // Only the direct banner is tested; mediation is the last choice and is asked either way.
  if (DirectAdsEnabled() && ads->IsBannerAvailableDirect())
    ads->ShowBannerDirect(engine::AdPosition::Top);
  else
    ads->ShowBannerMediation(engine::AdPosition::TopCenter);
}
