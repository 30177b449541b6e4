#pragma once
// The direct network's interstitial.
#include "ads/DirectFullScreenAd.h"

class Interstitial : public DirectFullScreenAd {
 public:
  // Shows the ready ad (and marks it the game's own), else starts loading one. True when
  // an ad was shown.
  bool ShowAd();

 protected:
  engine::DirectFormat format() const override { return engine::DirectFormat::Interstitial; }
  const char* formatName() const override { return "interstitial"; }
  bool AnalyticsType(AnalyticsAdType& type) const override {
    type = AnalyticsAdType::Interstitial;
    return true;
  }
};
