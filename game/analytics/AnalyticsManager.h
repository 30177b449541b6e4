#pragma once
// Turns game happenings into events of the event analytics SDK: the player's area, objective
// objects used, the punishment chosen and every paid ad impression, tagged with the location
// of the latest ad request. One instance survives scene loads; a later copy destroys itself.
#include <string>

#include "analytics/AnalyticsAdType.h"
#include "engine/object.h"

class AnalyticsManager : public engine::Behaviour {
 public:
  static inline engine::Ref<AnalyticsManager> Instance;

  // Where the latest ad was requested; sent with every ad event until the next request.
  std::string CurrentLocation;

  void OnEnable() override;

  // Called by every ad request site just before its show call. Sends nothing.
  void SetCurrentLocation(const std::string& Location);
  void PlayerLocationDetatils(const std::string& Location, const std::string& Sublocation);
  void TimerEventDetatils(const std::string& Obj_type, const std::string& level_ID,
                          const std::string& Location, const std::string& Sublocation);
  void PunishmentEventDetails(const std::string& Location, const std::string& Sublocation);
  // Every paid impression calls both, LogAdsAnaytic first. Each records one SDK ad event;
  // for anything but a banner each also sends one custom event.
  void LogAdsAnaytic(AnalyticsAdType adTypes, const std::string& NetworkName,
                     const std::string& AdUnitIdentifier, double Revenue);
  void LogAdsType(AnalyticsAdType adTypes, const std::string& NetworkName,
                  const std::string& AdUnitIdentifier, double Revenue);

 private:
  void SendAdDetail(const char* eventName, AnalyticsAdType adTypes, const std::string& NetworkName,
                    const std::string& AdUnitIdentifier);
};
