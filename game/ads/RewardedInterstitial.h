#pragma once
// The direct network's rewarded interstitial.
#include "ads/DirectFullScreenAd.h"

class RewardedInterstitial : public DirectRewardedAd {
 public:
  bool isRewardedInter = false;  // reward earned; consumed in the next frame step

 protected:
  engine::DirectFormat format() const override { return engine::DirectFormat::RewardedInterstitial; }
  const char* formatName() const override { return "rewarded_interstitial"; }
  bool AnalyticsType(AnalyticsAdType& type) const override {
    type = AnalyticsAdType::RewardedInter;
    return true;
  }
  bool& rewardFlag() override { return isRewardedInter; }
  bool marksAdShown() const override { return false; }
};
