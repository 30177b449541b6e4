#pragma once
// The fixed event and parameter names of the game's analytics. Dashboards key on these texts,
// misspellings included: never "correct" them.
struct AnalyticsEventTags {
  // event names
  static constexpr const char* INTERSTIALAD = "InterstialAd";
  static constexpr const char* REWARDEDAD = "RewardedAd";
  static constexpr const char* REWARDEDAD_Intersitial = "Rewarded_InterAd";
  static constexpr const char* level_ad_detail = "level_ad_detail";
  static constexpr const char* TimerEventDetails = "TimerEvent_details";
  static constexpr const char* PlayerLocationDetails = "Location_details";
  static constexpr const char* PunishmentEventDetails = "PunishmentEventDetails";
  // parameter keys
  static constexpr const char* Obj_type = "Obj_type";
  static constexpr const char* level_ID = "level_ID";
  static constexpr const char* location = "location";
  static constexpr const char* sublocation = "sublocation";
};
