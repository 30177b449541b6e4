// The two network wrappers: the direct waterfall and reloads, banners, reward delivery on the
// main thread once per show, and revenue reporting.
#include <gtest/gtest.h>

#include <thread>

#include "ads/AdNetworkNames.h"
#include "ads/RemoteServicesBootstrap.h"
#include "ads/ads_world.h"

namespace {

using adstest::AdsWorld;

class DirectWaterfallTest : public AdsWorld {
 protected:
  Interstitial* inter() { return direct->_inter.get(); }
  // Returns the direct network's units in the order of their events, so a test can compare the
  // whole path of a waterfall. Mediation events for the same operation are left out.
  std::vector<std::string> LoadedUnits(const char* op) {
    std::vector<std::string> units;
    for (auto& e : AdOps(op, "interstitial"))
      if (e["network"] == "direct") units.push_back(e["unit"]);
    return units;
  }
};

TEST_F(DirectWaterfallTest, TheFirstIdFailsTheSecondFillsAndAfterTheShowLoadingStartsAgainFromTheFirst) {
  // The fill list answers one load after another: the first load of direct-inter-1 fails and a
  // later one fills. The second id has no entry and takes the defaults.
  Load(R"({"direct": {"default": {"loadDelay": 0.1, "displayTime": 1},
                      "units": {"direct-inter-1": {"fill": [false, true], "loadDelay": 0.1}}}})");
  inter()->LoadAd();
  world().StepSeconds(0.5f);
  EXPECT_EQ(LoadedUnits("load"), (std::vector<std::string>{"direct-inter-1", "direct-inter-2"}));
  ASSERT_TRUE(inter()->HasAd());
  // AdCount is the position in the id list, counted from zero, so 1 means that the second id
  // filled. The show sets it back to 0, which makes the reload begin with direct-inter-1.
  EXPECT_EQ(inter()->AdCount, 1);
  EXPECT_TRUE(inter()->AdLoading) << "a loaded ad not yet shown counts as loading";
  EXPECT_TRUE(inter()->ShowAd());
  // No frame runs between the show and this check. The used ad is dropped at once, while the
  // reload has started but has no answer yet.
  EXPECT_FALSE(inter()->HasAd());
  EXPECT_EQ(inter()->AdCount, 0);
  EXPECT_EQ(LoadedUnits("load").back(), "direct-inter-1") << "the next ad loads at once from the first id";
}

TEST_F(DirectWaterfallTest, WhenEveryIdFailsTheNextShowStartsAFreshWaterfall) {
  Load(R"({"direct": {"default": {"loadDelay": 0.1}, "units": {
           "direct-inter-1": {"loadDelay": 0.1, "fill": [false, true]}, "direct-inter-2": {"loadDelay": 0.1, "fill": false}}}})");
  inter()->LoadAd();
  world().StepSeconds(0.5f);
  // After the last id fails the waterfall stops and rewinds instead of going round again.
  // AdLoading has to be false here, or the next ShowAd would take it for a running load and start
  // nothing.
  EXPECT_FALSE(inter()->AdLoading);
  EXPECT_EQ(inter()->AdCount, 0);
  EXPECT_FALSE(inter()->HasAd());
  EXPECT_FALSE(inter()->ShowAd()) << "nothing to show: it loads instead";
  world().StepSeconds(0.5f);
  // The third load comes from the failed ShowAd. It is the second load of direct-inter-1, for
  // which the fill list answers true, so the waterfall ends there and direct-inter-2 isn't asked
  // again.
  EXPECT_EQ(LoadedUnits("load"), (std::vector<std::string>{"direct-inter-1", "direct-inter-2", "direct-inter-1"}));
  EXPECT_TRUE(inter()->HasAd());
}

TEST_F(DirectWaterfallTest, AShowWhileLoadingDoesNothing) {
  Load(R"({"direct": {"default": {"loadDelay": 1}}})");
  inter()->LoadAd();
  // The load takes 1 s, so it is still open after two frames. Compare the test above, where a show
  // with no load running starts one.
  world().Step(2);
  EXPECT_FALSE(inter()->ShowAd());
  EXPECT_EQ(LoadedUnits("load").size(), 1u) << "no second load while one runs";
}

TEST_F(DirectWaterfallTest, DirectBannerTwiceGivesOneAndAHideDuringLoadingDropsIt) {
  Load(R"({"direct": {"default": {"loadDelay": 0.5}}})");
  direct->ShowBanner(engine::AdPosition::Top);
  // The second call comes before the first banner has loaded, so the wrapper must count a banner
  // under construction as present and not wait for its fill.
  direct->ShowBanner(engine::AdPosition::Top);
  EXPECT_EQ(AdOps("create", "banner").size(), 1u);
  world().StepSeconds(1);
  EXPECT_EQ(engine::Services::AdsOnScreen().size(), 1u);
  direct->ShowBanner(engine::AdPosition::Top);
  EXPECT_EQ(AdOps("create", "banner").size(), 1u) << "still ignored while it shows";
  direct->HideBanner();
  EXPECT_TRUE(engine::Services::AdsOnScreen().empty());
  EXPECT_FALSE(direct->isBannerAvailable());

  direct->ShowBanner(engine::AdPosition::Top);
  EXPECT_EQ(AdOps("create", "banner").size(), 2u) << "after a hide a new one is built";
  // The hide comes before the 0.5 s load is answered. The following second lets that answer
  // arrive, and it must not bring the dropped banner back to the screen.
  direct->HideBanner();
  world().StepSeconds(1);
  EXPECT_TRUE(engine::Services::AdsOnScreen().empty()) << "hidden while loading: it never shows";
}

TEST_F(DirectWaterfallTest, ABannerThatNeverFillsTriesEachIdOnceAndStops) {
  Load(R"({"direct": {"default": {"loadDelay": 0.1, "fill": false}}})");
  direct->ShowBanner(engine::AdPosition::Top);
  world().StepSeconds(1);
  // One second would leave room for many more loads of 0.1 s each, so a count of two proves that
  // the waterfall ends after its two ids.
  EXPECT_EQ(AdOps("load", "banner").size(), 2u);
  EXPECT_FALSE(direct->_banner->AdLoading);
  EXPECT_EQ(direct->_banner->AdCount, 0);
}

// ---- reward delivery, with SDKs whose notifications the test sends from its own threads ----

struct FakeMediation : engine::MediationSdk {
  engine::MediationCallbacks cb;
  // One switch answers for interstitial, rewarded and app-open alike. It starts true, so a show
  // goes ahead without any load being answered.
  bool ready = true;
  int shows = 0;
  // Optional, so that a consent that was not passed on differs from a consent of false: an empty
  // value doesn't compare equal to false.
  std::optional<bool> consent;
  void SetCallbacks(engine::MediationCallbacks c) override { cb = std::move(c); }
  void SetHasUserConsent(bool c) override { consent = c; }
  void SetSdkKey(const std::string&) override {}
  void InitializeSdk() override {}
  void LoadInterstitial(const std::string&) override {}
  bool IsInterstitialReady(const std::string&) override { return ready; }
  void ShowInterstitial(const std::string&) override { ++shows; }
  void LoadRewarded(const std::string&) override {}
  bool IsRewardedReady(const std::string&) override { return ready; }
  void ShowRewarded(const std::string&) override { ++shows; }
  void LoadAppOpen(const std::string&) override {}
  bool IsAppOpenReady(const std::string&) override { return ready; }
  void ShowAppOpen(const std::string&) override {}
  void CreateBanner(const std::string&, engine::AdPosition) override {}
  void SetBannerExtraParameter(const std::string&, const std::string&, const std::string&) override {}
  void ShowBanner(const std::string&) override {}
  void HideBanner(const std::string&) override {}
  void CreateMRec(const std::string&, engine::AdPosition) override {}
  void ShowMRec(const std::string&) override {}
  void HideMRec(const std::string&) override {}
};

// Calls `f` on a thread of its own, as an SDK would, and waits for it.
template <class F>
void FromSdkThread(F f) {
  // The join makes the order fixed: the notice has been handed over before the test goes on. It
  // also keeps captures by reference valid, since the thread ends before the caller's locals do.
  std::thread(f).join();
}

class RewardDeliveryTest : public AdsWorld {
 protected:
  FakeMediation* UseFakeMediation() {
    auto fake = std::make_unique<FakeMediation>();
    // Services takes ownership of the fake. The raw pointer lets the test reach it and is valid as
    // long as this SDK stays installed.
    FakeMediation* raw = fake.get();
    engine::Services::SetMediation(std::move(fake));
    return raw;
  }
};

TEST_F(RewardDeliveryTest, MediationRewardFromAWorkerThreadRunsOnceOnTheMainThread) {
  Load();
  FakeMediation* sdk = UseFakeMediation();
  mediation->initialize(false);
  EXPECT_EQ(sdk->consent, false) << "the consent is passed on as given";
  FromSdkThread([&] { sdk->cb.initialized(); });
  EXPECT_FALSE(mediation->InitSucceded) << "nothing of the game runs on the SDK's thread";
  world().Step(1);
  ASSERT_TRUE(mediation->InitSucceded);

  std::vector<std::thread::id> ranOn;
  mediation->ShowRewardedVideo([&] { ranOn.push_back(std::this_thread::get_id()); });
  // Both notices arrive before a frame runs, so the wrapper can't rely on the main thread having
  // dealt with the first one when the second comes in.
  FromSdkThread([&] {
    sdk->cb.rewardReceived("med-rewarded");
    sdk->cb.rewardReceived("med-rewarded");
  });
  EXPECT_TRUE(ranOn.empty());
  // More frames than one reward needs, so that a wrongly kept second notice would have time to run
  // as well.
  world().Step(3);
  ASSERT_EQ(ranOn.size(), 1u) << "two notices for one show: one reward";
  EXPECT_EQ(ranOn[0], std::this_thread::get_id());
  EXPECT_FALSE(mediation->RewardHandle);

  // The close is delivered and handled in a frame of its own before the late reward is sent, so
  // this part tests a notice with no show open.
  FromSdkThread([&] { sdk->cb.rewardedHidden("med-rewarded"); });
  world().Step(1);
  FromSdkThread([&] { sdk->cb.rewardReceived("med-rewarded"); });
  world().Step(2);
  EXPECT_EQ(ranOn.size(), 1u) << "a late notice after the ad closed does nothing";
}

TEST_F(RewardDeliveryTest, MediationEarlyCloseKeepsTheHandleUntilTheNextShowReplacesIt) {
  Load();
  FakeMediation* sdk = UseFakeMediation();
  mediation->initialize(true);
  FromSdkThread([&] { sdk->cb.initialized(); });
  world().Step(1);
  int first = 0, second = 0;
  mediation->ShowRewardedVideo([&] { ++first; });
  FromSdkThread([&] { sdk->cb.rewardedHidden("med-rewarded"); });
  world().Step(2);
  EXPECT_TRUE(mediation->RewardHandle) << "closed before the reward";
  // The new callback takes the place of the one left by the early close. If the old one stayed,
  // the reward below would pay the first request, whose ad wasn't watched to its end.
  mediation->ShowRewardedVideo([&] { ++second; });
  FromSdkThread([&] { sdk->cb.rewardReceived("med-rewarded"); });
  world().Step(2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

// A direct SDK whose loads the test answers, and whose shown ads it can reward.
struct FakeDirect : engine::DirectAdsSdk {
  // An ad that keeps the reward callback of each show instead of calling it. The test can then
  // fire it twice, late, or while another ad is showing.
  struct Ad : engine::DirectAd {
    std::string id = "x";
    std::vector<std::function<void()>> rewards;  // one per Show
    const std::string& unit() const override { return id; }
    void Show(std::function<void()> onReward) override { rewards.push_back(std::move(onReward)); }
  };
  std::vector<std::function<void(std::shared_ptr<engine::DirectAd>, const std::string&)>> pending;
  void Load(engine::DirectFormat, const std::string&,
            std::function<void(std::shared_ptr<engine::DirectAd>, const std::string&)> done) override {
    // A load stays open until the test answers it with Fill, so no time needs to pass and the
    // order of answers is under the test's control.
    pending.push_back(std::move(done));
  }
  std::shared_ptr<engine::BannerView> CreateBanner(const std::string&, engine::AdSize, engine::AdPosition) override {
    return nullptr;
  }
  // Answers the oldest open load with a new ad, from another thread, so the wrapper has the ad
  // only after a Step. At least one load must be open, since front() on an empty vector is
  // undefined. The callback is moved out and its entry erased before it runs, so a load started by
  // the answer can't disturb the list.
  std::shared_ptr<Ad> Fill() {
    auto ad = std::make_shared<Ad>();
    auto done = std::move(pending.front());
    pending.erase(pending.begin());
    FromSdkThread([&] { done(ad, ""); });
    return ad;
  }
};

TEST_F(RewardDeliveryTest, DirectRewardRunsOncePerShowAndALateNoticeForAnEarlierShowDoesNothing) {
  Load();
  auto fake = std::make_unique<FakeDirect>();
  FakeDirect* sdk = fake.get();
  engine::Services::SetDirectAds(std::move(fake));
  Rewarded* rewarded = direct->_rewarded.get();
  rewarded->LoadAd();
  auto first = sdk->Fill();
  world().Step(1);
  ASSERT_TRUE(rewarded->HasAd());

  std::vector<std::string> runs;
  direct->ShowRewardedVideo([&] { runs.push_back("first"); });
  EXPECT_TRUE(AdsHandler::Instance->AdShown) << "a direct rewarded video is the game's own full-screen ad";
  ASSERT_EQ(first->rewards.size(), 1u);
  FromSdkThread([&] {
    first->rewards[0]();
    first->rewards[0]();
  });
  world().Step(2);
  EXPECT_EQ(runs, std::vector<std::string>{"first"});

  // No LoadAd is needed here: the show of the first ad has already started the next load, and Fill
  // answers that one.
  auto second = sdk->Fill();  // the reload after the show
  world().Step(1);
  direct->ShowRewardedVideo([&] { runs.push_back("second"); });
  // The first ad reports again while the second is on show and its reward is still owed. A wrapper
  // with one shared callback and no tie to the show would pay "second" here.
  FromSdkThread([&] { first->rewards[0](); });
  world().Step(2);
  EXPECT_EQ(runs, std::vector<std::string>{"first"}) << "the first show's notice does not pay the second";
  FromSdkThread([&] { second->rewards[0](); });
  world().Step(2);
  EXPECT_EQ(runs, (std::vector<std::string>{"first", "second"}));
}

TEST_F(RewardDeliveryTest, AnAnswerForAWorldThatIsGoneIsDropped) {
  Load();
  auto fake = std::make_unique<FakeDirect>();
  FakeDirect* sdk = fake.get();
  engine::Services::SetDirectAds(std::move(fake));
  direct->_inter->LoadAd();
  // The callback is copied, so it outlives the object that asked for the load and can still be
  // called after that object is destroyed.
  auto done = sdk->pending.front();
  engine::Destroy(direct->_inter->gameObject());
  // This frame lets the destruction go through before the answer arrives. The later frames then
  // run whatever the answer has queued.
  world().Step(1);
  FromSdkThread([&] { done(std::make_shared<FakeDirect::Ad>(), ""); });
  world().Step(2);  // nothing to crash on
  EXPECT_FALSE(direct->IsInterstitialAvailable());
}

// ---- revenue ----

class RevenueTest : public AdsWorld {};

TEST_F(RevenueTest, MediationRevenueGoesToRemoteServicesThenAttributionThenAnalytics) {
  Load(R"({"mediation": {"initDelay": 0.1, "default": {"loadDelay": 0.1, "displayTime": 1, "revenue": 0.25,
           "network": "NetB"}}, "bootstrap": {"delay": 0.1}})");
  world().StepSeconds(0.5f);  // the bootstrap's check
  ASSERT_TRUE(RemoteServicesBootstrap::Ready());
  StartNetworks();
  // The interstitial is shown straight through the wrapper, not by a request that names a
  // location, so the test sets the location that level_ad_detail reports.
  AnalyticsManager::Instance->SetCurrentLocation("CoffeeAd");
  // Cleared after the start, so that the order below holds nothing but events of this show.
  world().trace().Clear();
  mediation->ShowInterstitial();
  world().Step(3);
  std::vector<std::string> order;
  for (auto& e : world().trace().events()) {
    if (e["event"] == "analytics") order.push_back(e["name"]);
    if (e["event"] == "ad" && e["network"] == "attribution") {
      order.push_back("attribution");
      EXPECT_EQ(e["monetizationNetwork"], "NetB");
      EXPECT_EQ(e["mediationNetwork"], ads::kMediationPlatform);
      EXPECT_EQ(e["currency"], "USD");
      EXPECT_EQ(e["extra"], (nlohmann::json{{"ad_type", "INTER"}, {"ad_unit", "med-inter"}}));
    }
    if (e["event"] == "analytics" && e["name"] == "level_ad_detail") {
      EXPECT_EQ(e["params"]["location"], "CoffeeAd");
    }
    if (e["event"] == "analytics" && e["name"] == "ad_impression") {
      EXPECT_EQ(e["params"]["ad_source"], "NetB");
      EXPECT_EQ(e["params"]["value"], 0.25);
    }
  }
  // ad_revenue appears twice, before and after level_ad_detail, so the list has six entries. The
  // whole sequence is compared, and a swapped or missing report fails the test.
  EXPECT_EQ(order, (std::vector<std::string>{"ad_impression", "attribution", "ad_revenue", "level_ad_detail",
                                             "ad_revenue", "InterstialAd"}));
}

TEST_F(RevenueTest, DirectRevenueIsMicrosInSinglePrecisionAndAppOpenSkipsAnalytics) {
  Load(R"({"direct": {"default": {"loadDelay": 0.1, "displayTime": 1, "revenue": 0.0123, "currency": "EUR"}}})");
  direct->_appOpen->LoadAd();
  direct->_rewarded->LoadAd();
  world().StepSeconds(0.5f);
  world().trace().Clear();
  direct->ShowAppOpen();
  world().Step(3);
  EXPECT_EQ(AdOps("ad_revenue").size(), 1u);
  EXPECT_TRUE(world().trace().OfKind("analytics").empty()) << "app-open revenue goes to attribution only";
  EXPECT_EQ(AdOps("ad_revenue")[0]["currency"], "EUR");
  // The revenue of 0.0123 arrives as 12300 micros and is divided as a float, then widened to
  // double. The result isn't the same double as 0.0123, so the expected value is computed the same
  // way to allow an exact comparison.
  EXPECT_EQ(AdOps("ad_revenue")[0]["revenue"].get<double>(), static_cast<double>(12300 / 1000000.0f));

  world().trace().Clear();
  // The callback may be null: the ad still has to be shown and its revenue reported.
  direct->ShowRewardedVideo(nullptr);
  world().Step(3);
  auto analytics = world().trace().OfKind("analytics");
  ASSERT_EQ(analytics.size(), 4u);
  EXPECT_EQ(analytics[1]["params"]["ad_type"], "Reward");
  EXPECT_EQ(analytics[1]["params"]["ad_unit_name"], "direct-rewarded-1") << "the first id is the one reported";
  EXPECT_EQ(analytics[3]["name"], "RewardedAd");
}

// Matching is exact and case-sensitive, and everything but INTER and REWARDED ends as Banner. That
// covers MREC and APPOPEN, the lower-case "inter" and the empty text.
TEST(MediationAdTypeTest, FormatTextsToAnalyticsKinds) {
  const std::pair<const char*, AnalyticsAdType> cases[] = {
      {"BANNER", AnalyticsAdType::Banner}, {"INTER", AnalyticsAdType::Interstitial},
      {"REWARDED", AnalyticsAdType::Reward}, {"MREC", AnalyticsAdType::Banner},
      {"APPOPEN", AnalyticsAdType::Banner},  {"inter", AnalyticsAdType::Banner},
      {"", AnalyticsAdType::Banner}};
  for (auto& [text, type] : cases) EXPECT_EQ(MediationAdsWrapper::GetAdType(text), type) << text;
}

}  // namespace
