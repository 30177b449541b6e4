// The desktop game's test ads: what the ad simulators show is drawn over the game, and the
// close button ends a full-screen ad early, without its reward.
#include "desktop/ad_overlay.h"

#include <gtest/gtest.h>

#include "ads/ads_world.h"
#include "engine/ui.h"

namespace {

class AdOverlayTest : public adstest::AdsWorld {
 protected:
  desktop::AdOverlay& Overlay() { return engine::Runtime::Get().GetSystem<desktop::AdOverlay>(); }
  // An object that does not exist counts as not shown, so the checks for false also hold before
  // anything has been built. A hidden parent hides it too.
  bool Shown(const char* path) {
    engine::SceneObject* o = world().Find(path);
    return o && o->activeInHierarchy();
  }
  // A missing object or text component gives "?", so a comparison fails with a readable value
  // instead of following a null pointer.
  std::string TextOf(const char* path) {
    engine::SceneObject* o = world().Find(path);
    auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text() : "?";
  }
};

TEST_F(AdOverlayTest, ARewardedVideoCoversTheScreenWithItsCountdownAndClosingEarlyGivesNoReward) {
  // displayTime is where the countdown starts: 5 s, then 3 s once two more seconds have been
  // stepped.
  Load(R"({"mediation": {"initDelay": 0.1, "default": {"loadDelay": 0.1, "displayTime": 5}}})");
  Overlay();
  StartNetworks();
  world().Step(1);
  EXPECT_FALSE(Shown("TestAdOverlay/FullScreenAd"));
  int rewards = 0;
  mediation->ShowRewardedVideo([&rewards] { ++rewards; });
  world().Step(2);
  ASSERT_TRUE(Shown("TestAdOverlay/FullScreenAd"));
  EXPECT_EQ(TextOf("TestAdOverlay/FullScreenAd/Title"), "Test rewarded video");
  EXPECT_EQ(TextOf("TestAdOverlay/FullScreenAd/Countdown"), "Reward in 5 s");
  world().StepSeconds(2);
  EXPECT_EQ(TextOf("TestAdOverlay/FullScreenAd/Countdown"), "Reward in 3 s");
  world().Find("TestAdOverlay/FullScreenAd/Close")->GetComponent<engine::Button>()->onClick.Invoke();
  world().Step(2);
  EXPECT_FALSE(Shown("TestAdOverlay/FullScreenAd"));
  // The close came about 2 s in; 5 s more runs past the ad's full length, so a reward that was
  // merely late would be counted too.
  world().StepSeconds(5);
  EXPECT_EQ(rewards, 0);
}

TEST_F(AdOverlayTest, ABannerIsAStripAtTheTopAndGoesWithTheHide) {
  Load();
  Overlay();
  StartNetworks();
  ads->ShowSmartBannerMediation();
  world().StepSeconds(0.5f);
  ASSERT_TRUE(Shown("TestAdOverlay/Banner"));
  EXPECT_EQ(TextOf("TestAdOverlay/Banner/Text"), "Test banner (mediation, med-banner)");
  auto* rt = world().Find("TestAdOverlay/Banner")->GetComponent<engine::RectTransform>();
  // With the lower anchor at 1, the top of the parent, the strip hangs from the upper edge.
  EXPECT_EQ(rt->anchorMin().y, 1.0f);
  ads->HideBanner();
  world().Step(1);
  EXPECT_FALSE(Shown("TestAdOverlay/Banner"));
}

TEST_F(AdOverlayTest, TheOverlayOutlivesSceneLoads) {
  Load();
  Overlay();
  world().Step(1);
  // The new scene is empty, so an overlay found after the load cannot have come from it.
  ASSERT_TRUE(world().LoadSceneJson(R"({"objects": []})", "Next"));
  world().Step(1);
  EXPECT_NE(world().Find("TestAdOverlay"), nullptr);
}

}  // namespace
