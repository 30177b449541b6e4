/*
 * Loads each punishment scene in turn, checks the chore text it shows, and steps frame by frame up
 * to the moment its stub asks for the next scene, then once more to see that scene become active.
 */
#include "tasks/PunishmentStub.h"

#include <gtest/gtest.h>

#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game_world.h"

namespace {

TEST(PunishmentStubTest, EachPunishmentSceneNamesItsChoreAndGoesBackToTheHouseAfterThreeSeconds) {
  struct Case {
    const char* scene;
    const char* chore;
  };
  const Case cases[] = {{"punish/Sweeping", "Punishment: sweep the floor"},
                        {"punish/Dishes", "Punishment: wash the dishes"},
                        {"punish/Laundry", "Punishment: fold the laundry"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    gametest::GameWorld world;
    ASSERT_TRUE(world.LoadScene(c.scene)) << world.error();
    auto* stub = world.Find("Punishment")->GetComponent<PunishmentStub>();
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(stub->nextScene, "dev/MotherCycleAway");
    // Replaced before the first step, after the scene's own value has been checked.
    stub->nextScene = "punish/Laundry";  // a scene of our own, to see the load happen
    world.Step(1, 0.05f);
    EXPECT_EQ(world.Find("Canvas/ChoreText")->GetComponent<engine::Text>()->text(), c.chore);
    // The wait counts from the first frame: 59 × 0.05 is 2.95 s, still short, and one more frame
    // makes 3 s.
    world.Step(59, 0.05f);  // 2.95 s after its first frame
    EXPECT_FALSE(engine::Runtime::Get().hasPendingLoad());
    world.Step(1, 0.05f);
    EXPECT_TRUE(engine::Runtime::Get().hasPendingLoad());
    // The request is only pending until the next step carries out the load.
    world.Step(1, 0.05f);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "punish/Laundry");
  }
}

}  // namespace
