// The guidance's timer events: the play-minute label, "Home", and the last area without its
// "PlayerIn_" prefixes, as the door bell sends them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "analytics/AnalyticsManager.h"
#include "audio/ApplicationManager.h"
#include "enemy/DoorBell.h"
#include "engine/prefs.h"
#include "engine/services.h"
#include "game_world.h"
#include "world/TargetIndicatorManager.h"

namespace {

// Checks the room name on its own as a plain string function, then end to end: a bell is rung in a
// loaded scene and the analytics event it leaves in the trace is read back field by field. The
// second test keeps its data in a temporary directory of its own.
TEST(TimerEventTest, SubLocationDropsEveryPlayerInPrefix) {
  struct Case {
    const char* area;
    const char* sub;
  };
  // The last case pins a single pass: cutting "PlayerIn_" out of "PlayerPlayerIn_In_" joins
  // "Player" and "In_" into a new "PlayerIn_", which must stay. Repeating until no prefix is left
  // would give an empty string.
  for (Case c : {Case{"PlayerIn_Kitchen", "Kitchen"}, Case{"Kitchen", "Kitchen"}, Case{"", ""},
                 Case{"PlayerIn_PlayerIn_Hall", "Hall"}, Case{"Garden_PlayerIn_Shed", "Garden_Shed"},
                 Case{"PlayerPlayerIn_In_", "PlayerIn_"}}) {
    EXPECT_EQ(TargetIndicatorManager::SubLocation(c.area), c.sub) << c.area;
  }
}

TEST(TimerEventTest, RingingTheBellSendsItsFunnelNameWithTheMinuteLabelAndRoom) {
  engine::Services::Reset();
  std::string tmpl = (std::filesystem::temp_directory_path() / "sneakout-timer-event-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so from here tmpl holds the real directory name.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  engine::Services::SetDataDirectory(tmpl);
  {
    // The inner block destroys the world before the services are reset and the directory is
    // deleted.
    gametest::GameWorld world;
    ApplicationManager::ResetForTests();
    engine::Prefs::SetString("SavedLevelString", "103");  // the third play minute of an earlier run
    ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
      {"name": "Analytics", "components": [{"type": "AnalyticsManager"}, {"type": "AnalyticsStarter"}]},
      {"name": "Guidance", "components": [{"type": "TargetIndicatorManager"}]},
      {"name": "GM", "components": [{"type": "GameManager", "_targetIndicatorManager": {"ref": "Guidance"}}]},
      {"name": "Bell", "tag": "DoorBell", "components": [{"type": "DoorBell"},
        {"type": "EventName", "funnelEventName": "DoorBell"}]}]})"))
        << world.error();
    world.Step();
    // Set after the reset and the load, right before the bell, so that neither can replace it.
    ApplicationManager::LastStayArea = "PlayerIn_Kitchen";
    world.Find("Bell")->GetComponent<DoorBell>()->PlaybellSound();
    auto events = world.trace().OfKind("analytics");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "TimerEvent_details");
    EXPECT_EQ(events[0]["params"]["Obj_type"], "DoorBell");
    EXPECT_EQ(events[0]["params"]["level_ID"], "103");
    EXPECT_EQ(events[0]["params"]["location"], "Home");
    EXPECT_EQ(events[0]["params"]["sublocation"], "Kitchen");
  }
  engine::Services::Reset();
  std::filesystem::remove_all(tmpl);
}

}  // namespace
