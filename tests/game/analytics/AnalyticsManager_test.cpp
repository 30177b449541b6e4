/*
 * Checks what the analytics manager passes on to the analytics SDK for paid ads and for gameplay
 * events. The first group of tests installs an SDK that records its calls, and the second runs the
 * local SDK and reads its output from the trace and a file. In both, a test calls the manager,
 * which sends only if the SDK reports itself ready at that moment. The manager also keeps the
 * latest location, which goes into the custom events of later ads. The SDK sits in the
 * process-wide engine::Services, so both fixtures reset it after each test.
 */
#include "analytics/AnalyticsManager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/services.h"
#include "game/game_world.h"

namespace {

using engine::AdType;
using engine::EventParams;

// Records every call whatever its readiness says, so that the tests see the manager's own
// readiness guard rather than the SDK's.
struct RecordingSdk : engine::EventAnalyticsSdk {
  struct Custom {
    std::string name;
    EventParams params;
  };
  struct Ad {
    AdType type;
    std::string provider, unit;
    double revenue;
  };
  // Starts out true so that most tests need no setup. A test clears it directly to play an SDK
  // that has not started.
  bool ready = true;
  std::vector<Custom> customs;
  std::vector<Ad> ads;

  void Initialize() override { ready = true; }
  bool IsInitialized() const override { return ready; }
  void SendCustomEvent(const std::string& name, const EventParams& params) override {
    customs.push_back({name, params});
  }
  void RecordAdEvent(AdType type, const std::string& provider, const std::string& unit, double revenue) override {
    ads.push_back({type, provider, unit, revenue});
  }
};

// The full parameter set expected in both custom events of an ad. The network, the unit and
// "Gameplay" are fixed, so callers must log with "Mediation" and "unit-1". Revenue is absent
// because it travels only through RecordAdEvent.
EventParams AdParams(const std::string& adType, const std::string& location) {
  return {{"ad_type", adType},
          {"network_name", "Mediation"},
          {"ad_unit_name", "unit-1"},
          {"location", location},
          {"environment", "Gameplay"}};
}

class AnalyticsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto recording = std::make_unique<RecordingSdk>();
    // Taken before the move, which hands ownership to Services. The pointer is good until Reset()
    // in TearDown.
    sdk = recording.get();
    engine::Services::SetAnalytics(std::move(recording));
    manager = world.CreateWith<AnalyticsManager>("Analytics");
  }
  void TearDown() override { engine::Services::Reset(); }

  gametest::GameWorld world;
  RecordingSdk* sdk = nullptr;
  AnalyticsManager* manager = nullptr;
};

// One impression is reported through two calls, and each records the ad once. Only the custom
// event differs: LogAdsAnaytic sends level_ad_detail and LogAdsType the event named after the
// kind. An interstitial thus ends with two ad records and two custom events, a banner with two and
// none.
TEST_F(AnalyticsManagerTest, PaidImpressionRecordsTwoAdEventsAndTheKindsCustomEvents) {
  struct Case {
    AnalyticsAdType type;
    AdType sdkType;
    const char* typeName;
    const char* kindEvent;  // null: no custom events at all
  };
  // Event names are compared letter by letter, InterstialAd included, so a changed spelling on
  // either side fails the test.
  const Case cases[] = {
      {AnalyticsAdType::Interstitial, AdType::Interstitial, "Interstitial", "InterstialAd"},
      {AnalyticsAdType::Reward, AdType::Rewarded, "Reward", "RewardedAd"},
      {AnalyticsAdType::RewardedInter, AdType::RewardedInterstitial, "RewardedInter", "Rewarded_InterAd"},
      {AnalyticsAdType::Banner, AdType::Banner, "Banner", nullptr},
      {static_cast<AnalyticsAdType>(7), AdType::Banner, "Banner", nullptr},  // unknown format: a banner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeName);
    // The SDK and the manager are shared by all cases, so the lists are emptied for the counts
    // below to start at zero.
    sdk->customs.clear();
    sdk->ads.clear();
    manager->SetCurrentLocation("GameFailed");
    // Setting the location only stores it and sends no event.
    EXPECT_TRUE(sdk->customs.empty());

    manager->LogAdsAnaytic(c.type, "Mediation", "unit-1", 0.02);
    ASSERT_EQ(sdk->ads.size(), 1u);
    ASSERT_EQ(sdk->customs.size(), c.kindEvent ? 1u : 0u);
    if (c.kindEvent) {
      EXPECT_EQ(sdk->customs[0].name, "level_ad_detail");
      EXPECT_EQ(sdk->customs[0].params, AdParams(c.typeName, "GameFailed"));
    }

    manager->LogAdsType(c.type, "Mediation", "unit-1", 0.02);
    ASSERT_EQ(sdk->ads.size(), 2u);
    // Both records must be the same, revenue included, whichever of the two calls made them.
    for (auto& ad : sdk->ads) {
      EXPECT_EQ(ad.type, c.sdkType);
      EXPECT_EQ(ad.provider, "Mediation");
      EXPECT_EQ(ad.unit, "unit-1");
      EXPECT_DOUBLE_EQ(ad.revenue, 0.02);
    }
    ASSERT_EQ(sdk->customs.size(), c.kindEvent ? 2u : 0u);
    if (c.kindEvent) {
      EXPECT_EQ(sdk->customs[1].name, c.kindEvent);
      EXPECT_EQ(sdk->customs[1].params, AdParams(c.typeName, "GameFailed"));
    }
  }
}

TEST_F(AnalyticsManagerTest, AdEventsCarryTheLatestRequestLocation) {
  // Nothing set yet: empty.
  manager->LogAdsAnaytic(AnalyticsAdType::Reward, "Mediation", "unit-1", 0.1);
  manager->SetCurrentLocation("HintMainDoorKey");
  manager->LogAdsType(AnalyticsAdType::Reward, "Mediation", "unit-1", 0.1);
  // A banner's revenue changes nothing; the next interstitial still reports the hint.
  manager->LogAdsAnaytic(AnalyticsAdType::Banner, "Mediation", "unit-1", 0.1);
  manager->LogAdsAnaytic(AnalyticsAdType::Interstitial, "Mediation", "unit-1", 0.1);

  // Four calls but three events, as the banner sends no custom one. Entry 0 predates the location,
  // entry 1 follows it and entry 2 is the interstitial after the banner.
  ASSERT_EQ(sdk->customs.size(), 3u);
  EXPECT_EQ(sdk->customs[0].params.at("location"), "");
  EXPECT_EQ(sdk->customs[1].params.at("location"), "HintMainDoorKey");
  EXPECT_EQ(sdk->customs[2].params.at("location"), "HintMainDoorKey");
  EXPECT_EQ(manager->CurrentLocation, "HintMainDoorKey");
}

TEST_F(AnalyticsManagerTest, WorldEventsSendTheirNamesAndParameters) {
  manager->PlayerLocationDetatils("Home", "PlayerIn_Kitchen");
  // All four arguments are strings, so swapped ones would still compile. The distinct values here
  // catch that: object, level, location, sublocation.
  manager->TimerEventDetatils("MainDoorKey", "103", "Home", "Kitchen");
  manager->PunishmentEventDetails("Home", "BroomPunishment");

  ASSERT_EQ(sdk->customs.size(), 3u);
  EXPECT_EQ(sdk->customs[0].name, "Location_details");
  EXPECT_EQ(sdk->customs[0].params, (EventParams{{"location", "Home"}, {"sublocation", "PlayerIn_Kitchen"}}));
  EXPECT_EQ(sdk->customs[1].name, "TimerEvent_details");
  EXPECT_EQ(sdk->customs[1].params, (EventParams{{"Obj_type", "MainDoorKey"},
                                                 {"level_ID", "103"},
                                                 {"location", "Home"},
                                                 {"sublocation", "Kitchen"}}));
  EXPECT_EQ(sdk->customs[2].name, "PunishmentEventDetails");
  // The kind of punishment travels under the sublocation key.
  EXPECT_EQ(sdk->customs[2].params, (EventParams{{"location", "Home"}, {"sublocation", "BroomPunishment"}}));
  EXPECT_TRUE(sdk->ads.empty());
}

// Events raised too early are dropped, not queued. Each sending method is called while the SDK is
// not ready, and turning it ready later must not bring any of them back.
TEST_F(AnalyticsManagerTest, NothingIsSentBeforeTheSdkIsReadyNorLater) {
  sdk->ready = false;
  manager->SetCurrentLocation("GameFailed");
  manager->LogAdsAnaytic(AnalyticsAdType::Interstitial, "Mediation", "unit-1", 0.02);
  manager->LogAdsType(AnalyticsAdType::Interstitial, "Mediation", "unit-1", 0.02);
  manager->LogAdsAnaytic(AnalyticsAdType::Banner, "Mediation", "unit-1", 0.02);
  manager->PlayerLocationDetatils("Home", "Kitchen");
  manager->TimerEventDetatils("Bell", "101", "Home", "Kitchen");
  manager->PunishmentEventDetails("Home", "Broom");
  EXPECT_TRUE(sdk->customs.empty());
  EXPECT_TRUE(sdk->ads.empty());

  sdk->ready = true;
  // A few frames give a delayed send the chance to show itself.
  world.Step(5);
  EXPECT_TRUE(sdk->customs.empty());
  EXPECT_TRUE(sdk->ads.empty());
  // The location set meanwhile still holds.
  manager->LogAdsType(AnalyticsAdType::Interstitial, "Mediation", "unit-1", 0.02);
  ASSERT_EQ(sdk->customs.size(), 1u);
  EXPECT_EQ(sdk->customs[0].params.at("location"), "GameFailed");
}

// SetUp has already made the first manager, so each of the two loads brings in a copy that has to
// go. The location set beforehand must still be there, which shows that the old object lived on
// and was not replaced by an equal one.
TEST_F(AnalyticsManagerTest, OneInstanceSurvivesSceneLoadsAndLaterCopiesDestroyThemselves) {
  ASSERT_EQ(AnalyticsManager::Instance.get(), manager);
  manager->SetCurrentLocation("FirstCutscene");
  const char* scene = R"({"objects": [{"name": "Analytics", "components": [{"type": "AnalyticsManager"}]},
                                      {"name": "Floor"}]})";
  ASSERT_TRUE(world.LoadSceneJson(scene, "Next")) << world.error();
  world.Step();
  ASSERT_TRUE(world.LoadSceneJson(scene, "AfterThat")) << world.error();
  world.Step();

  EXPECT_EQ(AnalyticsManager::Instance.get(), manager);
  EXPECT_EQ(manager->gameObject()->sceneName(), "DontDestroyOnLoad");
  EXPECT_EQ(manager->CurrentLocation, "FirstCutscene");
  EXPECT_EQ(engine::FindObjectsOfType<AnalyticsManager>(true).size(), 1u);
  // Shows that the scene really loaded, so the single manager is not just the result of an empty
  // load.
  EXPECT_NE(world.Find("Floor"), nullptr);
}

// The real local SDK, started by a development scene's starter, seen through the trace and
// the events file.
class LocalAnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Services::Reset();
    std::string tmpl = (std::filesystem::temp_directory_path() / "sneakout-analytics-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, which is why it gets the string's own
    // buffer and dir is assigned only afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    engine::Services::SetDataDirectory(dir);
  }
  void TearDown() override {
    // Drops the SDK before the directory that holds its file is deleted. The error_code form of
    // remove_all keeps a failed clean-up from throwing.
    engine::Services::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Reports one impression the way a paid ad does, giving four events in the order ad, custom, ad,
  // custom. A manager must already be in the world, since Instance is used unchecked.
  void PaidInterstitialAt(const std::string& location) {
    AnalyticsManager::Instance->SetCurrentLocation(location);
    AnalyticsManager::Instance->LogAdsAnaytic(AnalyticsAdType::Interstitial, "Mediation", "inter-1", 0.004);
    AnalyticsManager::Instance->LogAdsType(AnalyticsAdType::Interstitial, "Mediation", "inter-1", 0.004);
  }
  // One line stands for one event. A file that does not exist cannot be opened and counts as 0, so
  // this also works before anything was sent.
  size_t FileLines() const {
    std::ifstream in(dir / engine::Services::kAnalyticsFileName);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }

  gametest::GameWorld world;
  std::filesystem::path dir;
};

TEST_F(LocalAnalyticsTest, StarterInTheSceneLetsAPaidInterstitialReachTheTraceAndFile) {
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [{"name": "Analytics", "components": [
      {"type": "AnalyticsManager"}, {"type": "AnalyticsStarter"}]}]})"))
      << world.error();
  world.Step();
  PaidInterstitialAt("GameFailed");

  auto events = world.trace().OfKind("analytics");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0]["kind"], "ad");
  // The SDK writes its own ad type in lower case, while the manager's custom events below carry
  // "Interstitial".
  EXPECT_EQ(events[0]["params"]["ad_type"], "interstitial");
  EXPECT_EQ(events[1]["name"], "level_ad_detail");
  EXPECT_EQ(events[2]["kind"], "ad");
  EXPECT_EQ(events[3]["name"], "InterstialAd");
  // The custom events are the second and fourth of the four.
  for (int i : {1, 3}) {
    EXPECT_EQ(events[i]["kind"], "custom");
    EXPECT_EQ(events[i]["params"]["location"], "GameFailed");
    EXPECT_EQ(events[i]["params"]["ad_type"], "Interstitial");
  }
  EXPECT_EQ(FileLines(), 4u);
}

// The same drop rule with the local SDK: without a starter nothing reaches the trace or the file.
TEST_F(LocalAnalyticsTest, WithoutAStarterNothingIsSentAndNothingFollowsOnceStarted) {
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [{"name": "Analytics", "components": [
      {"type": "AnalyticsManager"}]}]})"))
      << world.error();
  world.Step();
  PaidInterstitialAt("GameFailed");
  AnalyticsManager::Instance->PlayerLocationDetatils("Home", "Kitchen");
  EXPECT_TRUE(world.trace().OfKind("analytics").empty());

  // This scene has only the starter. The manager from the first scene is still alive and is the
  // one used below.
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [{"name": "Start", "components": [
      {"type": "AnalyticsStarter"}]}]})", "Later"))
      << world.error();
  world.Step(10);
  EXPECT_TRUE(world.trace().OfKind("analytics").empty());
  EXPECT_EQ(FileLines(), 0u);

  // A new event does get through, so the silence before it came from the events being dropped and
  // not from an SDK that failed to start.
  AnalyticsManager::Instance->PunishmentEventDetails("Home", "Broom");
  auto events = world.trace().OfKind("analytics");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["name"], "PunishmentEventDetails");
  EXPECT_EQ(FileLines(), 1u);
}

}  // namespace
