// The guidance's development scene run by the sim with its input file, read as a player's
// story: the first move opens the tutorial, its free hint marks the room key and draws the
// line, the boy walks the line, folds the carpet and takes the key, a rewarded hint marks the
// door, he unlocks it with the key, each new room is reported, the settings' toggles are turned off, and the first play minute
// is stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/sim_run.h"
#include "e2e/trace_steps.h"

using nlohmann::json;

namespace {

using e2e::RunSim;
using e2e::SimRun;

std::string InputFile() { return e2e::ContentFile("scenes/dev/Guidance.input.jsonl"); }

class GuidanceScene : public ::testing::Test {
 protected:
  // The sim runs once for the whole suite and the tests only read its trace, so they don't depend
  // on each other's order. The run has to last beyond 60 s of game time for the first play minute
  // to be stored.
  static void SetUpTestSuite() {
    run_ = new SimRun(RunSim("--scene dev/Guidance --input " + InputFile() + " --seconds 66 --trace"));
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
  }
  static const SimRun& Run() { return *run_; }

  // The frame of the first event after `after` for which `match` holds; -1 when there is none.
  template <class Match>
  static int FirstFrame(Match match, int after = -1) {
    // Takes the first match in trace order. The comparison is strict: an event in the frame
    // `after` itself doesn't count, and the default -1 lets frame 0 in.
    for (const json& e : Run().events)
      if (e["frame"].get<int>() > after && match(e)) return e["frame"].get<int>();
    // Two events that never came would both give -1 and compare equal, so the tests first assert
    // that an anchor frame is above 0 and tie the others to it.
    return -1;
  }
  static int PrefsSet(const std::string& key, const json& value) { return FirstFrame(e2e::Pref(key, value).matches); }
  static int Indicator(const std::string& object, bool on, int after = -1) {
    return FirstFrame(
        [&](const json& e) {
          // contains() has to come before the lookup: the event is const, and operator[] on a
          // const object with an absent key is undefined.
          return e["event"] == "ui" && e.value("object", "") == object && e.contains("indicator") && e["indicator"] == on;
        },
        after);
  }

  static int Panel(const std::string& object, bool shown) { return FirstFrame(e2e::Panel(object, shown).matches); }

  static SimRun* run_;
};
SimRun* GuidanceScene::run_ = nullptr;

TEST_F(GuidanceScene, RunsCleanly) {
  EXPECT_EQ(Run().status, 0) << Run().errors;
  for (const json& e : Run().events) {
    if (e["event"] != "log") continue;
    EXPECT_NE(e.value("level", ""), "error") << e.dump();
  }
}

// The tutorial opens in one frame, and in a later one the hint closes the panel, marks the key and
// draws the line together. That is why some of these frames must be equal and others only greater.
TEST_F(GuidanceScene, FreeTutorialHintMarksTheKeyAndDrawsItsLine) {
  const int tutorial = PrefsSet("isTutorial", 1);
  const int marked = Indicator("RoomKey", true);
  const int drawn = FirstFrame([](const json& e) {
    // A line needs two points at least. The value is read as a number only after the tests before
    // it have settled that it is the point count.
    return e["event"] == "state" && e.value("object", "") == "HintPath" && e.value("field", "") == "pathPoints" &&
           e["value"].get<int>() >= 2;
  });
  const int opened = Panel("UI/TutorialPanel", true);
  const int closed = Panel("UI/TutorialPanel", false);
  ASSERT_GT(tutorial, 0) << "the first move opens the tutorial";
  EXPECT_EQ(opened, tutorial) << "the tutorial panel shows as the first move is stored";
  EXPECT_GT(marked, tutorial) << "the free hint comes from the tutorial panel";
  EXPECT_EQ(closed, marked) << "the free hint closes the panel";
  EXPECT_EQ(drawn, marked) << "the line is drawn the frame the key is marked";
  // Also holds when the door is marked later or not at all; only the same frame is ruled out.
  EXPECT_NE(Indicator("BedroomDoor", true), marked) << "the free hint marks the first objective only";
}

TEST_F(GuidanceScene, KeyUnderTheCarpetIsTakenAndOpensTheDoor) {
  const int folded = FirstFrame([](const json& e) {
    return e["event"] == "state" && e.value("object", "") == "Carpet" && e.value("field", "") == "isFolded";
  });
  const int taken = PrefsSet("Target_RoomKey", 1);
  const int unlocked = PrefsSet("Door_1", 1);
  const int door = PrefsSet("Target_BedroomDoor", 1);
  ASSERT_GT(folded, 0) << "the carpet folds when tapped";
  EXPECT_GT(taken, folded) << "the key beneath it can be taken";
  // Searching from the fold on skips an earlier switch-off of the same marks.
  EXPECT_EQ(Indicator("RoomKey", false, folded), taken) << "a reached objective's marks go";
  EXPECT_GT(unlocked, taken);
  EXPECT_EQ(door, unlocked) << "unlocking the door reaches the door objective";
}

TEST_F(GuidanceScene, RewardedHintMarksTheDoorOnceTheAdIsWatched) {
  const int asked = FirstFrame([](const json& e) {
    return e["event"] == "ad" && e.value("request", "") == "rewarded" && e.value("location", "") == "HintBedroomDoor";
  });
  const int notice = FirstFrame([](const json& e) {
    return e["event"] == "ui" && e.value("text", "") == "Congratulations One Hint Rewarded";
  });
  const int marked = Indicator("BedroomDoor", true);
  ASSERT_GT(asked, PrefsSet("Target_RoomKey", 1)) << "asked for the door, the first objective still open";
  EXPECT_GT(notice, asked) << "the reward comes once the ad has been watched";
  EXPECT_EQ(marked, notice);
  // The line was drawn before for the key, so the search starts at the request to find the one
  // that leads to the door.
  const int drawn = FirstFrame(
      [](const json& e) {
        return e["event"] == "state" && e.value("object", "") == "HintPath" && e["value"].get<int>() >= 2;
      },
      asked);
  EXPECT_EQ(drawn, marked) << "the line leads to the door from the reward on";
  EXPECT_GT(PrefsSet("Target_BedroomDoor", 1), marked);
}

TEST_F(GuidanceScene, EachNewRoomIsReportedOnce) {
  std::vector<std::string> rooms;
  for (const json& e : Run().events)
    if (e["event"] == "analytics" && e.value("name", "") == "Location_details")
      rooms.push_back(e["params"]["sublocation"].get<std::string>());
  // Compares the whole list in order. The bedroom is there twice because he comes back to it; a
  // repeat while he stays in a room would make the list longer and fail.
  EXPECT_EQ(rooms, (std::vector<std::string>{"PlayerIn_Bedroom", "PlayerIn_Hall", "PlayerIn_Bedroom"}));
}

// The input turns them off one after the other, so the frames must rise in this order.
TEST_F(GuidanceScene, TogglesStoreTheirKeysOff) {
  const int music = PrefsSet("music_enabled", 0);
  const int sound = PrefsSet("sound_enabled", 0);
  const int vibration = PrefsSet("vibration_enabled", 0);
  EXPECT_GT(music, 0);
  EXPECT_GT(sound, music);
  EXPECT_GT(vibration, sound);
  EXPECT_GT(FirstFrame([](const json& e) {
              return e["event"] == "ui" && e.value("sprite", "") == "sprites/MusicOff";
            }),
            0)
      << "the music button shows off";
}

TEST_F(GuidanceScene, FirstPlayMinuteIsStoredAs102) {
  // The value is stored as text: the JSON string "102" doesn't equal the number 102.
  const int stored = PrefsSet("SavedLevelString", "102");
  ASSERT_GT(stored, 0);
  // FirstFrame gives a frame number only, so the event is looked up again for its time in seconds.
  for (const json& e : Run().events)
    if (e["frame"].get<int>() == stored && e["event"] == "prefs" && e.value("key", "") == "SavedLevelString") {
      EXPECT_GE(e["t"].get<double>(), 60.0) << "a minute of game time, the settings' pause not counted";
      EXPECT_LT(e["t"].get<double>(), 60.1);
    }
}

TEST_F(GuidanceScene, HallLampBlinksEverySecond) {
  std::vector<double> switches;
  for (const json& e : Run().events)
    if (e["event"] == "state" && e.value("object", "") == "HallLamp" && e.value("field", "") == "light")
      switches.push_back(e["t"].get<double>());
  ASSERT_GE(switches.size(), 20u);
  // Checks the first five gaps, which need six entries; the assertion above makes sure they exist.
  for (size_t i = 1; i < 6; ++i) EXPECT_NEAR(switches[i] - switches[i - 1], 1.0, 0.02) << i;
}

}  // namespace
