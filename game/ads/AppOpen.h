#pragma once
// The direct network's app-open ad.
#include "ads/DirectFullScreenAd.h"

class AppOpen : public DirectFullScreenAd {
 public:
  // Shows the ready ad, else starts loading one. True when an ad was shown.
  bool ShowAd();

 protected:
  engine::DirectFormat format() const override { return engine::DirectFormat::AppOpen; }
  const char* formatName() const override { return "app_open"; }
  bool AnalyticsType(AnalyticsAdType&) const override { return false; }
};
