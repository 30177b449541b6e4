// The sim as a user runs it: all content passes the checks, and a broken scene gives one
// clear line and exit status 2.
#include <gtest/gtest.h>

#include "e2e/sim_run.h"
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using e2e::RunSim;

TEST(SimTest, AllShippedContentPassesTheChecks) {
  auto r = RunSim("--check");
  EXPECT_EQ(r.status, 0) << r.other << r.errors;
  // The report is checked as well as the exit status, so a run that exits with 0 without reporting
  // its result does not pass.
  EXPECT_NE(r.other.find("0 with errors"), std::string::npos) << r.other << r.errors;
}

TEST(SimTest, BrokenSceneFileIsOneClearLineAndExitTwo) {
  auto dir = testsupport::MakeTempDir("sneakout-sim-test-");
  auto file = dir / "broken.json";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the sim opens it. The JSON itself is valid; only the component type is unknown.
  std::ofstream(file) << R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})";
  auto r = RunSim("--scene " + file.string() + " --frames 1");
  EXPECT_EQ(r.status, 2) << r.errors;
  // Counting line ends proves there is a single message, while the checks below prove that it
  // names the file, the place inside it and the unknown type.
  EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
  EXPECT_NE(r.errors.find("broken.json"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("$.objects[0].components[0]"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("NoSuchThing"), std::string::npos) << r.errors;
  std::filesystem::remove_all(dir);
}

TEST(SimTest, TraceIsOneJsonObjectPerLineAndShowsTheSceneFirst) {
  auto r = RunSim("--scene dev/Hello --frames 3 --trace");
  ASSERT_EQ(r.status, 0) << r.errors;
  // RunSim puts each stdout line that is not a JSON object with an "event" member into `other`, so
  // an empty `other` means every line was an event.
  EXPECT_EQ(r.other, "") << "every line of standard output is a trace event";
  auto first = std::find_if(r.events.begin(), r.events.end(), [](auto& e) { return e["event"] != "log"; });
  ASSERT_NE(first, r.events.end());
  EXPECT_EQ((*first)["event"], "scene") << "log lines may come first; the scene is the first thing shown";
  for (auto& e : r.events) {
    EXPECT_TRUE(e.contains("t") && e["t"].is_number()) << e.dump();
    EXPECT_TRUE(e.contains("frame") && e["frame"].is_number_integer()) << e.dump();
  }
}

}  // namespace
