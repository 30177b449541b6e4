// A button that reaches an objective counts it as a tap on it would: removed from the open
// objectives and saved.
#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "game_world.h"
#include "world/TargetIndicatorManager.h"
#include "world/house/ReachObjective.h"

namespace {

// Loads a scene with two guidance targets and two ReachObjective components, one of them without a
// target, then calls Reach on each directly, with no tap or UI involved. The guidance's target
// list and the saved preferences are then compared, so both the running state and the stored state
// are covered.
TEST(ReachObjectiveTest, TheButtonReachesItsObjectiveOnly) {
  gametest::GameWorld w;
  ASSERT_TRUE(w.LoadSceneJson(R"({"settings": {"navigation": false}, "objects": [
    {"name": "DigSite", "components": [{"type": "Target"}, {"type": "EventName", "funnelEventName": "DigSite"}]},
    {"name": "MainGate", "components": [{"type": "Target"}, {"type": "EventName", "funnelEventName": "MainGate"}]},
    {"name": "Guidance", "components": [{"type": "TargetIndicatorManager", "targets": [{"ref": "DigSite"}, {"ref": "MainGate"}]}]},
    {"name": "DigButton", "components": [{"type": "ReachObjective", "target": {"ref": "DigSite"}}]},
    {"name": "Loose", "components": [{"type": "ReachObjective"}]},
    {"name": "GameManager", "components": [{"type": "GameManager", "_targetIndicatorManager": {"ref": "Guidance"}}]}]})"))
      << w.error();
  w.Step(2);
  auto* guide = w.Find("Guidance")->GetComponent<TargetIndicatorManager>();
  ASSERT_EQ(guide->targets.size(), 2u);
  w.Find("Loose")->GetComponent<ReachObjective>()->Reach();  // no objective named: nothing happens
  EXPECT_EQ(guide->targets.size(), 2u);
  w.Find("DigButton")->GetComponent<ReachObjective>()->Reach();
  // Stops the test here if the count is wrong, since the next line indexes the list.
  ASSERT_EQ(guide->targets.size(), 1u);
  EXPECT_EQ(guide->targets[0]->gameObject()->name(), "MainGate");
  // The key is "Target_" plus the funnel name. The default of 0 makes a key that was never written
  // read as not reached.
  EXPECT_EQ(engine::Prefs::GetInt("Target_DigSite", 0), 1);
  EXPECT_EQ(engine::Prefs::GetInt("Target_MainGate", 0), 0);
}

}  // namespace
