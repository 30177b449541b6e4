// The ads facade: the fixed request orders against each format's readiness, the no-internet
// panel, the app-open rule on resume, banners and the reward notice.
#include <gtest/gtest.h>

#include "ads/ads_world.h"
#include "engine/ui.h"

namespace {

using adstest::AdsWorld;
using adstest::Tuning;

// Fast services in which the listed units never fill.
std::string Without(const std::vector<std::string>& units) {
  std::string mediation, direct;
  for (const std::string& u : units) {
    // One JSON entry for each unit, for example "med-inter": {"fill": false, "loadDelay": 0.1}.
    // Units that aren't listed keep the defaults.
    std::string entry = "\"" + u + "\": {\"fill\": false, \"loadDelay\": 0.1}";
    // rfind with position 0 matches at the start of the name and nowhere else. Names with "med-"
    // go to the mediation list and all others to the direct one; the reference lets the next line
    // append to either.
    std::string& list = u.rfind("med-", 0) == 0 ? mediation : direct;
    list += (list.empty() ? "" : ", ") + entry;
  }
  return R"({"mediation": {"initDelay": 0.1, "default": {"loadDelay": 0.1, "displayTime": 1}, "units": {)" + mediation +
         R"(}}, "direct": {"default": {"loadDelay": 0.1, "displayTime": 1}, "units": {)" + direct + "}}}";
}

class AdsHandlerTest : public AdsWorld {
 protected:
  // The unit of the one full-screen show so far, or "" when none.
  std::string Shown() {
    auto shows = AdOps("show");
    // A show of an ad that wasn't ready is also traced, with the outcome not_ready, and must not
    // count as shown. An event without an outcome counts.
    for (auto& s : shows)
      if (!s.contains("outcome") || s["outcome"] != "not_ready") return s["unit"];
    return "";
  }
};

TEST_F(AdsHandlerTest, InterstitialRequestsFallBackByTheInterstitialsOwnReadiness) {
  struct Case {
    const char* name;
    std::vector<std::string> unfilled;
    bool directAds;
    const char* network;  // where the request went, "" for nowhere
    const char* shown;    // the unit shown, "" for none
  };
  const Case cases[] = {
      {"mediation interstitial ready", {}, true, "mediation", "med-inter"},
      {"only the mediation rewarded ready: on to the direct interstitial", {"med-inter"}, true, "direct",
       "direct-inter-1"},
      {"mediation interstitial not ready, direct off", {"med-inter"}, false, "", ""},
      {"nothing ready, direct on: the direct network loads", {"med-inter", "direct-inter-1", "direct-inter-2"}, true,
       "direct", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tuning t;
    t.directAds = c.directAds;
    Load(Without(c.unfilled), t);
    StartNetworks();
    // The direct ads are loaded even in the case with the direct network off. There direct-inter-1
    // is ready and still must not be asked, so the empty result comes from the switch and not from
    // a lack of ads.
    direct->PreloadAll();  // as when the switch is on at the SDK's start
    world().StepSeconds(0.5f);
    // Drops the loads made by the preparation, so that a load found further down was started by
    // the request itself.
    world().trace().Clear();
    bool asked = AdsHandler::RequestInterstitial("GameFailed");
    // The result says whether a network was asked, not whether an ad appeared: with nothing ready
    // and direct on, it is true although no unit is shown.
    EXPECT_EQ(asked, std::string(c.network) != "");
    auto requests = Requests();
    if (*c.network) {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0]["network"], c.network);
      EXPECT_EQ(Location(), "GameFailed");
    } else {
      EXPECT_TRUE(requests.empty());
      EXPECT_EQ(Location(), "") << "no request, no location";
    }
    EXPECT_EQ(Shown(), c.shown);
    if (*c.network && !*c.shown) {
      EXPECT_FALSE(AdOps("load", "interstitial").empty()) << "a show without an ad loads one";
    }
  }
}

TEST_F(AdsHandlerTest, RewardedRequestsFollowTheirOrderAndShowTheNoInternetPanel) {
  struct Case {
    const char* name;
    std::vector<std::string> unfilled;
    bool directAds;
    const char* network;
    const char* format;
    const char* shown;
    bool noInternet;  // the panel after the request
  };
  const std::vector<std::string> noRewardedInter = {"direct-rewinter-1", "direct-rewinter-2"};
  // Adds both rewarded interstitial ids to a case's list, which takes the first choice out of
  // play. For example, with({"med-rewarded"}) names three units and leaves the direct rewarded
  // video as the last way.
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.end(), noRewardedInter.begin(), noRewardedInter.end());
    return more;
  };
  // In the third case the panel is up although an ad shows. The failed check of the mediation
  // rewarded ad opens it, and the direct rewarded video is then asked without a check that could
  // close it.
  const Case cases[] = {
      {"direct rewarded interstitial ready", {}, true, "direct", "rewarded_interstitial", "direct-rewinter-1", false},
      {"then the mediation rewarded", with({}), true, "mediation", "rewarded", "med-rewarded", false},
      {"then the direct rewarded video, its own readiness untested", with({"med-rewarded"}), true, "direct",
       "rewarded", "direct-rewarded-1", true},
      {"the direct rewarded video is not loaded either: nothing shows", with({"med-rewarded", "direct-rewarded-1",
                                                                               "direct-rewarded-2"}),
       true, "direct", "rewarded", "", true},
      {"nothing ready and direct off", with({"med-rewarded"}), false, "", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Tuning t;
    t.directAds = c.directAds;
    Load(Without(c.unfilled), t);
    StartNetworks();
    direct->PreloadAll();
    world().StepSeconds(0.5f);
    world().trace().Clear();
    int rewards = 0;
    bool asked = AdsHandler::RequestRewarded("SkipPunishment", [&rewards] { ++rewards; });
    EXPECT_EQ(asked, std::string(c.network) != "");
    auto requests = Requests();
    if (*c.network) {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0]["network"], c.network);
      EXPECT_EQ(requests[0]["request"], c.format);
      EXPECT_EQ(Location(), "SkipPunishment");
      // The flag follows the request and not the show: it is also set in the case where the direct
      // rewarded video has nothing loaded.
      EXPECT_TRUE(StaticVariableClass::isComingFromRewardedVideo);
    } else {
      EXPECT_TRUE(requests.empty());
      EXPECT_FALSE(StaticVariableClass::isComingFromRewardedVideo);
    }
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(Visible("AdsPackage/AdsCanvas/NoInternet"), c.noInternet);
    // The ads display for 1 s, so 1.5 s lets them close and the reward reach the main thread.
    world().StepSeconds(1.5f);
    EXPECT_EQ(rewards, *c.shown ? 1 : 0) << "a reward only for an ad watched to the end";
  }
}

TEST_F(AdsHandlerTest, AReadyRewardedAdHidesTheNoInternetPanel) {
  Load(Without({"direct-rewinter-1", "direct-rewinter-2", "med-rewarded"}));
  StartNetworks();
  EXPECT_FALSE(ads->IsRewardedVideoAvailableMediation());
  // Asking is enough to open the panel: the availability check changes what the player sees, and
  // no request has been made yet.
  EXPECT_TRUE(Visible("AdsPackage/AdsCanvas/NoInternet"));
  direct->PreloadAll();
  world().StepSeconds(0.5f);
  EXPECT_FALSE(ads->IsRewardedInterAvailableDirect());
  Load();
  StartNetworks();
  // The panel is opened by hand so that the check below has something to hide. In a fresh world it
  // could pass without doing anything.
  ads->NoInternet->SetActive(true);
  EXPECT_TRUE(ads->IsRewardedVideoAvailableMediation());
  EXPECT_FALSE(Visible("AdsPackage/AdsCanvas/NoInternet"));
}

TEST_F(AdsHandlerTest, TheRewardRunsOnTheFrameAfterTheReportAndShowsItsNotice) {
  Load();
  StartNetworks();
  direct->PreloadAll();
  world().StepSeconds(0.5f);
  int ranInFrame = -1;
  ASSERT_TRUE(AdsHandler::RequestRewarded("Hint", [&] {
    // Records the frame in which the reward runs; -1 stands for not yet. The notice is shown from
    // inside the reward, the way a game callback would do it.
    ranInFrame = engine::Time::frameCount;
    AdsHandler::Instance->ShowRewardedCallBack("Congratulations One Hint Rewarded");
  }));
  // Stops in the very frame that reports the reward, which lets the next lines tell that frame
  // from the one after it. The limit of 200 keeps a missing reward from looping forever.
  ASSERT_TRUE(world().StepUntil([&] { return !AdOps("reward").empty(); }, 200));
  int reportedInFrame = AdOps("reward")[0]["frame"];
  EXPECT_EQ(ranInFrame, -1) << "never in the frame of the report";
  world().Step(1);
  EXPECT_EQ(ranInFrame, reportedInFrame + 1);
  EXPECT_TRUE(Visible("AdsPackage/AdsCanvas/RewardedNotice"));
  EXPECT_EQ(ads->msg->text(), "Congratulations One Hint Rewarded");
  ads->HideRewardedCallBack();
  EXPECT_FALSE(Visible("AdsPackage/AdsCanvas/RewardedNotice"));
}

TEST_F(AdsHandlerTest, AppOpenOnResumeWaitsThirtySecondsFromTheStart) {
  Load();
  StartNetworks();
  // Moves the wall clock by hand, pauses and resumes, and tells whether that resume showed an
  // app-open ad. No frame is stepped, so the decision has to fall inside the resume itself.
  auto resumeAfter = [&](int seconds) {
    clock += std::chrono::seconds(seconds);
    world().trace().Clear();
    engine::Runtime::Get().SetPaused(true);
    engine::Runtime::Get().SetPaused(false);
    return !AdOps("show", "app_open").empty();
  };
  AdsHandler::Clock::time_point start = clock;
  EXPECT_FALSE(resumeAfter(20)) << "20 s after the start";
  // If the refused resume moved the reference time, the next one would count 11 s instead of 31
  // and be refused too.
  EXPECT_EQ(AdsHandler::Time1ForAds, start) << "a test that fails leaves the reference time";
  EXPECT_TRUE(resumeAfter(11)) << "31 s after the start, the mediation app-open ad is ready";
  world().StepSeconds(1.5f);  // it closes and the next one loads
  // The show at 31 s became the new reference. Now 30 s is still refused and one more second makes
  // 31, which passes; the 1.5 s of game time before this don't count, as the rule reads the clock.
  EXPECT_FALSE(resumeAfter(30)) << "exactly 30 s later is not more than 30 s";
  EXPECT_TRUE(resumeAfter(1));
}

TEST_F(AdsHandlerTest, NoAppOpenRightAfterARewardedAdOrTheGamesOwnDirectAd) {
  // The mediation interstitial never fills, so the interstitial request below falls to the direct
  // network, whose shows set AdShown.
  Load(Without({"med-inter"}));
  StartNetworks();
  direct->PreloadAll();
  world().StepSeconds(0.5f);
  auto resumeAfter = [&](int seconds) {
    clock += std::chrono::seconds(seconds);
    world().trace().Clear();
    engine::Runtime::Get().SetPaused(true);
    engine::Runtime::Get().SetPaused(false);
    return !AdOps("show", "app_open").empty();
  };
  AdsHandler::RequestRewarded("Hint", nullptr);
  // 40 s is beyond the 30 s limit, so nothing but the rewarded flag can hold this ad back.
  EXPECT_FALSE(resumeAfter(40)) << "coming back from a rewarded ad";
  EXPECT_FALSE(StaticVariableClass::isComingFromRewardedVideo) << "cleared for the next resume";
  EXPECT_TRUE(resumeAfter(40));
  world().StepSeconds(1.5f);

  ASSERT_TRUE(AdsHandler::RequestInterstitial("GameFailed"));
  ASSERT_EQ(Requests()[0]["network"], "direct");
  EXPECT_TRUE(ads->AdShown);
  EXPECT_FALSE(resumeAfter(40)) << "the resume ends the game's own direct interstitial";
  EXPECT_FALSE(ads->AdShown);
  // One second is enough because the swallowed resume left the reference time alone: 40 + 1 = 41 s
  // have passed since the last app-open ad.
  EXPECT_TRUE(resumeAfter(1)) << "the next resume is judged by the 30 s rule";
}

TEST_F(AdsHandlerTest, DirectAppOpenMarksAnAdShownOnlyWhenOneWasShown) {
  Tuning t;
  Load(Without({"med-appopen", "direct-appopen-1"}), t);
  StartNetworks();
  direct->PreloadAll();
  world().StepSeconds(0.5f);
  ads->ShowAppOpenDirect();
  EXPECT_FALSE(ads->AdShown) << "nothing was loaded, so the next resume must not be swallowed";
  Load();
  StartNetworks();
  direct->PreloadAll();
  world().StepSeconds(0.5f);
  // The same call with an ad loaded. The flag set here makes the next resume skip its app-open ad,
  // so setting it without a show would cost one for nothing.
  ads->ShowAppOpenDirect();
  EXPECT_TRUE(ads->AdShown);
}

TEST_F(AdsHandlerTest, MediationBannerOnceWithItsBlackBarAndHiddenWithIt) {
  Tuning t;
  t.blackBar = true;
  Load(adstest::kFastServices, t);
  StartNetworks();
  ads->ShowSmartBannerMediation();
  // The repeat comes before the first banner has loaded, so creation alone must be enough to block
  // a second one.
  ads->ShowSmartBannerMediation();
  EXPECT_EQ(AdOps("create", "banner").size(), 1u) << "the second call creates no second banner";
  EXPECT_TRUE(Visible("AdsPackage/AdsCanvas/BannerBlackBg"));
  world().StepSeconds(0.5f);
  ASSERT_EQ(engine::Services::AdsOnScreen().size(), 1u);
  EXPECT_EQ(engine::Services::AdsOnScreen()[0].position, engine::AdPosition::TopCenter);
  ads->HideBanner();
  EXPECT_FALSE(Visible("AdsPackage/AdsCanvas/BannerBlackBg"));
  EXPECT_TRUE(engine::Services::AdsOnScreen().empty());
}

TEST_F(AdsHandlerTest, CutsceneBannerGoesDirectOnlyWhenTheDirectBannerExists) {
  Load();
  StartNetworks();
  AdsHandler::ShowCutsceneBanner();
  EXPECT_EQ(AdOps("create", "banner")[0]["network"], "mediation") << "no direct banner view yet";
  // The mediation banner is taken down first, so that the direct one is the only banner up when
  // the choice is made again.
  ads->HideBanner();
  ads->ShowSmartBannerDirect();
  // Gives the direct banner time to load.
  world().StepSeconds(0.5f);
  ASSERT_TRUE(ads->IsBannerAvailableDirect());
  world().trace().Clear();
  AdsHandler::ShowCutsceneBanner();
  auto creates = AdOps("create", "banner");
  // The list covers both networks, so its being empty also shows that the call didn't fall back to
  // a new mediation banner.
  EXPECT_TRUE(creates.empty()) << "the direct banner is up: a second show is ignored";
}

TEST_F(AdsHandlerTest, WithoutTheNetworksStartedNothingIsAvailableAndNothingBreaks) {
  Tuning t;
  t.directAds = false;
  Load(adstest::kFastServices, t);
  EXPECT_FALSE(ads->IsInterstitialAvailableMediation());
  EXPECT_FALSE(ads->IsAppOpenAvailableMediation());
  EXPECT_FALSE(AdsHandler::RequestInterstitial("Restart"));
  EXPECT_FALSE(AdsHandler::RequestRewarded("SkipCutScene", [] { FAIL() << "no reward without an ad"; }));
  // These calls skip the availability checks, so the facade itself has to cope with networks that
  // were not started. HideBanner likewise runs with no banner to hide.
  ads->ShowInterstitialMediation();
  ads->ShowBannerMediation(engine::AdPosition::TopCenter);
  ads->HideBanner();
  world().StepSeconds(2);
  EXPECT_TRUE(AdOps("show").empty());
}

TEST_F(AdsHandlerTest, ALaterPackageRemovesItselfAndTheFirstKeepsItsState) {
  Load();
  StartNetworks();
  // Loads the same scene a second time, which brings a second ads package into a world where the
  // first is still alive.
  ASSERT_TRUE(world().LoadSceneJson(adstest::SceneJson({}), "Again")) << world().error();
  world().Step(2);
  EXPECT_EQ(AdsHandler::Instance.get(), ads);
  EXPECT_EQ(MediationAdsWrapper::Instance.get(), mediation);
  // The instance that stays must be the initialized one. If the newcomer replaced it, the networks
  // would count as not started.
  EXPECT_TRUE(mediation->InitSucceded);
  int packages = 0;
  // Adds 1 for each object with that name. Counting objects shows that the whole second package is
  // gone and not just its components.
  for (engine::SceneObject* o : engine::AllSceneObjects()) packages += o->name() == "AdsPackage";
  EXPECT_EQ(packages, 1);
}

}  // namespace
