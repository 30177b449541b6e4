// The house as a player meets it, run in the sim and read from its trace: her whole check
// cycle with the boy in his room, a catch in the hall that ends in the first chore, and the
// crate carried and thrown in the store room.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/sim_run.h"
#include "e2e/trace_steps.h"
#include "support/temp_dir.h"

using nlohmann::json;

namespace {

using namespace e2e;
using Step = TraceStep;

std::vector<std::string> ErrorLines(const e2e::SimRun& run) {
  std::vector<std::string> out;
  for (const json& e : run.events)
    if (e["event"] == "log" && (e["level"] == "error" || e["level"] == "warning")) out.push_back(e.dump());
  return out;
}

// A data folder in which the first-move tutorial was done in an earlier session, so her
// countdown runs from the start.
class HouseRun {
 public:
  // `saved` are further entries of the store, comma-led.
  explicit HouseRun(const std::string& args, const std::string& saved = "") {
    dir_ = testsupport::MakeTempDir("sneakout-house-");
    std::ofstream(dir_ / "prefs.json") << R"({"version": 1, "entries": {"isTutorial": {"type": "int", "value": 1})" << saved << "}}";
    run = e2e::RunSim(args + " --data-dir " + dir_.string());
  }
  ~HouseRun() { std::filesystem::remove_all(dir_); }
  // Another run on the same saved progress.
  e2e::SimRun Again(const std::string& args) const { return e2e::RunSim(args + " --data-dir " + dir_.string()); }
  std::filesystem::path Prefs() const { return dir_ / "prefs.json"; }
  e2e::SimRun run;

 private:
  std::filesystem::path dir_;
};

TEST(HouseTest, WithTheBoyStillInHisRoomSheChecksItAndGoesBackToTheSink) {
  HouseRun h("--scene GamePlay --seconds 120 --seed 1 --trace");
  const e2e::SimRun& run = h.run;
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(ErrorLines(run).empty()) << ErrorLines(run).front();

  const std::vector<Step> steps = {
      Anim("Mother", "Washing"),  // at the sink from the start
      Music("GameplaySound"),     // his room is an in-house zone
      Said("I should check on the boy. "),
      Sound("clips/Clock"),
      State("Mother", "currentState", "CheckingRoom"),
      Sound("clips/Train"),
      Said("Well!"),
      Said("Wait a second... something\u2019s wrong here."),
      Said("Okay, everything seems normal. My son\u2019s in his room."),
      Sound("clips/SonInRoom"),
      State("Mother", "currentState", "ReturningToOriginal"),
      Anim("Mother", "Walking"),
      Sound("clips/MomStepRight"),
      Sound("clips/MomStepLeft"),
      Anim("Mother", "Washing"),  // back at the sink
      Said("I should check on the boy. "),  // the next countdown
  };
  std::vector<double> t = InOrder(run, steps);
  ASSERT_EQ(t.size(), steps.size());
  // The countdown is drawn between the configured 30 and 60 s; the warning comes 15 s before it ends.
  const double warning = t[2], checking = t[4], arrived = t[6], back = t[10], atSink = t[14], next = t[15];
  EXPECT_GE(checking, 30.0);
  EXPECT_LE(checking, 60.1);
  EXPECT_NEAR(checking - warning, 15.0, 0.05);
  // Through the kitchen doorway and across the hall to his door: a few seconds' walk.
  EXPECT_GT(arrived - checking, 2.0);
  EXPECT_LT(arrived - checking, 10.0);
  EXPECT_NEAR(back - arrived, 5.5, 0.05);
  EXPECT_GT(atSink - back, 2.0);
  // The new countdown runs while she walks back.
  EXPECT_GE(next - back, 30.0 - 15.0 - 0.05);
  EXPECT_LE(next - back, 60.0 - 15.0 + 0.05);
  int loads = 0;
  for (const json& e : run.events) loads += e["event"] == "scene";
  EXPECT_EQ(loads, 1) << "only the house's own load while he stays in his room";
}

// The input file is written from her arrival in a first run with the boy still, so the walk
// starts while she speaks in his room whatever countdown the seed draws.
TEST(HouseTest, SlippingOutDuringHerCheckEndsInACatchInTheHallAndAChoreThatSendsHimBack) {
  double arrival = -1;
  {
    HouseRun still("--scene GamePlay --seconds 90 --seed 1 --trace");
    std::vector<double> t = InOrder(still.run, {State("Mother", "currentState", "CheckingRoom"), Said("Well!")});
    ASSERT_EQ(t.size(), 2u);
    arrival = t[1];
  }
  const int go = static_cast<int>(arrival * 60) + 60, stop = go + 240;
  const auto input = testsupport::MakeTempDir("sneakout-house-walk-") / "input.jsonl";
  std::ofstream(input) << "{\"frame\": " << go - 6 << ", \"touch\": 0, \"phase\": \"began\", \"x\": 300, \"y\": 300}\n"
                       << "{\"frame\": " << go << ", \"touch\": 0, \"phase\": \"moved\", \"x\": 300, \"y\": 420}\n"
                       << "{\"frame\": " << stop << ", \"touch\": 0, \"phase\": \"ended\", \"x\": 300, \"y\": 420}\n";
  HouseRun h("--scene GamePlay --seconds " + std::to_string(static_cast<int>(arrival) + 40) + " --seed 1 --trace --input " + input.string());
  std::filesystem::remove_all(input.parent_path());
  const e2e::SimRun& run = h.run;
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::vector<Step> steps = {
      State("Mother", "currentState", "CheckingRoom"),
      Said("Well!"),
      State("Player", "CurrentMoveCondition", "Walk"),  // out of the door past her
      Sound("clips/StepConcreteLeft"),                   // on the hall floor
      State("Mother", "currentState", "MoveToDynamicLocation"),
      State("Vision", "isSoundTrigger", false),
      State("Player", "CanMove", false),
      Said("Alax, there you are. You\u2019ve been sneaking around again."),
      Said("This time, no excuses"),
      Said("Come Here"),
      Sound("clips/MomSlap"),
      Anim("Fade", "FadeOut"),
      Pref("FailedAttempts", 1),
      Pref("CurrentSceneIndex", 1),
      Scene("SweepKitchen"),
  };
  std::vector<double> t = InOrder(run, steps);
  ASSERT_EQ(t.size(), steps.size());
  EXPECT_NEAR(t[11] - t[10], 1.0, 0.02) << "the fade a second after the slap";

  // The chore, swept by its own input file, sends him back to the house with the punishment counted.
  e2e::SimRun chore = h.Again("--scene SweepKitchen --seconds 40 --seed 1 --trace --input " +
                              (std::filesystem::path(std::getenv("SNEAKOUT_CONTENT_DIR") ? std::getenv("SNEAKOUT_CONTENT_DIR") : "content") /
                               "scenes/SweepKitchen.input.jsonl").string());
  ASSERT_EQ(chore.status, 0) << chore.errors;
  ASSERT_EQ(InOrder(chore, {Scene("SweepKitchen"), Sound("clips/MomPunishmentEnd"), Scene("GamePlay")}).size(), 3u);
  for (const json& e : chore.events)
    if (e["event"] == "prefs" && e["key"] == "FailedAttempts") ADD_FAILURE() << "the count changed in the chore: " << e.dump();
  e2e::SimRun back = h.Again("--scene GamePlay --frames 2 --trace");
  ASSERT_EQ(back.status, 0) << back.errors;
  std::ifstream saved(h.Prefs());
  const json prefs = json::parse(saved, nullptr, false);
  ASSERT_TRUE(prefs.is_object());
  EXPECT_EQ(prefs["entries"]["FailedAttempts"]["value"], 1) << prefs.dump();
}

// With doors 1 and 2 opened in an earlier session, he walks from his room to the store room,
// carries the crate (F) and throws it (T): it flies to the floor short of the west wall and lands
// with a thud, and the buttons follow it from the floor to his hands and away.
TEST(HouseTest, HeCarriesTheCrateInTheStoreRoomAndThrowsItAtTheWall) {
  HouseRun h("--scene GamePlay --seconds 17 --seed 1 --trace --input " + ContentFile("scenes/GamePlay.throw.input.jsonl"),
             R"(, "Door_1": {"type": "int", "value": 1}, "Door_2": {"type": "int", "value": 1})");
  const e2e::SimRun& run = h.run;
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(ErrorLines(run).empty()) << ErrorLines(run).front();
  const std::vector<Step> steps = {
      State("Door1", "Opened", true),     Sound("clips/StepConcreteLeft"),  // into the hall
      State("Door2", "Opened", true),     Panel("CarryButton", true),       // beside the crate
      State("Package", "carried", true),  Panel("DropButton", true),         Panel("ThrowButton", true),
      Panel("CarryButton", false),        Panel("ThrowButton", false),       // thrown: nothing in his hands
      Sound("clips/CrateLand"),
  };
  ASSERT_EQ(InOrder(run, steps).size(), steps.size());
  json thrown, landed;
  for (const json& e : run.events)
    if (e["event"] == "state" && e["object"] == "Package") (e["field"] == "thrown" ? thrown : landed) = e;
  ASSERT_FALSE(thrown.is_null());
  ASSERT_FALSE(landed.is_null());
  EXPECT_NEAR(landed["t"].get<double>() - thrown["t"].get<double>(), 0.8, 0.02) << "its time in the air";
  const json& at = landed["value"];
  EXPECT_EQ(at, thrown["value"]) << "it lands where it was thrown to";
  EXPECT_GT(at[0].get<double>(), -10.0 + 0.25) << "short of the store room's west wall";
  EXPECT_LT(at[0].get<double>(), -8.5) << "thrown on towards it";
  EXPECT_NEAR(at[1].get<double>(), 0.25, 0.01) << "on the floor";
  EXPECT_GT(at[2].get<double>(), -7.0);
  EXPECT_LT(at[2].get<double>(), 0.0);
  EXPECT_EQ(Count(run, State("Player", "CanMove", false)), 0) << "she never saw him";
}

// A first run: she stays away until the boy first walks (the tutorial opens) and taps the
// tutorial's free hint (the first objective is marked, and she comes into the house).
TEST(HouseTest, OnAFirstRunSheComesWhenTheTutorialsFreeHintIsTaken) {
  const auto input = testsupport::MakeTempDir("sneakout-house-tutorial-") / "input.jsonl";
  // The free hint sits at the bottom middle of the tutorial panel: (960, 414) on the 1920 x 1080 screen.
  std::ofstream(input) << R"({"frame": 20, "touch": 0, "phase": "began", "x": 300, "y": 300}
{"frame": 26, "touch": 0, "phase": "moved", "x": 300, "y": 420}
{"frame": 60, "touch": 0, "phase": "ended", "x": 300, "y": 420}
{"frame": 300, "touch": 1, "phase": "began", "x": 960, "y": 414}
{"frame": 302, "touch": 1, "phase": "ended", "x": 960, "y": 414}
)";
  e2e::SimRun run = e2e::RunSim("--scene GamePlay --seconds 70 --seed 1 --trace --input " + input.string());
  std::filesystem::remove_all(input.parent_path());
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<double> t = InOrder(run, {State("Player", "CurrentMoveCondition", "Walk"), Pref("isTutorial", 1),
                                        Anim("Mother", "Washing"), Said("I should check on the boy. ")});
  ASSERT_EQ(t.size(), 4u);
  EXPECT_NEAR(t[2], 302 / 60.0, 0.05) << "she comes with the free hint";
  for (const json& e : run.events)
    if (e["event"] == "anim" && e["object"] == "Mother") {
      EXPECT_GE(e["t"].get<double>(), t[2] - 0.02) << "she was in the house before the hint: " << e.dump();
      break;
    }
  bool marked = false;
  for (const json& e : run.events)
    marked |= e["event"] == "ui" && e.value("object", "") == "House/BoyRoom/Carpet" && e.value("indicator", false);
  EXPECT_TRUE(marked) << "the first objective, the carpet, is marked";
}

}  // namespace
