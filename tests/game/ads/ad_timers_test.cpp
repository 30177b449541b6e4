// The first-ad gate and the timed ad break.
#include <gtest/gtest.h>

#include "ads/AdTimerScript.h"
#include "ads/TimerToShowAllAds.h"
#include "ads/ads_world.h"
#include "engine/ui.h"

namespace {

using adstest::AdsWorld;
using adstest::Tuning;

// The text begins with a comma because it continues a list of scene objects and is not JSON by
// itself. Panel starts inactive, so a break has to switch it on to show its countdown.
const char* kBreakObjects = R"(,
    {"name": "Panel", "active": false, "children": [{"name": "Line", "components": [{"type": "Text"}]}]},
    {"name": "AdTimer", "components": [{"type": "AdTimerScript", "adPanel": {"ref": "Panel"},
      "countdownText": {"ref": "Panel/Line"}}]})";

class AdTimersTest : public AdsWorld {
 protected:
  AdTimerScript* timer() { return world().Find("AdTimer")->GetComponent<AdTimerScript>(); }
  TimerToShowAllAds* gate() { return TimerToShowAllAds::Instance.get(); }
  // Every change of the countdown line, with its game time.
  std::vector<std::pair<double, std::string>> Lines() {
    // Events are matched by the name AdTimer, the object with the script, although the Text
    // component sits on Panel/Line. Checking for "text" first skips ui events that carry no text,
    // such as a panel switching on or off.
    std::vector<std::pair<double, std::string>> out;
    for (auto& e : world().trace().OfKind("ui"))
      if (e.contains("text") && e.value("object", "") == "AdTimer") out.push_back({e["t"], e["text"]});
    return out;
  }
  std::vector<double> CoffeeRequests() {
    std::vector<double> out;
    for (auto& e : Requests())
      if (e["location"] == "CoffeeAd") out.push_back(e["t"]);
    return out;
  }
};

TEST_F(AdTimersTest, TheGateAtZeroOpensInTheFirstFrame) {
  Tuning t;
  t.firstAdAfter = 0;
  // The test steps no frame of its own, so the frame that opens the gate has to run inside Load.
  Load(adstest::kFastServices, t);
  EXPECT_TRUE(gate()->isFirstAdAfterTimerComplete);
}

TEST_F(AdTimersTest, TheGateCopiesItsLengthBeforeItsFirstFrameAndKeepsItsStateOverAReload) {
  Tuning t;
  t.firstAdAfter = 10;
  Load(adstest::kFastServices, t);
  CorvaneDataManager::Instance->_ServerGameData.firstAdAfter = 100;  // remote values arrive later
  // 9.9 s stays just under the copied 10 s and the next 0.2 s passes it. With the later value of
  // 100 the gate would still be closed at that point, so the two lengths can't be confused.
  world().StepSeconds(9.9f);
  EXPECT_FALSE(gate()->isFirstAdAfterTimerComplete);
  world().StepSeconds(0.2f);
  EXPECT_TRUE(gate()->isFirstAdAfterTimerComplete) << "the length copied before its first frame";
  TimerToShowAllAds* first = gate();
  ASSERT_TRUE(world().LoadSceneJson(adstest::SceneJson(t), "Again"));
  world().Step(1);
  EXPECT_EQ(gate(), first);
  EXPECT_TRUE(gate()->isFirstAdAfterTimerComplete);
  // The reset has to clear both the flag and the count. Clearing the flag alone would let the old
  // time open the gate again at once.
  gate()->ResetTimer();
  EXPECT_FALSE(gate()->isFirstAdAfterTimerComplete);
  EXPECT_EQ(gate()->currentTime, 0.0f);
}

TEST_F(AdTimersTest, ABreakEverySixtySecondsWithItsLinesAndTheRequestThreeSecondsLater) {
  Tuning t;
  t.timeToShowAd = 60;
  Load(adstest::kFastServices, t, kBreakObjects);
  StartNetworks();
  // Times are measured from the traced opening of the gate, so the seconds spent in Load and
  // StartNetworks don't shift the expected 60.
  double opened = 0;
  for (auto& e : world().trace().OfKind("state"))
    if (e["field"] == "isFirstAdAfterTimerComplete") opened = e["t"];
  world().StepSeconds(58);  // 59 s since the gate opened
  EXPECT_TRUE(Lines().empty());
  // This reaches about 63.5 s after the opening: the lines come at 60, 61 and 62 and the request
  // at 63.
  world().StepSeconds(4.5f);
  auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].second, "Ad Break In: 3");
  EXPECT_EQ(lines[1].second, "Ad Break In: 2");
  EXPECT_EQ(lines[2].second, "Ad Break In: 1");
  EXPECT_NEAR(lines[0].first - opened, 60.0, 0.05);
  EXPECT_NEAR(lines[1].first - lines[0].first, 1.0, 0.05);
  EXPECT_NEAR(lines[2].first - lines[1].first, 1.0, 0.05);
  ASSERT_EQ(CoffeeRequests().size(), 1u);
  EXPECT_NEAR(CoffeeRequests()[0] - lines[0].first, 3.0, 0.05);
  EXPECT_EQ(Location(), "CoffeeAd");
  EXPECT_FALSE(Visible("Panel"));
  EXPECT_TRUE(timer()->isTimerRunning);
  world().StepSeconds(64);
  ASSERT_EQ(CoffeeRequests().size(), 2u) << "and again";
  // The period is 63 s and not 60, because the new interval starts counting after the 3 s
  // countdown.
  EXPECT_NEAR(CoffeeRequests()[1] - CoffeeRequests()[0], 63.0, 0.05);
}

TEST_F(AdTimersTest, ABreakThatFindsNoAdCountsANewIntervalInsteadOfStopping) {
  Tuning t;
  t.timeToShowAd = 10;
  t.directAds = false;
  // The mediation interstitial doesn't fill and the direct network is switched off, so no network
  // can serve the break at 10 s.
  Load(R"({"mediation": {"initDelay": 0.1, "units": {"med-inter": {"fill": false, "loadDelay": 0.1}}}})", t,
       kBreakObjects);
  StartNetworks();
  world().StepSeconds(9.5f);  // 10.5 s since the gate opened
  EXPECT_TRUE(Lines().empty()) << "no panel without an ad";
  EXPECT_TRUE(timer()->isTimerRunning);
  EXPECT_NEAR(timer()->currentTime, 0.5f, 0.05f) << "counting again from the end of the interval";
  // An interstitial is ready again (the next load fills): the next break comes.
  engine::ServicesConfig fill;
  fill.mediation.defaults.loadDelay = 0.1;
  engine::Services::Configure(fill);
  engine::Services::Mediation().LoadInterstitial("med-inter");
  // The count stands near 0.5, so the interval ends about 9.5 s from here. The lines follow at
  // 9.5, 10.5 and 11.5 s and the request at 12.5, inside the 13 s.
  world().StepSeconds(13);
  EXPECT_EQ(Lines().size(), 3u);
  EXPECT_EQ(CoffeeRequests().size(), 1u);
}

TEST_F(AdTimersTest, TheSwitchPausesCountingWithoutAReset) {
  Tuning t;
  t.timeToShowAd = 20;
  Load(adstest::kFastServices, t, kBreakObjects);
  world().StepSeconds(10);
  float counted = timer()->currentTime;
  CorvaneDataManager::Instance->_ServerGameData.ShowTimerAd = false;
  world().StepSeconds(30);
  // Exact equality is meant: not one frame may add to the count while the switch is off.
  EXPECT_EQ(timer()->currentTime, counted);
  CorvaneDataManager::Instance->_ServerGameData.ShowTimerAd = true;
  world().StepSeconds(1);
  EXPECT_NEAR(timer()->currentTime, counted + 1.0f, 0.05f);
}

TEST_F(AdTimersTest, NoBreaksWhileTheGateIsClosedAndTheCountdownFreezesWithTime) {
  Tuning t;
  t.firstAdAfter = 30;
  t.timeToShowAd = 5;
  Load(adstest::kFastServices, t, kBreakObjects);
  StartNetworks();
  world().StepSeconds(28);  // 29 s in
  EXPECT_EQ(timer()->currentTime, 0.0f);
  // At about 35.2 s the gate has been open for 5.2 s, which is past the interval of 5 but before
  // the second line at 36.
  world().StepSeconds(6.2f);
  ASSERT_EQ(Lines().size(), 1u);
  engine::Time::timeScale = 0;
  world().StepSeconds(5);
  EXPECT_EQ(Lines().size(), 1u) << "the countdown waits in game time";
  engine::Time::timeScale = 1;
  // Game time goes on from 35.2 to 37.7 s, enough for the lines at 36 and 37 but short of the
  // request at 38.
  world().StepSeconds(2.5f);
  EXPECT_EQ(Lines().size(), 3u);
}

}  // namespace
