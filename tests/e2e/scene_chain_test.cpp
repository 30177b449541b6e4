// The chain of scenes as a player runs it: the opening cutscene from a tap, the loading screen,
// the house; each broom chore swept clean; the ending.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/sim_run.h"
#include "e2e/trace_steps.h"

namespace {

using namespace e2e;

// Inside this unnamed namespace the name is found before e2e::ContentFile, which only comes in
// through the using directive, so the calls below use this one. When SNEAKOUT_CONTENT_DIR is unset
// it falls back to "content" under the working directory, not to the build's SNEAKOUT_CONTENT.
std::string ContentFile(const std::string& relative) {
  const char* root = std::getenv("SNEAKOUT_CONTENT_DIR");
  return (std::filesystem::path(root ? root : "content") / relative).string();
}

TEST(SceneChainTest, ATapPlaysTheOpeningThenTheLoadingScreenFillsAndTheHouseOpens) {
  SimRun run = RunSim("--scene StartingCutScene --input " + ContentFile("scenes/StartingCutScene.input.jsonl") +
                      " --seconds 120 --seed 1 --trace");
  // Stop here on a failed run: everything below reads the trace, and the sim's own error text
  // explains more than a list of missing steps.
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string line = "UI/Subtitle";
  std::vector<double> t = InOrder(run.events, {
      Scene("StartingCutScene"),
      Panel("TapToPlay", false),  // the tap
      Music("GameplaySound"),
      TextShown(line, "Alex. Upstairs, now."),
      Sound("clips/IntroMom1"),
      TextShown(line, "But Mom, everyone is going to the fair tonight!"),
      Sound("clips/IntroBoy1"),
      Panel("SkipButton", true),
      Sound("clips/IntroDoorLock"),
      TextShown(line, "Tonight I'm getting out of here."),
      Sound("clips/IntroBoy4"),
      Scene("Loading"),
      TextShown("LoadingCanvas/Percentage", "100%"),
      Scene("GamePlay"),
  });
  // InOrder returns a shorter list when a step is missing, so the size must be checked before any
  // time is read by index.
  ASSERT_EQ(t.size(), 14u);
  // The indices are positions in the step list above: t[1] is the tap, t[7] the skip button, t[11]
  // to t[13] the loading screen, its 100% and the house. Adding or removing a step there shifts
  // them.
  const double tap = t[1], skip = t[7], loading = t[11], full = t[12], house = t[13];
  EXPECT_NEAR(skip - tap, 10.0, 0.02) << "the skip button ten seconds after the tap";
  EXPECT_NEAR(loading - tap, 37.5, 0.05) << "the timeline runs its whole length";
  EXPECT_NEAR(full - loading, 5.0, 0.05);
  // The range is 0 to 0.04 s, so at 60 frames a second a gap of one frame (0.017 s) passes and one
  // of three frames (0.05 s) fails.
  EXPECT_NEAR(house - full, 0.02, 0.02) << "the house takes over on the next frame";
  // A hint line from the first frame of the loading screen, and again every 2 s.
  int hints = 0;
  for (const auto& e : run.events)
    if (e["event"] == "text" && e["object"] == "LoadingCanvas/Hint") ++hints;
  EXPECT_GE(hints, 1);
  // The end's interstitial goes with the load request, carried out on the next frame.
  const TraceStep endAd = {"the FirstCutscene interstitial", [](const nlohmann::json& e) {
                             // Other ad events may carry no request or location, so both are read
                             // with an empty default. The "event" member can be indexed directly
                             // because RunSim keeps only objects that have one.
                             return e["event"] == "ad" && e.value("request", "") == "interstitial" &&
                                    e.value("location", "") == "FirstCutscene";
                           }};
  // This is a second search from the start of the trace, so it proves by itself that the ad
  // request is recorded before the Loading scene; adding it to the long list would shift the
  // indices used above.
  std::vector<double> ad = InOrder(run.events, {endAd, Scene("Loading")});
  ASSERT_EQ(ad.size(), 2u);
  EXPECT_NEAR(ad[1] - ad[0], 0.0, 0.02);
  // InOrder ignores extra matches, so these counts are what catches an ad or a scene load that
  // happens twice.
  EXPECT_EQ(Count(run.events, endAd), 1);
  EXPECT_EQ(Count(run.events, Scene("Loading")), 1);
  EXPECT_EQ(Count(run.events, Scene("GamePlay")), 1);
}

TEST(SceneChainTest, TheSkipCostsARewardedAdWhoseRewardLeavesForTheLoadingScreenWithoutAnInterstitial) {
  SimRun run = RunSim("--scene StartingCutScene --input " + ContentFile("scenes/StartingCutScene.skip.input.jsonl") +
                      " --seconds 30 --seed 1 --trace");
  ASSERT_EQ(run.status, 0) << run.errors;
  // The inner lambda copies kind and location, because the returned step is used after the strings
  // passed to this call are gone.
  auto request = [](const std::string& kind, const std::string& location) {
    return TraceStep{kind + " at " + location, [=](const nlohmann::json& e) {
                       return e["event"] == "ad" && e.value("request", "") == kind && e.value("location", "") == location;
                     }};
  };
  // Rewards are told by their "op" member, while the requests above are told by "request".
  const TraceStep reward = {"the reward", [](const nlohmann::json& e) { return e["event"] == "ad" && e.value("op", "") == "reward"; }};
  std::vector<double> t = InOrder(run.events, {Panel("SkipButton", true), request("rewarded", "SkipCutScene"), reward,
                                               Scene("Loading")});
  ASSERT_EQ(t.size(), 4u);
  // t[2] is the reward and t[3] the Loading scene; 0.05 s is three frames at 60 a second.
  EXPECT_LT(t[3] - t[2], 0.05) << "the reward's frame, then the load on the next";
  // The interstitial that ends the full opening must not be asked for on this path, since the
  // player has already watched a rewarded ad.
  EXPECT_EQ(Count(run.events, request("interstitial", "FirstCutscene")), 0);
  EXPECT_EQ(Count(run.events, Scene("Loading")), 1);
}

// The scene name does three jobs: it is the --scene option, the stem of the input file under
// scenes/, and the suffix of the test's name. The number of spots must equal the clean sounds
// heard in the whole run.
struct Chore {
  const char* scene;
  const char* firstPrompt;
  int spots;
};

class ChoreTest : public ::testing::TestWithParam<Chore> {};

TEST_P(ChoreTest, SweepingEverySpotEndsTheChoreWithTheFadeAndTheHouse) {
  const Chore& c = GetParam();
  SimRun run = RunSim(std::string("--scene ") + c.scene + " --input " +
                      ContentFile(std::string("scenes/") + c.scene + ".input.jsonl") + " --seconds 20 --trace");
  ASSERT_EQ(run.status, 0) << run.errors;
  // The steps are kept in a variable so that the size check below follows the list when it
  // changes.
  std::vector<TraceStep> steps = {Scene(c.scene), Sound("clips/MomPunishmentStart"),
                                  TextShown("UI/MomLine", c.firstPrompt)};
  std::vector<double> t = InOrder(run.events, steps);
  ASSERT_EQ(t.size(), steps.size());
  EXPECT_NEAR(t[2] - t[1], 5.0, 0.02) << "the first prompt after its pause";
  EXPECT_EQ(Count(run.events, Sound("clips/DirtClean")), c.spots) << "one clean sound per spot";
  // The ending is searched from the start of the trace again, so its four times have their own
  // indices: 0 the closing sound, 1 the fade, 2 the LoadNewScene call, 3 the house.
  std::vector<double> end = InOrder(run.events, {Sound("clips/MomPunishmentEnd"), Panel("Fade", true),
                                                 Invoked("LoadNewScene"), Scene("GamePlay")});
  ASSERT_EQ(end.size(), 4u);
  // Both delays are measured from the closing sound, not from each other: the fade shows at 1.5 s
  // and the scene load is called at 4.0 s, which is 2.5 s after the fade.
  EXPECT_NEAR(end[1] - end[0], 1.5, 0.02);
  EXPECT_NEAR(end[2] - end[0], 4.0, 0.02);
  EXPECT_EQ(Count(run.events, Scene("GamePlay")), 1);
  // Only ad events with a "request" member are forbidden; other ad events may appear in the trace.
  for (const auto& e : run.events)
    EXPECT_FALSE(e["event"] == "ad" && e.contains("request")) << "the first-ad gate is still shut: " << e.dump();
}

// The last argument names each case after its scene, so a failure reads SweepHall rather than an
// index. GoogleTest needs these names to be unique and made of letters, digits and underscores,
// which limits the scene names that can be added here.
INSTANTIATE_TEST_SUITE_P(
    Chores, ChoreTest,
    ::testing::Values(Chore{"SweepKitchen", "Start with the crumbs under the table. All of them.", 3},
                      Chore{"SweepHall", "The hall is filthy. Those are your muddy footprints.", 4},
                      Chore{"SweepYard", "Out in the yard you go. Sweep up those leaves.", 4}),
    [](const auto& info) { return std::string(info.param.scene); });

TEST(SceneChainTest, TheEndingErasesTheStoreThenShowsTheVictoryWithRestartAndQuit) {
  // No input file is given, so the ending has to play through without any player action.
  SimRun run = RunSim("--scene EndingCutScene --seconds 16 --trace");
  ASSERT_EQ(run.status, 0) << run.errors;
  const TraceStep wiped = {"the store erased", [](const nlohmann::json& e) { return e["event"] == "prefs" && e["op"] == "deleteAll"; }};
  std::vector<double> t = InOrder(run.events, {wiped, TextShown("UI/Subtitle", "I made it. I actually made it out!"),
                                               Sound("clips/EndingBoy1"), Sound("clips/EndingBoy2"),
                                               Panel("Restart", true), Panel("Quit", true), Panel("Victory", true)});
  ASSERT_EQ(t.size(), 7u);
  // t[4] is the Restart button. Its time is compared with the start of the run, not with an
  // earlier step, and the 16 s run leaves two seconds after it.
  EXPECT_NEAR(t[4], 14.0, 0.05) << "the buttons when the ending timeline stops";
}

}  // namespace
