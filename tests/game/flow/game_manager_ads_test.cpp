// The failure panel's ad buttons: GameFailed, SkipPunishment and its reward.
#include <gtest/gtest.h>

#include "ads/ads_world.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "flow/GameManager.h"

namespace {

using adstest::AdsWorld;
using adstest::Tuning;

// The text starts with a comma because it continues a JSON list of scene objects that already has
// entries.
const char* kManager = R"(,
    {"name": "GameManager", "components": [{"type": "GameManager", "scene1": "dev/Hello"}]})";

class GameManagerAdsTest : public AdsWorld {
 protected:
  // Looks the instance up at each call, so it needs a Load with kManager first.
  GameManager* gm() { return GameManager::Instance.get(); }
  // Index in the trace of the first event of `kind` with `key` = `value`, or -1.
  long IndexOf(const std::string& kind, const std::string& key, const std::string& value) {
    auto& events = world().trace().events();
    // An event without the key reads as an empty string, so a search for an empty value would also
    // match events that lack the key.
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i].value("event", "") == kind && events[i].value(key, "") == value) return static_cast<long>(i);
    return -1;
  }
};

TEST_F(GameManagerAdsTest, GameFailedShowsTheInterstitialOverTheLoadOfScene1) {
  Load(adstest::kFastServices, {}, kManager);
  StartNetworks();
  gm()->GameFailed();
  EXPECT_EQ(Location(), "GameFailed");
  world().Step(2);
  // Trace positions are compared because both events can fall within the same two steps, where the
  // clock could not tell their order.
  long shown = IndexOf("ad", "format", "interstitial");
  long loaded = IndexOf("scene", "name", "dev/Hello");
  ASSERT_GE(shown, 0);
  ASSERT_GE(loaded, 0);
  EXPECT_LT(shown, loaded) << "the ad starts before the load";
  EXPECT_EQ(engine::Services::AdsOnScreen().size(), 1u) << "and stays over the new scene";
}

TEST_F(GameManagerAdsTest, GameFailedWithoutAnAdLoadsScene1AndLeavesTheLocation) {
  Tuning t;
  t.directAds = false;
  Load(adstest::kFastServices, t, kManager);
  // A location set beforehand shows that GameFailed leaves it alone; an empty one would not prove
  // that as clearly.
  AnalyticsManager::Instance->SetCurrentLocation("Hint");
  gm()->GameFailed();
  world().Step(1);
  EXPECT_EQ(Location(), "Hint");
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "dev/Hello");
}

TEST_F(GameManagerAdsTest, SkipPunishmentAsksTheDirectRewardedVideoLastEvenUntested) {
  Load(R"({"mediation": {"initDelay": 0.1, "default": {"fill": false, "loadDelay": 0.1}},
           "direct": {"default": {"fill": false, "loadDelay": 0.1}}})",
       {}, kManager);
  StartNetworks();
  gm()->SkipPunishment();
  // Read before any step, so the request must have been made inside SkipPunishment itself.
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0]["network"], "direct");
  EXPECT_EQ(requests[0]["request"], "rewarded");
  EXPECT_EQ(Location(), "SkipPunishment");
  // Two steps let the refused request play out; a reward granted by mistake would have changed the
  // scene.
  world().Step(2);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Test") << "no ad, no reward: the panel stays";
}

TEST_F(GameManagerAdsTest, SkipPunishmentWithNothingAtAllDoesNothing) {
  Tuning t;
  t.directAds = false;
  Load(adstest::kFastServices, t, kManager);
  gm()->SkipPunishment();
  world().Step(2);
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(Location(), "");
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Test");
  EXPECT_TRUE(Visible("AdsPackage/AdsCanvas/NoInternet"));
}

TEST_F(GameManagerAdsTest, TheRewardShowsItsNoticeAndLoadsGamePlay) {
  Load(adstest::kFastServices, {}, kManager);
  StartNetworks();
  // The preload gets half a second of game time before the button is pressed.
  direct->PreloadAll();
  world().StepSeconds(0.5f);
  gm()->SkipPunishment();
  // The ad's length is not fixed here, so the wait ends at the scene change, or fails after 200
  // steps.
  ASSERT_TRUE(world().StepUntil([] { return engine::SceneManager::GetActiveScene().name == "GamePlay"; }, 200));
  EXPECT_EQ(AdsHandler::Instance->msg->text(), "Congratulations punishment skipped");
  EXPECT_TRUE(Visible("AdsPackage/AdsCanvas/RewardedNotice")) << "the notice is kept across the load";
}

}  // namespace
