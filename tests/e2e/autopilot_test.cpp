// The autopilot on the real content: monkey play on every scene of the build list with the
// invariants held, the same seed giving the same story, and the escape bot's objectives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/sim_run.h"
#include "support/temp_dir.h"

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

// The scenes loaded, in order.
std::vector<std::string> Scenes(const e2e::SimRun& run) {
  std::vector<std::string> out;
  for (const json& e : run.events)
    if (e["event"] == "scene") out.push_back(e["name"]);
  return out;
}

// Ten minutes of random touches, walking and looking on every scene of the build list: no error
// line, and in the game's own scenes every invariant held. The dev/ fixtures are checked for
// errors only: the sandbox has a ledge to fall from on purpose. A run may end early only by the
// game's own Quit (the ending's Quit button is on screen).
TEST(AutopilotTest, TenMinutesOfMonkeyPlayOnEachSceneOfTheBuildListBreakNothing) {
  const std::vector<std::string> scenes = BuildList();
  ASSERT_FALSE(scenes.empty());
  // One seed per scene, a different one each, so the run stays short and the seeds vary.
  int seed = 0;
  for (const std::string& scene : scenes) {
    ++seed;
    SCOPED_TRACE(scene + ", seed " + std::to_string(seed));
      const auto run = e2e::RunSim("--scene " + scene + " --autopilot wander --seconds 600 --trace --seed " +
                                   std::to_string(seed));
      ASSERT_EQ(run.status, 0) << run.errors;
      std::vector<std::string> errors;
      for (const std::string& line : Lines(run, "log", "error"))
        // The settings' and the restart's data reset announces itself on the error channel.
        if (line.find("All Data Cleaned") == std::string::npos) errors.push_back(line);
      EXPECT_TRUE(errors.empty()) << errors.front();
      if (scene.rfind("dev/", 0) != 0) {
        const auto breaches = Lines(run, "invariant");
        EXPECT_TRUE(breaches.empty()) << breaches.front();
      }
      const bool whole = run.other.find("game time 600.00 s") != std::string::npos;
      const bool quit = run.other.find("result quit") != std::string::npos;
      EXPECT_TRUE(whole || quit) << run.other;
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

// What a run comes to, without its timing: the scenes loaded, the objectives and failed
// attempts stored, and the result.
std::vector<std::string> Story(const e2e::SimRun& run) {
  std::vector<std::string> out;
  for (const json& e : run.events) {
    if (e["event"] == "scene") out.push_back("scene " + e["name"].get<std::string>());
    if (e["event"] == "prefs" && e["op"] == "set") {
      const std::string key = e["key"];
      if (key.rfind("Target_", 0) == 0 || key == "FailedAttempts") out.push_back(key + " " + e["value"].dump());
    }
  }
  const size_t at = run.other.find("result ");
  out.push_back(at == std::string::npos ? "no result" : run.other.substr(at, run.other.find(',', at) - at));
  return out;
}

// Frames of 1/60 s or of 1/30 s: the frames differ, the story each autopilot plays does not.
TEST(AutopilotTest, TheStoryStaysTheSameAtAFrameTimeTwiceAsLong) {
  for (const char* mode : {"escape --seed 1", "caught --seed 1", "wander --seed 5 --seconds 90"}) {
    SCOPED_TRACE(mode);
    const std::string args = std::string("--scene GamePlay --trace --autopilot ") + mode;
    const auto a = e2e::RunSim(args + " --dt 0.016666666666666666"), b = e2e::RunSim(args + " --dt 0.03333333333333333");
    ASSERT_EQ(a.status, 0) << a.errors;
    ASSERT_EQ(b.status, 0) << b.errors;
    EXPECT_EQ(Story(a), Story(b));
    EXPECT_GT(Story(a).size(), 1u) << "a scene and a result at the least";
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
    // The three chores stand at 3 to 5 in the build list, in the order she hands them out.
    const std::vector<std::string> list = BuildList();
    ASSERT_GE(list.size(), 6u);
    const std::vector<std::string> chores(list.begin() + 3, list.begin() + 6);
    std::vector<std::string> expected = {"GamePlay"};
    for (size_t i = 0; i < chores.size(); ++i) {
      expected.push_back("FailedAttempts " + std::to_string(i + 1));
      expected.push_back(chores[i]);
      expected.push_back("back");
    }
    // Where each chore leads back to is the chores' business: compare up to that.
    std::vector<std::string> seen;
    for (size_t i = 0; i < story.size(); ++i) {
      const bool afterChore = !seen.empty() &&
                              std::find(chores.begin(), chores.end(), seen.back()) != chores.end() &&
                              story[i].rfind("FailedAttempts", 0) != 0;
      seen.push_back(afterChore ? "back" : story[i]);
    }
    ASSERT_GE(seen.size(), expected.size()) << "seed " << seed << ": " << json(story).dump();
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + expected.size()), expected)
        << "seed " << seed << ": " << json(story).dump();
    EXPECT_NE(run.other.find("autopilot caught: result failed"), std::string::npos) << run.other;
    EXPECT_NE(run.other.find("catches 3"), std::string::npos) << run.other;
  }
}

// The objectives as the house's guidance lists them, in order: each "Target_" + the object's name.
std::vector<std::string> Objectives() {
  const char* dir = std::getenv("SNEAKOUT_CONTENT_DIR");
  std::ifstream in(std::filesystem::path(dir ? dir : "content") / "scenes" / "GamePlay.json");
  const json scene = json::parse(in, nullptr, false);
  std::vector<std::string> out;
  if (!scene.is_object()) return out;
  for (const json& o : scene["objects"])
    if (o.value("name", "") == "Guidance")
      for (const json& c : o["components"])
        if (c.value("type", "") == "TargetIndicatorManager")
          for (const json& t : c["targets"]) {
            const std::string path = t["ref"];
            out.push_back("Target_" + path.substr(path.rfind('/') + 1));
          }
  return out;
}

// The escape, from the opening cutscene (seed 1) and from the house (seed 2): every objective
// stored once and in order, then the gate opens onto the ending; never caught on the way.
TEST(AutopilotTest, EscapeStoresEveryObjectiveInOrderAndReachesTheEnding) {
  const std::vector<std::string> order = Objectives();
  ASSERT_EQ(order.size(), 10u) << "the house's ten objectives";
  for (int seed : {1, 2}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string from = seed == 1 ? "" : "--scene GamePlay ";
    const auto run = e2e::RunSim(from + "--autopilot escape --trace --seed " + std::to_string(seed));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(StoredTargets(run), order);
    const std::vector<std::string> scenes = Scenes(run);
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back(), "EndingCutScene") << json(scenes).dump();
    EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "GamePlay"), 1) << "never caught: " << json(scenes).dump();
    EXPECT_NE(run.other.find("autopilot escape: result escaped"), std::string::npos) << run.other;
  }
}

// Winnable from every saved state: the escape keeps the data folder as it stood after each
// objective; the game started again on a copy of each is still played to the ending.
TEST(AutopilotTest, EveryStateSavedOnTheWayOutIsStillWinnable) {
  namespace fs = std::filesystem;
  const fs::path root = testsupport::MakeTempDir("sneakout-saves-");
  const auto first = e2e::RunSim("--scene GamePlay --autopilot escape --seed 1 --data-dir " + (root / "data").string() +
                                 " --save-copies " + (root / "saves").string());
  ASSERT_EQ(first.status, 0) << first.errors;
  ASSERT_NE(first.other.find("result escaped"), std::string::npos) << first.other;
  std::vector<fs::path> saves;
  for (const auto& entry : fs::directory_iterator(root / "saves")) saves.push_back(entry.path());
  EXPECT_EQ(saves.size(), Objectives().size()) << "one saved state per objective";
  for (const fs::path& save : saves) {
    SCOPED_TRACE(save.filename().string());
    const fs::path copy = root / "again";
    fs::remove_all(copy);
    fs::copy(save, copy, fs::copy_options::recursive);
    const auto run = e2e::RunSim("--scene GamePlay --autopilot escape --trace --seed 1 --data-dir " + copy.string());
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> scenes = Scenes(run);
    EXPECT_FALSE(scenes.empty() || scenes.back() != "EndingCutScene") << json(scenes).dump();
    EXPECT_NE(run.other.find("result escaped"), std::string::npos) << run.other;
  }
  fs::remove_all(root);
}

TEST(AutopilotTest, AnUnknownModeIsRefusedWithOneClearLine) {
  const auto run = e2e::RunSim("--scene GamePlay --autopilot fly");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("--autopilot takes escape, caught or wander"), std::string::npos) << run.errors;
}

}  // namespace
