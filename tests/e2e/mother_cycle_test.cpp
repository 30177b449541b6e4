// One whole check cycle of the mother in the development scene, as the sim shows it: the
// warning at 5 s, the ticking clock, the train at 20 s, her walk to the boy's room and her
// lines there, her walk back with a new countdown and the next warning.
#include <gtest/gtest.h>

#include "e2e/sim_run.h"
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

using e2e::RunSim;
using e2e::SimRun;

bool Is(const json& e, const std::string& kind, const std::string& key, const std::string& value) {
  return e.is_object() && e.value("event", "") == kind && e.contains(key) && e[key] == value;
}

// Walks the trace forward: each expectation must come after the one before.
class Cursor {
 public:
  explicit Cursor(const std::vector<json>& events) : events_(events) {}
  // The next event at or after the cursor that matches; null when there is none.
  const json* Next(const std::function<bool(const json&)>& match, const std::string& what) {
    for (size_t i = at_; i < events_.size(); ++i)
      if (match(events_[i])) {
        at_ = i + 1;
        return &events_[i];
      }
    ADD_FAILURE() << "no " << what << " after event " << at_;
    return nullptr;
  }
  const json* Line(const std::string& text) {
    return Next([&](const json& e) { return Is(e, "dialogue", "text", text); }, "dialogue \"" + text + "\"");
  }
  const json* Sound(const std::string& clip, const std::string& mode) {
    return Next([&](const json& e) { return Is(e, "sound", "clip", clip) && e["mode"] == mode; },
                mode + " sound " + clip);
  }
  const json* State(const std::string& value) {
    return Next([&](const json& e) { return Is(e, "state", "value", value) && e["object"] == "Mother"; },
                "state " + value);
  }
  const json* Anim(const std::string& state) {
    return Next([&](const json& e) { return Is(e, "anim", "state", state) && e["object"] == "Mother"; },
                "anim " + state);
  }

 private:
  const std::vector<json>& events_;
  size_t at_ = 0;
};

double T(const json* e) { return e ? e->at("t").get<double>() : -1000.0; }

TEST(MotherCycleTest, SimShowsAWholeCheckCycleInOrder) {
  SimRun run = RunSim("--scene dev/MotherCycle --seconds 60 --seed 1 --trace");
  EXPECT_EQ(run.status, 0) << run.errors;
  ASSERT_FALSE(run.events.empty());
  for (auto& e : run.events) ASSERT_TRUE(e.is_object()) << "every trace line is one JSON object";

  Cursor c(run.events);
  const json* warning = c.Line("I should check on the boy. ");
  EXPECT_NEAR(T(warning), 5.0, 0.05) << "a 20 s countdown warns when 15 s are left";
  const json* tick = c.Sound("clips/Clock", "main");
  EXPECT_NEAR(T(tick), T(warning), 0.05);
  // At zero, in one frame: she sets off for the room, then the train sounds.
  const json* checking = c.State("CheckingRoom");
  EXPECT_NEAR(T(checking), 20.0, 0.05);
  const json* train = c.Sound("clips/Train", "oneshot");
  EXPECT_EQ(train ? (*train)["frame"] : json(), checking ? (*checking)["frame"] : json());

  const json* well = c.Line("Well!");
  EXPECT_GT(T(well), T(train) + 2.0) << "she walks the path round the room's wall first";
  c.Anim("Idle");
  const json* wait = c.Line("Wait a second... something\u2019s wrong here.");
  EXPECT_NEAR(T(wait) - T(well), 1.5, 0.05);
  c.Sound("clips/WaitASec", "oneshot");
  const json* normal = c.Line("Okay, everything seems normal. My son\u2019s in his room.");
  EXPECT_NEAR(T(normal) - T(wait), 2.5, 0.05);
  c.Sound("clips/SonInRoom", "oneshot");

  const json* back = c.State("ReturningToOriginal");
  EXPECT_NEAR(T(back) - T(normal), 1.5, 0.05);
  c.Anim("Walking");
  // Her first footfall on the way back is the right foot, the next the left.
  const json* right = c.Next([](const json& e) { return e.value("event", "") == "sound" && e["source"] == "Mother"; },
                             "a footstep");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ((*right)["clip"], "clips/MomStepRight");
  c.Sound("clips/MomStepLeft", "main");

  // The new countdown runs while she walks back: the next warning 5 s after her decision.
  const json* next = c.Line("I should check on the boy. ");
  EXPECT_NEAR(T(next) - T(back), 5.0, 0.05);

  for (auto& e : run.events)
    EXPECT_FALSE(Is(e, "dialogue", "text", "Alex you are trying to escape again.")) << "the boy stays in his room";
}

}  // namespace
