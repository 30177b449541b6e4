/*
 * The public reporting methods first check that the SDK is initialized and otherwise drop the
 * event; nothing is queued for later. Location, timer and punishment events go straight to Send.
 * Ad impressions are normalised by Known, recorded through RecordAdEvent and, unless they are
 * banners, also sent as a custom event by SendAdDetail. SetCurrentLocation has to run before the
 * impression it should tag, because the location is read at send time.
 */
#include "analytics/AnalyticsManager.h"

#include "analytics/AnalyticsEventTags.h"
#include "engine/services.h"

namespace {

bool SdkReady() { return engine::Services::Analytics().IsInitialized(); }

void Send(const char* name, engine::EventParams params) {
  engine::Services::Analytics().SendCustomEvent(name, params);
}

// Ad formats the wrappers do not know arrive as banners already; a stray value is one too.
AnalyticsAdType Known(AnalyticsAdType type) {
  // The range check protects the later lookup in a list of four names: 3 passes as RewardedInter,
  // while 4 or -1 becomes Banner. A value added to the enum needs this bound raised, or it will be
  // reported as a banner.
  int v = static_cast<int>(type);
  return v >= 0 && v <= 3 ? type : AnalyticsAdType::Banner;
}

engine::AdType SdkAdType(AnalyticsAdType type) {
  switch (type) {
    case AnalyticsAdType::Interstitial: return engine::AdType::Interstitial;
    case AnalyticsAdType::Reward: return engine::AdType::Rewarded;
    case AnalyticsAdType::RewardedInter: return engine::AdType::RewardedInterstitial;
    // Banner leaves the switch for the shared return below, which also gives the function a result
    // for a value that matches no case.
    case AnalyticsAdType::Banner: break;
  }
  return engine::AdType::Banner;
}

void RecordAdEvent(AnalyticsAdType type, const std::string& network, const std::string& unit, double revenue) {
  engine::Services::Analytics().RecordAdEvent(SdkAdType(type), network, unit, revenue);
}

}  // namespace

void AnalyticsManager::OnEnable() {
  // This runs at each enabling, so the surviving instance can be switched off and on again: it
  // then matches neither branch and nothing changes.
  if (!Instance) {
    Instance = this;
    engine::DontDestroyOnLoad(gameObject());
  } else if (Instance.get() != this) {
    engine::Destroy(gameObject());
  }
}

void AnalyticsManager::SetCurrentLocation(const std::string& Location) { CurrentLocation = Location; }

void AnalyticsManager::PlayerLocationDetatils(const std::string& Location, const std::string& Sublocation) {
  if (!SdkReady()) return;
  Send(AnalyticsEventTags::PlayerLocationDetails,
       {{AnalyticsEventTags::location, Location}, {AnalyticsEventTags::sublocation, Sublocation}});
}

void AnalyticsManager::TimerEventDetatils(const std::string& Obj_type, const std::string& level_ID,
                                          const std::string& Location, const std::string& Sublocation) {
  if (!SdkReady()) return;
  Send(AnalyticsEventTags::TimerEventDetails, {{AnalyticsEventTags::Obj_type, Obj_type},
                                               {AnalyticsEventTags::level_ID, level_ID},
                                               {AnalyticsEventTags::location, Location},
                                               {AnalyticsEventTags::sublocation, Sublocation}});
}

void AnalyticsManager::PunishmentEventDetails(const std::string& Location, const std::string& Sublocation) {
  if (!SdkReady()) return;
  Send(AnalyticsEventTags::PunishmentEventDetails,
       {{AnalyticsEventTags::location, Location}, {AnalyticsEventTags::sublocation, Sublocation}});
}

void AnalyticsManager::LogAdsAnaytic(AnalyticsAdType adTypes, const std::string& NetworkName,
                                     const std::string& AdUnitIdentifier, double Revenue) {
  if (!SdkReady()) return;
  // Normalising comes before both the SDK record and the banner test, so a stray value is recorded
  // as a banner and never reaches the name lookup.
  adTypes = Known(adTypes);
  RecordAdEvent(adTypes, NetworkName, AdUnitIdentifier, Revenue);
  // Banners stop after the SDK record. Revenue goes into that record only; the custom event
  // carries the type, network, unit and location.
  if (adTypes == AnalyticsAdType::Banner) return;
  SendAdDetail(AnalyticsEventTags::level_ad_detail, adTypes, NetworkName, AdUnitIdentifier);
}

void AnalyticsManager::LogAdsType(AnalyticsAdType adTypes, const std::string& NetworkName,
                                  const std::string& AdUnitIdentifier, double Revenue) {
  if (!SdkReady()) return;
  adTypes = Known(adTypes);
  RecordAdEvent(adTypes, NetworkName, AdUnitIdentifier, Revenue);
  const char* eventName = nullptr;
  // The format picks the event name here, whereas LogAdsAnaytic uses one name for all formats. A
  // Reward impression is sent as "RewardedAd" with "ad_type" set to "Reward".
  switch (adTypes) {
    case AnalyticsAdType::Interstitial: eventName = AnalyticsEventTags::INTERSTIALAD; break;
    case AnalyticsAdType::Reward: eventName = AnalyticsEventTags::REWARDEDAD; break;
    case AnalyticsAdType::RewardedInter: eventName = AnalyticsEventTags::REWARDEDAD_Intersitial; break;
    case AnalyticsAdType::Banner: return;
  }
  if (eventName) SendAdDetail(eventName, adTypes, NetworkName, AdUnitIdentifier);
}

void AnalyticsManager::SendAdDetail(const char* eventName, AnalyticsAdType adTypes, const std::string& NetworkName,
                                    const std::string& AdUnitIdentifier) {
  const auto& names = engine::EnumNames<AnalyticsAdType>::names();
  // The enum value is the index, so the names must stay in value order, and callers must pass a
  // type that has been through Known. The location is empty until SetCurrentLocation is first
  // called.
  Send(eventName, {{"ad_type", names[static_cast<size_t>(adTypes)]},
                   {"network_name", NetworkName},
                   {"ad_unit_name", AdUnitIdentifier},
                   {AnalyticsEventTags::location, CurrentLocation},
                   {"environment", "Gameplay"}});
}
