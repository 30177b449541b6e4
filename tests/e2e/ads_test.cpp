// The ads as a player meets them: dev/Ads in the sim with its scripted services and input,
// read from the trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "e2e/sim_run.h"
#include "e2e/trace_steps.h"

namespace {

using nlohmann::json;

using e2e::ContentFile;
using Step = e2e::TraceStep;

// Plays one scripted run of the ads scene and checks its trace from several sides: start-up,
// rewarded ads, the ad break, the restart and the app-open ad. The small builders at the top turn
// a network, request, analytics name or screen text into a Step, a label for failure messages with
// a test on one event. The fixture runs the sim once for the whole suite, and the tests only read
// its events, so their order doesn't matter. ExpectInOrder checks a sequence through Find, while
// exact times, frames and absences are checked on the events that Find returns.
Step Ad(const std::string& network, const std::string& op, const std::string& unit = "", const std::string& outcome = "") {
  return {network + " " + op + " " + unit + " " + outcome, [=](const json& e) {
            // An empty unit or outcome is not compared, so Ad("remote_config", "fetch") matches
            // whatever unit the event has. The defaults passed to value() let events without these
            // keys simply fail to match.
            return e["event"] == "ad" && e.value("network", "") == network && e.value("op", "") == op &&
                   (unit.empty() || e.value("unit", "") == unit) &&
                   (outcome.empty() || e.value("outcome", "") == outcome);
          }};
}
Step Request(const std::string& kind, const std::string& network, const std::string& location) {
  return {"request " + kind + " at " + location, [=](const json& e) {
            // Requests are recognised by their "request" key rather than by "op", so the game
            // asking for an ad and the network showing it are separate steps.
            return e["event"] == "ad" && e.value("request", "") == kind && e.value("network", "") == network &&
                   e.value("location", "") == location;
          }};
}
Step Event(const std::string& name, const std::string& location = "") {
  return {"analytics " + name + " " + location, [=](const json& e) {
            return e["event"] == "analytics" && e.value("name", "") == name &&
                   (location.empty() || e["params"].value("location", "") == location);
          }};
}
Step Ui(const std::string& key, const std::string& value) {
  // The key chooses what is compared: "text" for words shown on screen, "object" for the path of a
  // UI object.
  return {"ui " + value, [=](const json& e) { return e["event"] == "ui" && e.value(key, "") == value; }};
}

class AdsSimTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The 200 seconds must cover the ad break at about 90 s and the last return at about 120 s.
    // The three --background entries provide the returns that the app-open test looks up one after
    // the other.
    run = new e2e::SimRun(e2e::RunSim("--scene dev/Ads --seconds 200 --trace --services " +
                                      ContentFile("services/dev-Ads.json") + " --input " + ContentFile("scenes/dev/Ads.input.jsonl") +
                                      " --background 22:3 --background 62:5 --background 120:10"));
  }
  static void TearDownTestSuite() { delete run; }

  // Index of the first event at or after `from` that matches, or -1.
  static long Find(const Step& step, long from = 0) {
    for (size_t i = static_cast<size_t>(from); i < run->events.size(); ++i)
      if (step.matches(run->events[i])) return static_cast<long>(i);
    return -1;
  }
  // Other events may lie between the steps. The function must return void because ASSERT_GE leaves
  // it with a bare return, which ends this check but not the calling test.
  static void ExpectInOrder(const std::vector<Step>& steps) {
    long at = 0;
    for (const Step& s : steps) {
      long found = Find(s, at);
      ASSERT_GE(found, 0) << "missing after event " << at << ": " << s.what;
      // Going one past the match keeps a single event from satisfying two steps: after a match at
      // 40 the next search starts at 41.
      at = found + 1;
    }
  }
  static inline e2e::SimRun* run = nullptr;
};

TEST_F(AdsSimTest, RunsToTheEnd) {
  EXPECT_EQ(run->status, 0) << run->errors;
  EXPECT_GT(run->events.size(), 50u);
}

TEST_F(AdsSimTest, StartUpRemoteValuesAndLoads) {
  ExpectInOrder({
      Ad("remote_services", "dependencies", "", "Available"),
      Ad("remote_config", "set_defaults"),
      Ad("remote_config", "fetch"),
      Ad("remote_config", "fetched"),
      Ad("remote_config", "activated"),
      {"the applied values", [](const json& e) {
         // The event kind is compared first, so the keys that belong to state events are read only
         // on those.
         return e["event"] == "state" && e["field"] == "_ServerGameData" && e["value"]["isDirectAdsEnable"] == true;
       }},
      {"mediation initialised with the consent given", [](const json& e) {
         // Its place in the list matters as much as its content: mediation must start only after
         // the remote values are applied, and with consent false.
         return e["event"] == "ad" && e["network"] == "mediation" && e["op"] == "initialize" && e["consent"] == false;
       }},
      Ad("mediation", "initialized"),
      Ad("mediation", "load", "med-inter"),
      Ad("mediation", "load", "med-rewarded"),
      Ad("mediation", "load", "med-appopen"),
      Ad("direct", "load", "direct-rewinter-1"),
      Ad("direct", "load_failed", "direct-rewinter-1"),
      Ad("direct", "load", "direct-rewinter-2"),
      Ad("direct", "loaded", "direct-rewinter-2"),
  });
  long fetch = Find(Ad("remote_config", "fetch"));
  EXPECT_NEAR(run->events[fetch]["t"].get<double>(), 6.0, 0.05);
}

TEST_F(AdsSimTest, TheRewardedHintRunsTheFrameAfterItsRewardWithItsNotice) {
  ExpectInOrder({
      Request("rewarded_interstitial", "direct", "HintFrontDoor"),
      Ad("direct", "show", "direct-rewinter-2", "complete"),
      Event("level_ad_detail", "HintFrontDoor"),
      Ad("direct", "reward", "direct-rewinter-2"),
      Ui("text", "Congratulations One Hint Rewarded"),
  });
  long reward = Find(Ad("direct", "reward", "direct-rewinter-2"));
  long notice = Find(Ui("text", "Congratulations One Hint Rewarded"));
  // Order alone would also accept a notice in the reward's own frame or many frames later, so the
  // frame numbers are compared: a reward in frame 100 needs its notice in frame 101.
  EXPECT_EQ(run->events[notice]["frame"].get<int>(), run->events[reward]["frame"].get<int>() + 1);
}

TEST_F(AdsSimTest, TheSkipAdIsClosedEarlyAndGrantsNothing) {
  long request = Find(Request("rewarded_interstitial", "direct", "SkipPunishment"));
  // The absence checks below would prove nothing if the skip had never been asked for, so the test
  // stops here in that case.
  ASSERT_GE(request, 0);
  ExpectInOrder({Request("rewarded_interstitial", "direct", "SkipPunishment"),
                 Ad("direct", "show", "direct-rewinter-1", "early_close"),
                 Ad("direct", "hidden", "direct-rewinter-1", "early_close")});
  // This and the two searches after it cover the whole run, so the notice, the scene change and
  // the reward may not turn up late either.
  EXPECT_EQ(Find(Ui("text", "Congratulations punishment skipped")), -1);
  EXPECT_EQ(Find({"GamePlay loaded", [](const json& e) { return e["event"] == "scene" && e["name"] == "GamePlay"; }}),
            -1);
  EXPECT_EQ(Find(Ad("direct", "reward", "direct-rewinter-1")), -1);
}

TEST_F(AdsSimTest, TheAdBreakCountsDownThenTheCoffeeAdWithItsRevenueEvents) {
  ExpectInOrder({
      Ui("object", "HintCanvas/AdBreak"),
      Ui("text", "Ad Break In: 3"),
      Ui("text", "Ad Break In: 2"),
      Ui("text", "Ad Break In: 1"),
      Request("interstitial", "mediation", "CoffeeAd"),
      Ad("mediation", "show", "med-inter", "complete"),
      Event("ad_impression"),
      Ad("attribution", "ad_revenue"),
      Event("level_ad_detail", "CoffeeAd"),
      Event("InterstialAd", "CoffeeAd"),
  });
  double three = run->events[Find(Ui("text", "Ad Break In: 3"))]["t"];
  double coffee = run->events[Find(Request("interstitial", "mediation", "CoffeeAd"))]["t"];
  // The countdown shows 3, 2 and 1 for a second each, so the request comes three seconds after the
  // first text.
  EXPECT_NEAR(coffee - three, 3.0, 0.05);
  EXPECT_NEAR(three, 90.0, 0.1) << "the gate opens at 30 s, the break comes 60 s later";
}

TEST_F(AdsSimTest, RestartShowsTheGameFailedInterstitialOverTheReload) {
  // The scene step is searched for only after the show, so the scene's first load can't pass for
  // the reload. The analytics event must follow the reload, which shows that the ad's report
  // outlives the scene that asked for it.
  ExpectInOrder({Request("interstitial", "mediation", "GameFailed"), Ad("mediation", "show", "med-inter"),
                 {"the reload", [](const json& e) { return e["event"] == "scene" && e["name"] == "dev/Ads"; }},
                 Event("level_ad_detail", "GameFailed")});
  // The search starts at event 2 so that a load of the same scene in the first two events is not
  // taken for the restart.
  long reload = Find({"reload", [](const json& e) { return e["event"] == "scene" && e["name"] == "dev/Ads"; }}, 2);
  EXPECT_EQ(Find(Ad("remote_config", "fetch"), reload), -1) << "the remote values are fetched once per run";
}

TEST_F(AdsSimTest, AppOpenOnlyOnAReturnMoreThanThirtySecondsOnAndNotAfterARewardedAd) {
  auto isAppOpenShow = [](const json& e) {
    return e["event"] == "ad" && e.value("format", "") == "app_open" && e.value("op", "") == "show";
  };
  auto returns = [](const json& e) { return e["event"] == "app" && e["state"] == "foreground"; };
  // Each search starts just after the previous return, so the three indices belong to three
  // different returns.
  long first = Find({"return at 22 s", returns});
  long second = Find({"return at 62 s", returns}, first + 1);
  long third = Find({"return at 120 s", returns}, second + 1);
  ASSERT_GE(third, 0);
  // The first app-open show of the whole run must be the first one from the third return on, which
  // rules out any earlier one. Both searches would also agree on -1, so the assertion on shown
  // below is needed to prove that the ad appeared.
  EXPECT_EQ(Find({"app-open", isAppOpenShow}), Find({"app-open", isAppOpenShow}, third))
      << "none after the return at 22 s (too soon) nor at 62 s (back from the skip's rewarded ad)";
  long shown = Find({"app-open", isAppOpenShow}, third);
  ASSERT_GE(shown, 0);
  EXPECT_EQ(run->events[shown]["network"], "mediation");
  // The ad must be shown in the very frame of the return, before the player sees the game again.
  EXPECT_EQ(run->events[shown]["frame"], run->events[third]["frame"]);
  // The load has to come after the ad was hidden, so the load made at start-up doesn't count: a
  // used app-open ad is replaced by a new one.
  ExpectInOrder({{"the return at 120 s", returns}, {"app-open", isAppOpenShow},
                 Ad("mediation", "hidden", "med-appopen"), Ad("mediation", "load", "med-appopen"),
                 Ad("mediation", "loaded", "med-appopen")});
}

}  // namespace
