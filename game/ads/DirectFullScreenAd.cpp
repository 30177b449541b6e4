/*
 * Runs the load, show and reload cycle of the full-screen formats. LoadAd requests one id,
 * OnLoadAnswer keeps the ad or tries the next id, and ShowReady hands the ad to the SDK and starts
 * the next load. AdView, AdLoading and AdCount carry the state between these steps. For rewarded
 * kinds the SDK's notice just raises a flag on the main thread, and Update runs the stored reward.
 */
#include "ads/DirectFullScreenAd.h"

#include "ads/AdNetworkNames.h"
#include "ads/AdsHandler.h"
#include "ads/AppOpen.h"
#include "ads/Interstitial.h"
#include "analytics/AnalyticsManager.h"
#include "engine/reflect.h"

void DirectFullScreenAd::Reflect(engine::Reflector& r) {
  r.field("AdUnitID", AdUnitID);  // ad unit ids in waterfall order
}

void DirectFullScreenAd::OnDestroy() {
  // The paid callback holds a reference to this object, so it is detached before the ad is
  // released.
  if (AdView) AdView->paid = nullptr;
  AdView.reset();
}

void DirectFullScreenAd::LoadAd() {
  AdView.reset();
  AdLoading = true;
  if (AdUnitID.empty()) {
    AdLoading = false;  // nothing configured: stay idle
    return;
  }
  if (AdCount < 0 || AdCount >= static_cast<int>(AdUnitID.size())) AdCount = 0;
  int serial = ++loadSerial_;
  engine::Ref<DirectFullScreenAd> self(this);
  engine::Services::DirectAds().Load(
      format(), AdUnitID[AdCount],
      [self, serial](std::shared_ptr<engine::DirectAd> ad, const std::string& error) {
        engine::PostToMain([self, serial, ad, error] {
          if (self) self->OnLoadAnswer(serial, ad, error);
        });
      });
}

void DirectFullScreenAd::OnLoadAnswer(int serial, std::shared_ptr<engine::DirectAd> ad, const std::string&) {
  // An answer counts only for the latest request and while the format is still marked as loading.
  if (serial != loadSerial_ || !AdLoading) return;
  if (ad) {
    // AdLoading stays true with a ready ad; ShowReady clears it when the ad is used.
    AdView = ad;
    engine::Ref<DirectFullScreenAd> self(this);
    ad->paid = [self](const engine::AdValue& value) {
      engine::PostToMain([self, value] {
        if (self) self->OnPaid(value);
      });
    };
    return;
  }
  if (AdCount < static_cast<int>(AdUnitID.size()) - 1) {
    ++AdCount;
    LoadAd();
    return;
  }
  // Every id has failed. Nothing retries by itself; the next show or preload begins again at index
  // 0.
  AdLoading = false;
  AdCount = 0;
}

bool DirectFullScreenAd::ShowReady(std::function<void()> onReward, bool marksAdShown) {
  bool shown = false;
  if (AdView) {
    // Raised before Show, so code that runs during the show already sees it.
    if (marksAdShown && AdsHandler::Instance) AdsHandler::Instance->AdShown = true;
    AdLoading = false;
    // Moving the ad out empties the slot for the reload below, while the local pointer keeps the
    // ad alive during Show.
    std::shared_ptr<engine::DirectAd> ad = std::move(AdView);
    AdView.reset();
    ad->Show(std::move(onReward));
    shown = true;
  }
  // After a show this requests the next ad at once. Without a ready ad it starts a load, unless
  // one is already running.
  if (!AdLoading) {
    AdCount = 0;
    LoadAd();
  }
  return shown;
}

void DirectFullScreenAd::OnPaid(const engine::AdValue& value) {
  float revenue = static_cast<float>(value.valueMicros) / 1000000.0f;
  engine::AdRevenue report;
  report.monetizationNetwork = ads::kDirectNetwork;
  report.mediationNetwork = ads::kDirectNetwork;
  report.revenue = revenue;
  report.currency = value.currencyCode;
  engine::Services::Attribution().TrackAdRevenue(report);
  AnalyticsAdType type;
  // Attribution has been told by now; a kind whose AnalyticsType is false, such as app-open, stops
  // here.
  if (!AnalyticsType(type) || !AnalyticsManager::Instance) return;
  const std::string unit = AdUnitID.empty() ? std::string() : AdUnitID[0];
  AnalyticsManager::Instance->LogAdsAnaytic(type, ads::kDirectNetwork, unit, revenue);
  AnalyticsManager::Instance->LogAdsType(type, ads::kDirectNetwork, unit, revenue);
}

void DirectRewardedAd::ShowAd(std::function<void()> reward) {
  // Without a ready ad the given reward is dropped, and RewardHandle keeps whatever an earlier
  // show left there.
  if (!AdView) {
    ShowReady(nullptr, false);
    return;
  }
  RewardHandle = std::move(reward);
  // The serial and rewardTaken_ are set before the show, because the reward notice is checked
  // against both.
  int serial = ++showSerial_;
  rewardTaken_ = false;
  engine::Ref<DirectRewardedAd> self(this);
  ShowReady(
      [self, serial] {
        engine::PostToMain([self, serial] {
          // A duplicate notice, or one for an earlier show, earns nothing.
          if (!self || serial != self->showSerial_ || self->rewardTaken_) return;
          self->rewardTaken_ = true;
          self->rewardFlag() = true;
        });
      },
      marksAdShown());
}

void DirectRewardedAd::Update() {
  bool& flag = rewardFlag();
  if (!flag) return;
  // Cleared even when no reward is stored, so a stale flag cannot pay out the reward of a later
  // show.
  flag = false;
  if (!RewardHandle) return;
  // Cleared before it runs: the action may ask for another ad.
  std::function<void()> reward = std::move(RewardHandle);
  RewardHandle = nullptr;
  reward();
}

bool Interstitial::ShowAd() { return ShowReady(nullptr, true); }

// AdsManagerWrapper::ShowAppOpen marks AdShown from this result, so ShowReady is told not to.
bool AppOpen::ShowAd() { return ShowReady(nullptr, false); }
