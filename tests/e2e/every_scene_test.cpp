// Every scene of the build list runs for 10 s of game time in the sim without an error line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/sim_run.h"

namespace {

// A missing or malformed build list throws here, which fails the test.
std::vector<std::string> BuildList() {
  const char* root = std::getenv("SNEAKOUT_CONTENT_DIR");
  std::ifstream in((root ? std::filesystem::path(root) : std::filesystem::path("content")) / "build.json");
  return nlohmann::json::parse(in)["scenes"].get<std::vector<std::string>>();
}

TEST(EverySceneTest, EachSceneOfTheBuildListRunsTenSecondsWithoutAnError) {
  const auto scenes = BuildList();
  // With an empty list the loop below would check nothing and the test would pass.
  ASSERT_FALSE(scenes.empty());
  for (const std::string& scene : scenes) {
    // The fixed seed makes a failure repeatable.
    e2e::SimRun run = e2e::RunSim("--scene " + scene + " --seconds 10 --seed 1 --trace");
    EXPECT_EQ(run.status, 0) << scene << ": " << run.errors;
    // ASSERT, because front() on an empty vector is undefined; it also ends the test for the
    // scenes that follow.
    ASSERT_FALSE(run.events.empty()) << scene;
    EXPECT_EQ(run.events.front()["event"], "scene") << scene;
    for (const auto& e : run.events)
      EXPECT_FALSE(e["event"] == "log" && e["level"] == "error") << scene << ": " << e.dump();
    // The trace and the error output are separate channels, so both are searched.
    EXPECT_EQ(run.errors.find("error"), std::string::npos) << scene << ": " << run.errors;
  }
}

}  // namespace
