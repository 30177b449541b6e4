// The guidance's timer-event sub-location: the last area without its "PlayerIn_" prefixes.
#include <gtest/gtest.h>

#include "world/TargetIndicatorManager.h"

namespace {

TEST(TimerEventTest, SubLocationDropsEveryPlayerInPrefix) {
  struct Case {
    const char* area;
    const char* sub;
  };
  for (Case c : {Case{"PlayerIn_Kitchen", "Kitchen"}, Case{"Kitchen", "Kitchen"}, Case{"", ""},
                 Case{"PlayerIn_PlayerIn_Hall", "Hall"}, Case{"Garden_PlayerIn_Shed", "Garden_Shed"},
                 Case{"PlayerPlayerIn_In_", "PlayerIn_"}}) {
    EXPECT_EQ(TargetIndicatorManager::SubLocation(c.area), c.sub) << c.area;
  }
}

}  // namespace
