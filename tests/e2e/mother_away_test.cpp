// The catch as a user runs it: dev/MotherCycleAway in the sim, read from its trace.
#include <gtest/gtest.h>

#include "e2e/sim_run.h"
#include "e2e/trace_steps.h"
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

using namespace e2e;
using Step = TraceStep;

// The sim with stderr folded into the lines that are not trace events.
SimRun Sim(const std::string& args) {
  SimRun run = e2e::RunSim(args);
  run.other += run.errors;
  return run;
}

class MotherAwayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A folder of its own: ctest may run the cases side by side.
    dir_ = testsupport::MakeTempDir("sneakout-mother-away-");
    run_ = new SimRun(Sim("--scene dev/MotherCycleAway --seconds 90 --seed 1 --trace --data-dir " + dir_.string()));
  }
  static void TearDownTestSuite() {
    delete run_;
    std::filesystem::remove_all(dir_);
  }

  static std::vector<double> InOrder(const std::vector<Step>& steps) { return e2e::InOrder(*run_, steps); }

  static inline std::filesystem::path dir_;
  static inline SimRun* run_ = nullptr;
};

TEST_F(MotherAwayTest, TheCheckFindsHisRoomEmptyAndTheCatchRunsToTheFirstPunishment) {
  ASSERT_EQ(run_->status, 0) << run_->other;
  const std::vector<Step> steps = {
      Said("I should check on the boy. "),
      Said("I need to get back to the room."),
      Said("I hope she hasn\u2019t noticed that I left... I hope she hasn\u2019t noticed..."),
      State("Mother", "currentState", "CheckingRoom"),
      Said("Well!"),  // at his room
      Said("Wait a second... something\u2019s wrong here."),
      Said("Alex you are trying to escape again."),
      State("Mother", "currentState", "MoveToDynamicLocation"),  // following him
      State("Vision", "isSoundTrigger", false),                   // she has him
      State("Player", "CanMove", false),
      Said("Alax, there you are. You\u2019ve been sneaking around again."),
      Sound("clips/momChat1"),
      Said("I told you, you have to study. If you don\u2019t, I\u2019ll punish you again. Do you understand?"),
      Sound("clips/momChat2"),
      Said("I\u2014I was just... I was just getting some air. I wasn\u2019t"),
      Sound("clips/momChat3"),
      Said("Don\u2019t lie to me. You know what happens when you disobey."),
      Sound("clips/momChat4"),
      Said("This time, no excuses"),
      Sound("clips/momChat5"),
      Said("Come Here"),
      Sound("clips/MomDetection"),
      Sound("clips/MomSlap"),
      Anim("Fade", "FadeOut"),
      Pref("FailedAttempts", 1),
      Scene("SweepKitchen"),
  };
  std::vector<double> t = InOrder(steps);
  ASSERT_EQ(t.size(), steps.size());
  // A second apart after the slap: the fade, then the load (carried out a frame later).
  const double slap = t[20], fade = t[23], stored = t[24], load = t[25];
  EXPECT_NEAR(fade - slap, 1.0, 0.02);
  EXPECT_NEAR(load - fade, 1.0, 0.04);
  // The count is stored as the load is asked for, which is carried out on the next frame.
  EXPECT_NEAR(load - stored, 0.0, 0.02);
}

TEST_F(MotherAwayTest, ThePunishmentIsTheKitchenChoreWithHerStartSoundAndHerFirstPromptAfterFiveSeconds) {
  ASSERT_EQ(run_->status, 0) << run_->other;
  const Step prompt = {"the first kitchen prompt", [](const json& e) {
                         return e["event"] == "text" && e["object"] == "UI/MomLine" &&
                                e["text"] == "Start with the crumbs under the table. All of them.";
                       }};
  std::vector<double> t = InOrder({Scene("SweepKitchen"), Sound("clips/MomPunishmentStart"), prompt,
                                   Sound("clips/SweepKitchenPrompt1")});
  ASSERT_EQ(t.size(), 4u);
  EXPECT_NEAR(t[1] - t[0], 0.02, 0.02);
  EXPECT_NEAR(t[2] - t[1], 5.0, 0.02);
  EXPECT_NEAR(t[3], t[2], 1e-9);
  // One catch in the run: a single punishment counted.
  int punishments = 0;
  for (const json& e : run_->events) punishments += e["event"] == "prefs" && e["key"] == "FailedAttempts";
  EXPECT_EQ(punishments, 1);
}

}  // namespace
