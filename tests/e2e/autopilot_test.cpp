// The autopilot on the real content: monkey play on every scene of the build list with the
// invariants held, the same seed giving the same story, and the escape bot's objectives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/sim_run.h"

using nlohmann::json;

namespace {

std::vector<std::string> BuildList() {
  const char* dir = std::getenv("SNEAKOUT_CONTENT_DIR");
  std::ifstream in(std::filesystem::path(dir ? dir : "content") / "build.json");
  json j = json::parse(in, nullptr, false);
  std::vector<std::string> out;
  if (j.is_object())
    for (const json& s : j["scenes"]) out.push_back(s.get<std::string>());
  return out;
}

std::vector<std::string> Lines(const e2e::SimRun& run, const std::string& event, const std::string& level = "") {
  std::vector<std::string> out;
  for (const json& e : run.events)
    if (e["event"] == event && (level.empty() || e["level"] == level)) out.push_back(e.dump());
  return out;
}

// The objectives stored, in the order they were stored.
std::vector<std::string> StoredTargets(const e2e::SimRun& run) {
  std::vector<std::string> out;
  for (const json& e : run.events)
    if (e["event"] == "prefs" && e["op"] == "set" && e["key"].get<std::string>().rfind("Target_", 0) == 0)
      out.push_back(e["key"]);
  return out;
}

TEST(AutopilotTest, TenMinutesOfMonkeyPlayOnEachSceneOfTheBuildListBreakNothing) {
  const std::vector<std::string> scenes = BuildList();
  ASSERT_FALSE(scenes.empty());
  for (const std::string& scene : scenes)
    for (int seed : {1, 2}) {
      SCOPED_TRACE(scene + ", seed " + std::to_string(seed));
      const auto run = e2e::RunSim("--scene " + scene + " --autopilot wander --seconds 600 --trace --seed " +
                                   std::to_string(seed));
      ASSERT_EQ(run.status, 0) << run.errors;
      const auto breaches = Lines(run, "invariant"), errors = Lines(run, "log", "error");
      EXPECT_TRUE(breaches.empty()) << breaches.front();
      EXPECT_TRUE(errors.empty()) << errors.front();
      EXPECT_NE(run.other.find("autopilot wander: result unfinished, game time 600.00 s"), std::string::npos)
          << "the whole ten minutes were played: " << run.other;
    }
}

TEST(AutopilotTest, TheSameSeedPlaysTheSameGame) {
  for (const char* mode : {"wander", "escape", "caught"}) {
    const std::string args = std::string("--scene GamePlay --seconds 90 --trace --seed 5 --autopilot ") + mode;
    const auto a = e2e::RunSim(args), b = e2e::RunSim(args);
    ASSERT_EQ(a.status, 0) << a.errors;
    ASSERT_EQ(a.events.size(), b.events.size()) << mode;
    for (size_t i = 0; i < a.events.size(); ++i) ASSERT_EQ(a.events[i], b.events[i]) << mode << " event " << i;
    EXPECT_EQ(a.other, b.other) << mode;
  }
}

// Caught on purpose from a fresh start: each catch stores one more failed attempt and loads the
// next chore, in order; after the third the next catch shows the failure panel, and the bot takes
// Restart from it.
TEST(AutopilotTest, CaughtServesTheThreeChoresThenFails) {
  for (int seed : {1, 2}) {
    const auto run = e2e::RunSim("--scene GamePlay --autopilot caught --trace --seed " + std::to_string(seed));
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> story;
    for (const json& e : run.events) {
      if (e["event"] == "scene") story.push_back(e["name"]);
      if (e["event"] == "prefs" && e["key"] == "FailedAttempts")
        story.push_back("FailedAttempts " + (e["op"] == "set" ? e["value"].dump() : std::string(e["op"])));
    }
    const std::vector<std::string> chores = {"punish/Sweeping", "punish/Dishes", "punish/Laundry"};
    std::vector<std::string> expected = {"GamePlay"};
    for (size_t i = 0; i < chores.size(); ++i) {
      expected.push_back("FailedAttempts " + std::to_string(i + 1));
      expected.push_back(chores[i]);
      expected.push_back("back");
    }
    // Where each chore leads back to is the chores' business: compare up to that.
    std::vector<std::string> seen;
    for (size_t i = 0; i < story.size(); ++i) {
      const bool afterChore = !seen.empty() && seen.back().rfind("punish/", 0) == 0 && story[i].rfind("FailedAttempts", 0) != 0;
      seen.push_back(afterChore ? "back" : story[i]);
    }
    ASSERT_GE(seen.size(), expected.size()) << "seed " << seed << ": " << json(story).dump();
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + expected.size()), expected)
        << "seed " << seed << ": " << json(story).dump();
    EXPECT_NE(run.other.find("autopilot caught: result failed"), std::string::npos) << run.other;
    EXPECT_NE(run.other.find("catches 3"), std::string::npos) << run.other;
  }
}

// The objectives in the house's order; the escape bot stores them in that order, never one out
// of turn.
TEST(AutopilotTest, EscapeStoresTheObjectivesInTheirOrder) {
  const std::vector<std::string> order = {"Target_Carpet", "Target_Door1", "Target_Vase", "Target_Meat",
                                          "Target_Door2",  "Target_GateKey", "Target_MeatBox", "Target_MainGate"};
  for (int seed : {1, 2}) {
    const auto run = e2e::RunSim("--scene GamePlay --autopilot escape --seconds 240 --trace --seed " + std::to_string(seed));
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto stored = StoredTargets(run);
    ASSERT_GE(stored.size(), 3u) << "seed " << seed << ": out of his room and the vase taken";
    ASSERT_LE(stored.size(), order.size());
    EXPECT_EQ(stored, std::vector<std::string>(order.begin(), order.begin() + stored.size())) << "seed " << seed;
  }
}

TEST(AutopilotTest, AnUnknownModeIsRefusedWithOneClearLine) {
  const auto run = e2e::RunSim("--scene GamePlay --autopilot fly");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("--autopilot takes escape, caught or wander"), std::string::npos) << run.errors;
}

}  // namespace
