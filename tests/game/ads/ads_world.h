#pragma once
// A world with the real ads package (content/prefabs/ads/AdsPackage), the remote tuning
// manager and analytics, on the local simulators configured per test.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ads/AdsHandler.h"
#include "ads/AdsManagerWrapper.h"
#include "ads/CorvaneDataManager.h"
#include "ads/MediationAdsWrapper.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/StaticVariableClass.h"
#include "engine/services.h"
#include "engine/services_config.h"
#include "game_world.h"

namespace adstest {

struct Tuning {
  bool directAds = true;
  float delayRemote = 1000.0f;  // far away: tests start the networks themselves
  float firstAdAfter = 0.0f;
  float timeToShowAd = 60.0f;
  bool showTimerAd = true;
  bool blackBar = false;
  float minTimer = 20.0f, maxTimer = 40.0f;
};

inline std::string SceneJson(const Tuning& t, const std::string& extraObjects = "") {
  auto b = [](bool v) { return v ? "true" : "false"; };
  return std::string(R"({"objects": [
    {"name": "RemoteTuning", "components": [{"type": "CorvaneDataManager", "delayRemote": )") +
         std::to_string(t.delayRemote) + R"(, "_ServerGameData": {"isDirectAdsEnable": )" + b(t.directAds) +
         R"(, "ShowBannerBlackBar": )" + b(t.blackBar) + R"(, "firstAdAfter": )" + std::to_string(t.firstAdAfter) +
         R"(, "ShowTimerAd": )" + b(t.showTimerAd) + R"(, "TimeToShowAd": )" + std::to_string(t.timeToShowAd) +
         R"(, "minTimer": )" + std::to_string(t.minTimer) + R"(, "maxTimer": )" + std::to_string(t.maxTimer) +
         R"(}}]},
    {"name": "Analytics", "components": [{"type": "AnalyticsManager"}]},
    {"prefab": "prefabs/ads/AdsPackage"})" +
         extraObjects + "]}";
}

// Fast networks by default: every unit fills after 0.1 s and shows for 1 s.
inline const char* kFastServices = R"({
  "mediation": {"initDelay": 0.1, "default": {"loadDelay": 0.1, "displayTime": 1, "closeAfter": 0.5}},
  "direct": {"default": {"loadDelay": 0.1, "displayTime": 1, "closeAfter": 0.5}},
  "bootstrap": {"delay": 0.1}})";

class AdsWorld : public ::testing::Test {
 protected:
  // Loads the scene on the simulators of `services` (a services document), in a fresh
  // world each time.
  void Load(const std::string& services = kFastServices, const Tuning& tuning = {}, const std::string& extra = "") {
    world_.reset();
    world_.emplace();
    auto parsed = engine::ParseServicesConfig(services);
    ASSERT_TRUE(parsed.config) << parsed.error;
    engine::Services::Configure(*parsed.config);
    engine::Services::Analytics().Initialize();
    StaticVariableClass::isComingFromRewardedVideo = false;
    AdsHandler::UtcNow = [this] { return clock; };
    ASSERT_TRUE(world().LoadSceneJson(SceneJson(tuning, extra))) << world().error();
    world().Step(1);
    ads = AdsHandler::Instance.get();
    mediation = MediationAdsWrapper::Instance.get();
    direct = AdsManagerWrapper::Instance.get();
    ASSERT_TRUE(ads && mediation && direct);
  }
  // Starts the mediation SDK (and the direct preload when the switch is on) as the remote
  // tuning manager does, and lets every first load finish.
  void StartNetworks() {
    mediation->initialize(true);
    world().StepSeconds(1.0f);
    ASSERT_TRUE(mediation->InitSucceded);
  }
  void TearDown() override {
    AdsHandler::UtcNow = [] { return AdsHandler::Clock::now(); };
    StaticVariableClass::isComingFromRewardedVideo = false;
  }

  // The `ad` trace events with this op (and format, and network, when given).
  std::vector<nlohmann::json> AdOps(const std::string& op, const std::string& format = "",
                                    const std::string& network = "") {
    std::vector<nlohmann::json> out;
    for (auto& e : world().trace().OfKind("ad"))
      if (e.value("op", "") == op && (format.empty() || e.value("format", "") == format) &&
          (network.empty() || e.value("network", "") == network))
        out.push_back(e);
    return out;
  }
  std::vector<nlohmann::json> Requests() {
    std::vector<nlohmann::json> out;
    for (auto& e : world().trace().OfKind("ad"))
      if (e.contains("request")) out.push_back(e);
    return out;
  }
  std::string Location() { return AnalyticsManager::Instance ? AnalyticsManager::Instance->CurrentLocation : "?"; }
  bool Visible(const char* path) {
    engine::SceneObject* o = world().Find(path);
    return o && o->activeSelf();
  }

  gametest::GameWorld& world() { return *world_; }
  std::optional<gametest::GameWorld> world_;
  AdsHandler::Clock::time_point clock = AdsHandler::Clock::time_point(std::chrono::hours(1000));
  AdsHandler* ads = nullptr;
  MediationAdsWrapper* mediation = nullptr;
  AdsManagerWrapper* direct = nullptr;
};

}  // namespace adstest
