// The catch as a user runs it: dev/MotherCycleAway in the sim, read from its trace.
#include <gtest/gtest.h>

#include "e2e/sim_run.h"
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

using e2e::SimRun;
// The sim with stderr folded into the lines that are not trace events.
SimRun Sim(const std::string& args) {
  SimRun run = e2e::RunSim(args);
  run.other += run.errors;
  return run;
}

// One thing a player sees or hears, in the order it must come.
struct Step {
  std::string what;
  std::function<bool(const json&)> matches;
};

Step Said(const std::string& text) {
  return {"dialogue \"" + text + "\"", [text](const json& e) { return e["event"] == "dialogue" && e["text"] == text; }};
}
Step Sound(const std::string& clip) {
  return {"sound " + clip, [clip](const json& e) { return e["event"] == "sound" && e["clip"] == clip; }};
}
Step State(const std::string& object, const std::string& field, const json& value) {
  return {object + "." + field + " = " + value.dump(), [=](const json& e) {
            return e["event"] == "state" && e["object"] == object && e["field"] == field && e["value"] == value;
          }};
}
Step Anim(const std::string& object, const std::string& state) {
  return {"anim " + object + " " + state,
          [=](const json& e) { return e["event"] == "anim" && e["object"] == object && e["state"] == state; }};
}
Step Scene(const std::string& name) {
  return {"scene " + name, [name](const json& e) { return e["event"] == "scene" && e["name"] == name; }};
}
Step Pref(const std::string& key, int value) {
  return {"prefs " + key + " = " + std::to_string(value), [=](const json& e) {
            return e["event"] == "prefs" && e["key"] == key && e["op"] == "set" && e["value"] == value;
          }};
}

class MotherAwayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One folder per process: ctest may run the cases side by side.
    dir_ = std::filesystem::temp_directory_path() / ("sneakout-mother-away-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    run_ = new SimRun(Sim("--scene dev/MotherCycleAway --seconds 90 --seed 1 --trace --data-dir " + dir_.string()));
  }
  static void TearDownTestSuite() {
    delete run_;
    std::filesystem::remove_all(dir_);
  }

  // Finds the steps in order; the time of each match, or the first one missing.
  static std::vector<double> InOrder(const std::vector<Step>& steps) {
    std::vector<double> times;
    size_t next = 0;
    for (const Step& s : steps) {
      while (next < run_->events.size() && !s.matches(run_->events[next])) ++next;
      if (next == run_->events.size()) {
        ADD_FAILURE() << "not in the trace after the steps before it: " << s.what;
        return times;
      }
      times.push_back(run_->events[next]["t"].get<double>());
      ++next;
    }
    return times;
  }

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
