// The player's development scene run by the sim with its input file: the movement conditions
// in order (walk, the cut jump under the ceiling, the run off the ledge and its landing, the
// stop while the settings are open and the walk on after), footsteps on each floor with that
// floor's clips while walking and none while running, the camera's bob, jump and hard-landing
// states, the settings pause, and the first-move tutorial's key.
#include <gtest/gtest.h>

#include "e2e/sim_run.h"
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

using e2e::RunSim;
using e2e::SimRun;

std::string InputFile() { return e2e::ContentFile("scenes/dev/PlayerSandbox.input.jsonl"); }

struct Change {
  int frame;
  double t;
  std::string value;
};

class PlayerSandbox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = new SimRun(RunSim("--scene dev/PlayerSandbox --input " + InputFile() + " --seconds 10 --trace"));
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static const SimRun& Run() { return *run_; }

  static std::vector<Change> Conditions() {
    std::vector<Change> out;
    for (const json& e : Run().events)
      if (e.value("event", "") == "state" && e.value("object", "") == "Player" &&
          e.value("field", "") == "CurrentMoveCondition")
        out.push_back({e["frame"].get<int>(), e["t"].get<double>(), e["value"].get<std::string>()});
    return out;
  }
  struct Sound {
    int frame;
    std::string clip;
  };
  // One-shots on the effects channel: the footsteps and the jump.
  static std::vector<Sound> Effects() {
    std::vector<Sound> out;
    for (const json& e : Run().events)
      if (e.value("event", "") == "sound" && e.value("source", "") == "Effects" && e.value("mode", "") == "oneshot")
        out.push_back({e["frame"].get<int>(), e.value("clip", "")});
    return out;
  }
  static std::vector<Sound> Footsteps() {
    std::vector<Sound> out;
    for (const Sound& s : Effects())
      if (s.clip.rfind("clips/Step", 0) == 0) out.push_back(s);
    return out;
  }
  // The frames at which the camera's animator entered `state`.
  static std::vector<int> CameraStateFrames(const std::string& state) {
    std::vector<int> out;
    for (const json& e : Run().events)
      if (e.value("event", "") == "anim" && e.value("object", "") == "Camera" && e.value("state", "") == state)
        out.push_back(e["frame"].get<int>());
    return out;
  }
  // The frame of the n-th change to `value` (0-based), or -1.
  static int FrameOf(const std::string& value, int n = 0) {
    for (const Change& c : Conditions())
      if (c.value == value && n-- == 0) return c.frame;
    return -1;
  }

 private:
  static inline SimRun* run_ = nullptr;
};

TEST_F(PlayerSandbox, RunsCleanly) {
  ASSERT_EQ(Run().status, 0) << Run().errors;
  for (const json& e : Run().events) {
    if (e.value("event", "") != "log") continue;
    EXPECT_NE(e.value("level", ""), "error") << e.dump();
  }
}

TEST_F(PlayerSandbox, MovementConditionsFollowTheScriptInOrder) {
  std::vector<std::string> values;
  for (const Change& c : Conditions()) values.push_back(c.value);
  // Settling onto the grass, walking, the jump under the ceiling, walking on, running off the
  // ledge and landing still running, walking below, stopped by the open panel, walking on
  // after it closes, and stopping when the stick is let go.
  std::vector<std::string> expected = {"Fall", "Fell", "Idle", "Walk", "Jump", "Fall", "Fell", "Walk", "Run",
                                       "Fall", "Fell", "Run",  "Walk", "Idle", "Walk", "Idle"};
  EXPECT_EQ(values, expected);
  // Never the same value twice in a row.
  for (size_t i = 1; i < values.size(); ++i) EXPECT_NE(values[i], values[i - 1]);
}

TEST_F(PlayerSandbox, TheLowCeilingCutsTheJumpAndTheLedgeFallIsLong) {
  int jump = FrameOf("Jump");
  int landed = FrameOf("Fell", 1);
  ASSERT_GT(jump, 0);
  ASSERT_GT(landed, jump);
  // A free jump at 4.5 u/s under a gravity of 20 stays up 0.45 s (27 frames); the ceiling cuts it.
  EXPECT_LT(landed - jump, 20);
  // Running off the ledge: the landing comes in the frame of the Fell, with Run at once.
  int fall = FrameOf("Fall", 2);
  int down = FrameOf("Fell", 2);
  ASSERT_GT(down, fall);
  EXPECT_GE((down - fall) / 60.0, 0.6) << "long enough for the camera's landing";
  EXPECT_EQ(FrameOf("Run", 1), down);
}

TEST_F(PlayerSandbox, FootstepsOnEachFloorWithItsClipsWhileWalkingAndNoneWhileRunning) {
  int walk = FrameOf("Walk");
  ASSERT_GT(walk, 0);
  // At 3 units a second from z = -6 the grass ends at z = -2 (80 frames), the carpet at z = 4
  // (200 frames); the jump keeps the walking speed. Below the ledge is concrete again.
  std::map<std::string, int> perFloor;
  int runStart = FrameOf("Run"), runEnd = FrameOf("Walk", 2);
  std::vector<Sound> steps = Footsteps();
  for (size_t i = 0; i < steps.size(); ++i) {
    const Sound& s = steps[i];
    int since = s.frame - walk;
    std::string floor = since < 80 ? "Grass" : since < 200 ? "Carpet" : "Concrete";
    // The feet alternate from the left, across floor changes too.
    std::string foot = i % 2 == 0 ? "Left" : "Right";
    EXPECT_EQ(s.clip, "clips/Step" + floor + foot) << "footstep " << i << " at frame " << s.frame;
    EXPECT_FALSE(s.frame >= runStart && s.frame < runEnd) << "a footstep while running at frame " << s.frame;
    if (s.frame < runStart) ++perFloor[floor];
  }
  EXPECT_GE(perFloor["Grass"], 2);
  EXPECT_GE(perFloor["Carpet"], 2);
  EXPECT_GE(perFloor["Concrete"], 2);
  // The only other effect is the jump's own sound, in the jump's frame.
  int jumps = 0;
  for (const Sound& s : Effects()) {
    if (s.clip.rfind("clips/Step", 0) == 0) continue;
    EXPECT_EQ(s.clip, "clips/PlayerJump");
    EXPECT_EQ(s.frame, FrameOf("Jump"));
    ++jumps;
  }
  EXPECT_EQ(jumps, 1);
}

TEST_F(PlayerSandbox, TheCameraBobsWhileWalkingDipsOnTheJumpAndLandsHardOnlyAfterTheLongFall) {
  int walk = FrameOf("Walk"), jump = FrameOf("Jump");
  ASSERT_GT(walk, 0);
  ASSERT_GT(jump, walk);
  // The "Move" blend climbs toward 0.5 while walking and passes the controller's threshold
  // before the jump.
  std::vector<int> walks = CameraStateFrames("Walk");
  ASSERT_FALSE(walks.empty());
  EXPECT_GT(walks.front(), walk);
  EXPECT_LT(walks.front(), jump);
  // The "Jump" trigger fires with the jump.
  std::vector<int> jumpStates = CameraStateFrames("Jump");
  ASSERT_EQ(jumpStates.size(), 1u);
  EXPECT_GE(jumpStates.front(), jump);
  EXPECT_LE(jumpStates.front(), jump + 1);
  // "Fell" plays once: on landing from the ledge, at least 0.6 s after leaving it. Neither the
  // settling drop at the start nor the jump cut by the ceiling is in the air that long.
  int fall = FrameOf("Fall", 2), landed = FrameOf("Fell", 2);
  ASSERT_GT(landed, fall);
  EXPECT_GE((landed - fall) / 60.0, 0.6);
  EXPECT_EQ(CameraStateFrames("Fell"), std::vector<int>{landed});
}

TEST_F(PlayerSandbox, TheOpenPanelStopsThePlayerAndTheClock) {
  int stopped = FrameOf("Idle", 1);
  int walksOn = FrameOf("Walk", 3);
  ASSERT_GT(stopped, 0);
  ASSERT_GT(walksOn, stopped + 30) << "the panel stays open for a while";
  double tStopped = 0, tWalksOn = 0;
  for (const Change& c : Conditions()) {
    if (c.frame == stopped) tStopped = c.t;
    if (c.frame == walksOn) tWalksOn = c.t;
  }
  // Game time stood still while the panel was open (one frame runs after the close).
  EXPECT_LT(tWalksOn - tStopped, 0.05);
}

TEST_F(PlayerSandbox, TheFirstMoveStoresTheTutorialKeyOnce) {
  int writes = 0;
  for (const json& e : Run().events)
    if (e.value("event", "") == "prefs" && e.value("key", "") == "isTutorial") {
      ++writes;
      EXPECT_EQ(e["value"], 1);
      EXPECT_GT(e["frame"].get<int>(), FrameOf("Walk"));
    }
  EXPECT_EQ(writes, 1);
  // No slider moved, so no sensitivity key was written.
  for (const json& e : Run().events) {
    if (e.value("event", "") != "prefs") continue;
    EXPECT_EQ(e.value("key", "").find("SensivitySetup"), std::string::npos);
  }
}

TEST_F(PlayerSandbox, ThePanelsThePlayerSeesAreInTheTrace) {
  std::vector<std::string> seen;
  for (const json& e : Run().events)
    // Switched on or off: not the toggles' pictures changing on a shown panel.
    if (e.value("event", "") == "ui" && !e.contains("sprite") && e["object"] != "ControlCanvas/SettingsButton")
      seen.push_back(e["object"].get<std::string>() + (e["shown"].get<bool>() ? " shown" : " hidden"));
  // The first move opens the tutorial and hides the hint; the settings open and close.
  EXPECT_EQ(seen, (std::vector<std::string>{"TutorialPanel shown", "HintButton hidden", "SettingsUI/Panel shown",
                                            "SettingsUI/Panel hidden"}));
}

// The input file is timed in game time, so at larger frame times the run tells the same story:
// the same conditions in order, no footstep while in the air, and no fall longer than the
// one off the ledge (nothing falls through a floor).
TEST(PlayerSandboxFrameTimes, TheSameStoryAtThirtyAndTwentyFramesASecond) {
  for (const char* dt : {"0.0333333", "0.05"}) {
    SCOPED_TRACE(dt);
    SimRun run = RunSim("--scene dev/PlayerSandbox --input " + InputFile() + " --dt " + dt + " --frames 700 --trace");
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> values;
    std::string condition;
    double fellAt = 0, longestFall = 0;
    for (const json& e : run.events) {
      if (e.value("event", "") == "state" && e.value("field", "") == "CurrentMoveCondition") {
        const std::string value = e["value"];
        if (value == "Fall") fellAt = e["t"].get<double>();
        if (condition == "Fall") longestFall = std::max(longestFall, e["t"].get<double>() - fellAt);
        condition = value;
        values.push_back(value);
      }
      if (e.value("event", "") == "sound" && e.value("clip", "").rfind("clips/Step", 0) == 0)
        EXPECT_NE(condition, "Fall") << "a footstep in the air at " << e["t"];
    }
    std::vector<std::string> expected = {"Fall", "Fell", "Idle", "Walk", "Jump", "Fall", "Fell", "Walk", "Run",
                                         "Fall", "Fell", "Run",  "Walk", "Idle", "Walk", "Idle"};
    EXPECT_EQ(values, expected);
    EXPECT_LT(longestFall, 1.5);
  }
}

}  // namespace
