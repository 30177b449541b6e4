#pragma once
// The direct network's rewarded video.
#include "ads/DirectFullScreenAd.h"

class Rewarded : public DirectRewardedAd {
 public:
  bool isRewarded = false;  // reward earned; consumed in the next frame step

 protected:
  engine::DirectFormat format() const override { return engine::DirectFormat::Rewarded; }
  const char* formatName() const override { return "rewarded"; }
  bool AnalyticsType(AnalyticsAdType& type) const override {
    type = AnalyticsAdType::Reward;
    return true;
  }
  bool& rewardFlag() override { return isRewarded; }
  bool marksAdShown() const override { return true; }
};
