// The remote tuning record as configured on the manager's object, and its single copy.
#include <gtest/gtest.h>
#include <unistd.h>

#include "ads/CorvaneDataManager.h"
#include "game_world.h"

namespace {

// Two managers compete in one scene. The first has its bounds the wrong way round (25 and 20) and
// the second has 1 and 2, so the values read back show which copy won. Neither object gives
// delayRemote, so the 6 checked below is the component's own default.
const char* kScene = R"({"objects": [
  {"name": "Tuning", "components": [{"type": "CorvaneDataManager", "debugChangeString": true,
    "_ServerGameData": {"isDirectAdsEnable": true, "firstAdAfter": 45, "minTimer": 25, "maxTimer": 20}}]},
  {"name": "Later", "components": [{"type": "CorvaneDataManager",
    "_ServerGameData": {"minTimer": 1, "maxTimer": 2}}]}
]})";

TEST(CorvaneDataManagerTest, ConfiguredValuesAreHeldAsGivenAndTheFirstCopySurvives) {
  gametest::GameWorld world;
  ASSERT_TRUE(world.LoadSceneJson(kScene)) << world.error();
  world.Step(1);
  CorvaneDataManager* data = CorvaneDataManager::Instance.get();
  // Stops here on null, because each check below goes through this pointer.
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->gameObject()->name(), "Tuning");
  EXPECT_EQ(data->gameObject()->sceneName(), "DontDestroyOnLoad");
  EXPECT_EQ(world.Find("Later"), nullptr) << "a second manager destroys itself";
  const ServerGameData& v = data->_ServerGameData;
  EXPECT_TRUE(v.isDirectAdsEnable);
  EXPECT_EQ(v.firstAdAfter, 45.0f);
  EXPECT_EQ(v.minTimer, 25.0f) << "bounds are kept as they come, even reversed";
  EXPECT_EQ(v.maxTimer, 20.0f);
  EXPECT_EQ(data->delayRemote, 6.0f);
  EXPECT_TRUE(data->debugChangeString);
  EXPECT_FALSE(data->isRemoteConfigReady);
}

// An unknown key inside the nested record makes the whole load return false instead of being
// dropped in silence. The error text has to repeat the key as it was spelled.
TEST(CorvaneDataManagerTest, AMisspelledTuningFieldFailsTheSceneWithItsPath) {
  gametest::GameWorld world;
  EXPECT_FALSE(world.LoadSceneJson(R"({"objects": [{"name": "Tuning", "components": [
    {"type": "CorvaneDataManager", "_ServerGameData": {"minTimmer": 3}}]}]})"));
  EXPECT_NE(world.error().find("minTimmer"), std::string::npos) << world.error();
}

}  // namespace

// ---- the remote start-up, on the local services ----

#include <filesystem>
#include <fstream>

#include "ads/ads_world.h"
#include "support/temp_dir.h"

namespace {

using adstest::AdsWorld;
using adstest::Tuning;

// Lets the manager's own timed start run instead of calling StartNetworks(). The tests step the
// world past the six-second delay, then read the trace and the record to see what happened and in
// what order.
class RemoteStartTest : public AdsWorld {
 protected:
  // The values the scene starts with, and so the ones to expect when nothing usable arrives.
  // delayRemote has to come down from Tuning's 1000, or the start would never fall within a test.
  // minTimer and maxTimer stay at Tuning's 20 and 40, and directAds is false so that a remote true
  // shows as a change.
  Tuning Configured() {
    Tuning t;
    t.delayRemote = 6;
    t.directAds = false;
    t.firstAdAfter = 30;
    t.timeToShowAd = 60;
    return t;
  }
  // Services whose remote values are `remote` (a "remote" member) and whose bootstrap
  // answers after `bootstrapDelay` with `status`.
  static std::string Services(const std::string& remote, double bootstrapDelay = 0.2,
                              const std::string& status = "Available") {
    // `remote` goes into the document unquoted, so it must be a complete JSON value such as
    // {"fail": true}. `status` gets its quotes here.
    return R"({"mediation": {"initDelay": 0.1, "default": {"loadDelay": 0.1}}, "remote": )" + remote +
           R"(, "bootstrap": {"delay": )" + std::to_string(bootstrapDelay) + R"(, "status": ")" + status + "\"}}";
  }
  // Where the first such `ad` event stands in the trace, or -1.
  long Position(const std::string& network, const std::string& op) {
    // The index counts events of all kinds, not just `ad` ones, so two results can be compared for
    // order even when both events carry the same time.
    auto& events = world().trace().events();
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i].value("event", "") == "ad" && events[i].value("network", "") == network &&
          events[i].value("op", "") == op)
        return static_cast<long>(i);
    return -1;
  }
  // The reference belongs to the current manager. Load() replaces the world, so fetch it again
  // after each load.
  const ServerGameData& Values() { return CorvaneDataManager::Instance->_ServerGameData; }
  // Gives the time in seconds of the first match. The -1 for no match lets a test state that
  // something has not happened yet.
  double FirstTime(const std::string& network, const std::string& op) {
    for (auto& e : world().trace().OfKind("ad"))
      if (e["network"] == network && e["op"] == op) return e["t"];
    return -1;
  }
};

// Follows one successful start along the clock: silence until 6 s, then the defaults, a fetch that
// takes 0.5 s, the activation and last the SDKs.
TEST_F(RemoteStartTest, SixSecondsInTheDefaultsTheFetchTheValuesThenTheSdks) {
  Load(Services(R"({"values": {"isAdmobEnable": true, "minTimer": 12, "TimeToShowAd": 30}, "fetchDelay": 0.5})"),
       Configured());
  CorvaneDataManager::Instance->debugDefaultString = true;
  CorvaneDataManager::Instance->debugChangeString = true;
  world().StepSeconds(5.9f);
  EXPECT_EQ(FirstTime("remote_config", "set_defaults"), -1);
  EXPECT_FALSE(engine::Services::SessionAnalytics().IsInitialized());
  // Now 7.4 s in. The fetch begun at 6 s needs 0.5 s, which leaves most of a second for the steps
  // after it.
  world().StepSeconds(1.5f);
  auto defaults = AdOps("set_defaults");
  ASSERT_EQ(defaults.size(), 1u);
  EXPECT_NEAR(defaults[0]["t"].get<double>(), 6.0, 0.05);
  std::vector<std::string> keys;
  for (auto& pair : defaults[0]["defaults"]) keys.push_back(pair[0]);
  // The order counts as well as the names, since the check on entry 5 below relies on minTimer
  // being sixth.
  EXPECT_EQ(keys, (std::vector<std::string>{"isAdmobEnable", "ShowBannerBlackBar", "firstAdAfter", "ShowTimerAd",
                                            "TimeToShowAd", "minTimer", "maxTimer"}));
  EXPECT_EQ(defaults[0]["defaults"][5][1], 20.0) << "the configured values are the defaults";
  EXPECT_EQ(AdOps("settings")[0]["fetchTimeoutMs"], 0);
  EXPECT_EQ(AdOps("fetch")[0]["cacheExpiration"], 0.0);
  // The remote key is isAdmobEnable but the field it sets is isDirectAdsEnable. The scene had it
  // false, so true can only have come from the fetch.
  EXPECT_TRUE(Values().isDirectAdsEnable);
  EXPECT_EQ(Values().minTimer, 12.0f);
  EXPECT_EQ(Values().TimeToShowAd, 30.0f);
  EXPECT_EQ(Values().firstAdAfter, 30.0f) << "a key the server does not send keeps its default";
  EXPECT_GT(Position("mediation", "initialize"), Position("remote_config", "activated"))
      << "the SDKs start after the activation";
  EXPECT_EQ(AdOps("initialize", "", "mediation")[0]["consent"], false);
  EXPECT_TRUE(engine::Services::SessionAnalytics().IsInitialized());
  EXPECT_TRUE(engine::Services::Analytics().IsInitialized());
  // The pair of log lines shows the switch before and after: false in the defaults, true once the
  // remote values are in.
  EXPECT_TRUE(world().log().Contains(engine::LogLevel::Error, "Default Config: {\"isDirectAdsEnable\":false"));
  EXPECT_TRUE(world().log().Contains(engine::LogLevel::Error, "LocalRemoteConfig Config: {\"isDirectAdsEnable\":true"));
  // Gives the mediation SDK its 0.1 s to initialize and the first loads time to be requested.
  world().StepSeconds(1);
  EXPECT_TRUE(MediationAdsWrapper::Instance->InitSucceded);
  EXPECT_FALSE(AdOps("load", "rewarded_interstitial").empty()) << "the remote switch turned the direct preload on";
}

TEST_F(RemoteStartTest, RemoteValuesAreScreenedAndTheRestKeptAsTheyCome) {
  // The three floats are the expected results. Where a case sends nothing usable for a field,
  // expect the configured 20, 40 or 30.
  struct Case {
    const char* name;
    const char* remote;  // the "remote" member; FILE stands for a file with `file`
    const char* file;
    float minTimer, maxTimer, firstAdAfter;
  };
  // Each field is screened by itself. With minTimer -5 and firstAdAfter -1 both become 0, while
  // maxTimer, which was not sent, stays 40. NaN and inf are written as strings because JSON has no
  // literals for them, and 1e300 is a valid double but far above the largest float, about 3.4e38.
  const Case cases[] = {
      {"min above max, kept", R"({"values": {"minTimer": 50, "maxTimer": 10}})", nullptr, 50, 10, 30},
      {"a negative time counts as 0", R"({"values": {"minTimer": -5, "firstAdAfter": -1}})", nullptr, 0, 40, 0},
      {"NaN keeps the configured value", R"({"values": {"minTimer": "NaN", "maxTimer": "inf"}})", nullptr, 20, 40, 30},
      {"beyond a float keeps it too", R"({"values": {"maxTimer": 1e300}})", nullptr, 20, 40, 30},
      {"from a file", "FILE", R"({"minTimer": 8, "maxTimer": 9})", 8, 9, 30},
      {"a file that is missing", "MISSING", nullptr, 20, 40, 30},
      {"a malformed file", "FILE", R"({"minTimer": 8,)", 20, 40, 30},
      {"no network", R"({"fail": true})", nullptr, 20, 40, 30},
  };
  namespace fs = std::filesystem;
  const fs::path dir = testsupport::MakeTempDir("sneakout-remote-start-");
  const fs::path file = dir / "remote.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string remote = c.remote;
    // Removes what the previous case wrote. Without this the MISSING case would find the file left
    // by "from a file" and read 8 and 9.
    fs::remove(file);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // Load() runs.
    if (c.file) std::ofstream(file) << c.file;
    if (remote == "FILE" || remote == "MISSING") remote = "{\"file\": \"" + file.string() + "\"}";
    Load(Services(remote), Configured());
    // Eight seconds cover the 6 s delay and the fetch, so the values are final when they are read.
    world().StepSeconds(8);
    EXPECT_EQ(Values().minTimer, c.minTimer);
    EXPECT_EQ(Values().maxTimer, c.maxTimer);
    EXPECT_EQ(Values().firstAdAfter, c.firstAdAfter);
    EXPECT_TRUE(MediationAdsWrapper::Instance->InitSucceded) << "the ads start whatever the fetch gave";
  }
  fs::remove_all(dir);
}

TEST_F(RemoteStartTest, ABootstrapNotReadyAtSixSecondsStartsTheSdksAtOnceAndTheValuesFollow) {
  Load(Services(R"({"values": {"minTimer": 12}})", 8.5), Configured());
  // Past the 6 s start but short of the 8.5 s the bootstrap needs, so only the SDK start can have
  // happened.
  world().StepSeconds(6.5f);
  EXPECT_NEAR(FirstTime("mediation", "initialize"), 6.0, 0.05) << "with the configured values";
  EXPECT_EQ(Values().minTimer, 20.0f);
  // Now 10.5 s in. The services are ready at about 8.5 s and the next retry is at most a second
  // away, so the fetched 12 has arrived.
  world().StepSeconds(4);
  EXPECT_EQ(Values().minTimer, 12.0f) << "retried each second until the services were ready";
  // The late values must not run the SDK start a second time.
  EXPECT_EQ(AdOps("initialize", "", "mediation").size(), 1u) << "the mediation SDK starts once";
}

// The check answers early, after 0.2 s, so it is the status and not the wait that blocks the
// fetch. Twenty seconds leave room for many retries, and none may change the values or hold back
// the ads.
TEST_F(RemoteStartTest, ABootstrapThatNeverGetsReadyLeavesTheConfiguredValues) {
  Load(Services(R"({"values": {"minTimer": 12}})", 0.2, "MissingDependencies"), Configured());
  world().StepSeconds(20);
  EXPECT_EQ(Values().minTimer, 20.0f);
  EXPECT_TRUE(MediationAdsWrapper::Instance->InitSucceded);
  EXPECT_TRUE(world().log().Contains(engine::LogLevel::Error, "MissingDependencies"));
}

// The mediation interstitial unit never fills, so the result of each request depends on the direct
// switch alone.
TEST_F(RemoteStartTest, DirectRequestsArePossibleUntilTheRemoteSwitchTurnsThemOff) {
  Tuning t = Configured();
  t.directAds = true;
  Load(R"({"mediation": {"initDelay": 0.1, "units": {"med-inter": {"fill": false}}},
           "remote": {"values": {"isAdmobEnable": false}}, "bootstrap": {"delay": 0.2}})",
       t);
  // Only a few frames, well before the 6 s start, so the switch still has the scene's value.
  world().Step(10);
  EXPECT_TRUE(AdsHandler::RequestInterstitial("Restart")) << "the configured switch: direct as the last resort";
  world().StepSeconds(8);
  EXPECT_FALSE(Values().isDirectAdsEnable);
  // Rules out a mediation SDK that is still starting as the reason for the refusal below.
  ASSERT_TRUE(MediationAdsWrapper::Instance->InitSucceded);
  EXPECT_FALSE(AdsHandler::RequestInterstitial("Restart")) << "the remote switch is off";
}

}  // namespace
