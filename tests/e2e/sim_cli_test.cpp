// The sim's command line as a user meets it: bad values refused with the option named first,
// the defaults in --help, the closing summary, and --fresh leaving saved progress alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/sim_run.h"

namespace {

using e2e::ContentFile;
using e2e::RunSim;

TEST(SimCliTest, BadValuesAreRefusedWithTheOptionNamedFirst) {
  struct Case {
    const char* args;
    const char* option;
  };
  for (const Case& c : {Case{"--seconds -1", "--seconds"}, Case{"--frames -5", "--frames"}, Case{"--dt 0", "--dt"},
                        Case{"--dt -0.5", "--dt"}, Case{"--frames many", "--frames"}, Case{"--bogus", "--bogus"},
                        Case{"--scene dev/NoSuchScene", "--scene"}}) {
    SCOPED_TRACE(c.args);
    auto r = RunSim(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.errors.rfind(std::string(c.option) + ": ", 0), 0u) << r.errors;
    EXPECT_LT(r.errors.find('\n'), 300u) << "one readable line: " << r.errors;
    EXPECT_TRUE(r.events.empty()) << "nothing was run";
  }
  // An unknown scene lists the scenes there are.
  auto r = RunSim("--scene dev/NoSuchScene");
  EXPECT_NE(r.errors.find("dev/MotherCycle"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("dev/MotherCycleAway"), std::string::npos) << r.errors;
}

TEST(SimCliTest, HelpStatesTheDefaultsAndNoBuildPath) {
  auto r = RunSim("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.other.find("Usage: sneakout-sim"), std::string::npos) << r.other;
  EXPECT_NE(r.other.find("default: 1/60"), std::string::npos) << r.other;
  EXPECT_NE(r.other.find("default: 600"), std::string::npos) << r.other;
  EXPECT_NE(r.other.find("--fresh"), std::string::npos) << r.other;
  EXPECT_EQ(r.other.find(SNEAKOUT_SIM), std::string::npos) << r.other;
}

TEST(SimCliTest, ARunEndsWithAOneLineSummaryUnlessQuiet) {
  auto plain = RunSim("--scene dev/Hello --frames 3");
  EXPECT_EQ(plain.status, 0) << plain.errors;
  EXPECT_EQ(plain.other, "sneakout-sim: dev/Hello, 0.05 s of game time in 3 frames, last scene dev/Hello\n");
  auto quiet = RunSim("--scene dev/Hello --frames 3 --quiet");
  EXPECT_EQ(quiet.other, "");
  // With the trace on, standard output stays JSON lines and the summary goes to standard error.
  auto traced = RunSim("--scene dev/Hello --frames 3 --trace");
  EXPECT_EQ(traced.other, "");
  EXPECT_FALSE(traced.events.empty());
  EXPECT_NE(traced.errors.find("sneakout-sim: dev/Hello"), std::string::npos) << traced.errors;
}

TEST(SimCliTest, FreshStartsFromAnEmptyStoreAndLeavesTheSavedOneAsItWas) {
  const auto dir = testsupport::MakeTempDir("sneakout-sim-fresh-");
  const std::string run = "--scene dev/PlayerSandbox --input " + ContentFile("scenes/dev/PlayerSandbox.input.jsonl") +
                          " --frames 120 --trace --data-dir " + dir.string();
  auto tutorialStored = [](const e2e::SimRun& r) {
    for (const auto& e : r.events)
      if (e.value("event", "") == "prefs" && e.value("key", "") == "isTutorial") return true;
    return false;
  };
  auto first = RunSim(run);
  ASSERT_EQ(first.status, 0) << first.errors;
  ASSERT_TRUE(tutorialStored(first));
  auto read = [&] {
    std::string all;
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir)) {
      if (!f.is_regular_file() || f.path().filename().string().find("analytics") != std::string::npos) continue;
      std::ifstream in(f.path());
      all += f.path().string() + ":" + std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  };
  // Progress kept: the second plain run finds the tutorial done.
  EXPECT_FALSE(tutorialStored(RunSim(run)));
  const std::string saved = read();
  ASSERT_FALSE(saved.empty());
  // Fresh: the tutorial runs again, and the saved store is untouched.
  auto fresh = RunSim(run + " --fresh");
  EXPECT_EQ(fresh.status, 0) << fresh.errors;
  EXPECT_TRUE(tutorialStored(fresh));
  EXPECT_EQ(read(), saved);
  std::filesystem::remove_all(dir);
}

}  // namespace
