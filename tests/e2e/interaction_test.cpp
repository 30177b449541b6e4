// The interaction scene run by the sim with its input file, read as the player's story: the
// locked door tried and opened with its key, the vase turned over for the gate key, the fridge
// and its meat, a wrong try at the meat box, the dog fed, a wrong try at the gate and the end.
// Then a restart with the same data folder: what was saved comes back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/sim_run.h"
#include "e2e/trace_steps.h"

using nlohmann::json;

namespace {

using namespace e2e;
using Step = TraceStep;

std::string InputFile(const std::string& name) { return ContentFile("scenes/dev/" + name); }

class InteractionScene : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = testsupport::MakeTempDir("sneakout-interaction-");
    const std::string data = " --data-dir " + dir_.string();
    whole_ = new SimRun(e2e::RunSim("--scene dev/Interaction --input " + InputFile("Interaction.input.jsonl") +
                                    " --seconds 23 --trace" + data + "-whole"));
    // Stopped once the dog is fed, then started again on the same data folder.
    first_ = new SimRun(e2e::RunSim("--scene dev/Interaction --input " + InputFile("Interaction.input.jsonl") +
                                    " --seconds 17.5 --trace" + data));
    again_ = new SimRun(e2e::RunSim("--scene dev/Interaction --input " + InputFile("Interaction.restart.input.jsonl") +
                                    " --seconds 16 --trace" + data));
  }
  static void TearDownTestSuite() {
    delete whole_;
    delete first_;
    delete again_;
    std::filesystem::remove_all(dir_);
    std::filesystem::remove_all(dir_.string() + "-whole");
  }

  static inline std::filesystem::path dir_;
  static inline SimRun* whole_ = nullptr;
  static inline SimRun* first_ = nullptr;
  static inline SimRun* again_ = nullptr;
};

TEST_F(InteractionScene, RunsCleanly) {
  for (const SimRun* run : {whole_, first_, again_}) {
    ASSERT_EQ(run->status, 0) << run->errors;
    for (const json& e : run->events)
      if (e["event"] == "log") EXPECT_EQ(e.value("level", ""), "info") << e.dump();
  }
}

TEST_F(InteractionScene, TheRouteFromTheRoomKeyToTheGateInOrder) {
  const std::vector<Step> steps = {
      Sound("clips/WindowOpen"),
      Sound("clips/LightSwitch"),
      // The locked door without its key.
      Sound("clips/DoorLocked"), Anim("Door1", "Door_locked"), Message("You need a key!"),
      // The key: the pickup sound, its name on the message line, the saved inventory.
      Sound("clips/InventoryPickup"), Message("Room key"), Pref("InventoryData"),
      // The door with it: saved unlocked, the key used up, and half a second later it opens.
      Pref("Door_1", 1), Pref("InventoryData"), Invoked("Door1", "OpenDoor"), Anim("Door1", "Door_open"),
      Sound("clips/DoorOpen"),
      // The vase inspected, turned over: the gate key drops out.
      Sound("clips/ItemPickup"), Sound("clips/KeyDrop"),
      Sound("clips/InventoryPickup"), Message("Gate key"), Pref("InventoryData"),
      // The fridge and the meat in it.
      Anim("FridgeDoor", "OpenDoor"), Sound("clips/FridgeOpen"), Message("Fridge door is opening..."),
      Sound("clips/InventoryPickup"), Pref("InventoryData"),
      // In the garden the dog barks; the meat box with the gate key selected, then with the meat.
      Anim("Dog", "Attack1"), Message("Please select meat from inventory"), Message("Meat"),
      Pref("InventoryData"), Pref("DogStateData", "{\"isEating\":true,\"isMeatActive\":true}"),
      Anim("Dog", "Walking"), Anim("Dog", "Eat"),
      // The gate: a wrong try, the gate key selected, the fade and the ending a second later.
      Sound("clips/DoorLocked"), Message("Please select correct key from inventory"), Message("Gate key"),
      Pref("Door_9", 1), Anim("Fade", "FadeOut"), Scene("EndingCutScene"),
  };
  const std::vector<double> t = InOrder(*whole_, steps);
  ASSERT_EQ(t.size(), steps.size());
  EXPECT_NEAR(t[10] - t[8], 0.5, 0.02) << "the padlock's half second";
  // The drag's last move (8.3 s in the input file) turns the vase upside down: the key comes a
  // second later and is full size, with its sound, half a second after that.
  EXPECT_NEAR(t[14], 8.3 + 1.0 + 0.5, 0.04);
  EXPECT_NEAR(t[35] - t[34], 1.0, 0.04) << "the ending loads a second after the fade";
  // One gate key only, and the gate never plays an opening clip.
  EXPECT_EQ(Count(*whole_, Sound("clips/KeyDrop")), 1);
  EXPECT_EQ(Count(*whole_, Anim("MainGate", "Door_open")), 0);
}

TEST_F(InteractionScene, TheTraceTellsWhatChangesOnTheThingsTapped) {
  auto state = [](const std::string& object, const std::string& field, bool value) {
    return Step{object + "." + field, [=](const json& e) {
                  return e["event"] == "state" && e["object"] == object && e["field"] == field && e["value"] == value;
                }};
  };
  const std::vector<Step> steps = {
      state("Window", "Opened", true),      state("LightSwitch", "Opened", true), state("Door1", "padlock", false),
      state("Door1", "Opened", true),       state("Vase", "isPickedUp", true),    state("Vase", "isPickedUp", false),
      state("FridgeDoor", "isOpen", true),
  };
  EXPECT_EQ(InOrder(*whole_, steps).size(), steps.size());
}

TEST_F(InteractionScene, AfterARestartTheKeysTheDoorAndTheFedDogComeBack) {
  ASSERT_EQ(again_->status, 0) << again_->errors;
  // The gate key held: rebuilt and selected, its name shown at once.
  const std::vector<double> t = InOrder(*again_, {Message("Gate key"), Anim("Dog", "Walking"), Anim("Dog", "Eat"),
                                                  Invoked("Door1", "OpenDoor"), Sound("clips/DoorOpen"),
                                                  Sound("clips/ItemPickup"), Sound("clips/FridgeOpen")});
  ASSERT_EQ(t.size(), 7u);
  EXPECT_LT(t[0], 0.1);
  EXPECT_LT(t[1], 0.1) << "the fed dog walks to its meat from the start";
  // Door 1 opens without a key and without the lock's text.
  EXPECT_EQ(Count(*again_, Message("You need a key!")), 0);
  EXPECT_EQ(Count(*again_, Sound("clips/DoorLocked")), 0);
  // The vase turned over again lets out no second gate key, and the garden's area is off.
  EXPECT_EQ(Count(*again_, Sound("clips/KeyDrop")), 0);
  EXPECT_EQ(Count(*again_, Anim("Dog", "Attack1")), 0);
  // The room key (its door unlocked) and the meat (the dog ate it) no longer lie where they were
  // found: the taps there pick nothing up, and the store keeps the one gate key.
  EXPECT_EQ(Count(*again_, Sound("clips/InventoryPickup")), 0);
  EXPECT_EQ(Count(*again_, Pref("InventoryData")), 0);
}

}  // namespace
