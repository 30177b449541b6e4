#pragma once
// The remotely tuned values: configured on the manager's object, replaced by the remote ones
// once they arrive.
#include "engine/reflect.h"

struct ServerGameData {
  bool isDirectAdsEnable = false;   // remote "isAdmobEnable": direct network as last resort
  bool ShowBannerBlackBar = false;  // black bar behind the mediation banner
  float firstAdAfter = 60.0f;       // seconds, length of the first-ad gate
  bool ShowTimerAd = true;          // timed ad breaks are on
  float TimeToShowAd = 120.0f;      // seconds between timed ad breaks
  float minTimer = 30.0f;           // seconds, lower bound of the mother's countdown
  float maxTimer = 60.0f;           // seconds, upper bound of the mother's countdown

  void Reflect(engine::Reflector& r) {
    r.field("isDirectAdsEnable", isDirectAdsEnable);
    r.field("ShowBannerBlackBar", ShowBannerBlackBar);
    r.field("firstAdAfter", firstAdAfter);
    r.field("ShowTimerAd", ShowTimerAd);
    r.field("TimeToShowAd", TimeToShowAd);
    r.field("minTimer", minTimer);
    r.field("maxTimer", maxTimer);
  }
};
