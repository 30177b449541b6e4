#pragma once
// The kind of a paid ad impression; the value's name is sent as "ad_type".
#include <string>
#include <vector>

#include "engine/reflect.h"

// A scoped enum: the plain names would clash with the ad format classes (Interstitial, ...).
enum class AnalyticsAdType : int { Interstitial = 0, Reward = 1, Banner = 2, RewardedInter = 3 };

template <>
struct engine::EnumNames<AnalyticsAdType> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"Interstitial", "Reward", "Banner", "RewardedInter"};
    return n;
  }
};
