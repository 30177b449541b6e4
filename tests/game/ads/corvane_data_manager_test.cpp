// The remote tuning record as configured on the manager's object, and its single copy.
#include <gtest/gtest.h>

#include "ads/CorvaneDataManager.h"
#include "game_world.h"

namespace {

const char* kScene = R"({"objects": [
  {"name": "Tuning", "components": [{"type": "CorvaneDataManager", "debugChangeString": true,
    "_ServerGameData": {"isDirectAdsEnable": true, "firstAdAfter": 45, "minTimer": 25, "maxTimer": 20}}]},
  {"name": "Later", "components": [{"type": "CorvaneDataManager",
    "_ServerGameData": {"minTimer": 1, "maxTimer": 2}}]}
]})";

TEST(CorvaneDataManagerTest, ConfiguredValuesAreHeldAsGivenAndTheFirstCopySurvives) {
  gametest::GameWorld world;
  ASSERT_TRUE(world.LoadSceneJson(kScene)) << world.error();
  world.Step(1);
  CorvaneDataManager* data = CorvaneDataManager::Instance.get();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->gameObject()->name(), "Tuning");
  EXPECT_EQ(data->gameObject()->sceneName(), "DontDestroyOnLoad");
  EXPECT_EQ(world.Find("Later"), nullptr) << "a second manager destroys itself";
  const ServerGameData& v = data->_ServerGameData;
  EXPECT_TRUE(v.isDirectAdsEnable);
  EXPECT_EQ(v.firstAdAfter, 45.0f);
  EXPECT_EQ(v.minTimer, 25.0f) << "bounds are kept as they come, even reversed";
  EXPECT_EQ(v.maxTimer, 20.0f);
  EXPECT_EQ(data->delayRemote, 6.0f);
  EXPECT_TRUE(data->debugChangeString);
  EXPECT_FALSE(data->isRemoteConfigReady);
}

TEST(CorvaneDataManagerTest, AMisspelledTuningFieldFailsTheSceneWithItsPath) {
  gametest::GameWorld world;
  EXPECT_FALSE(world.LoadSceneJson(R"({"objects": [{"name": "Tuning", "components": [
    {"type": "CorvaneDataManager", "_ServerGameData": {"minTimmer": 3}}]}]})"));
  EXPECT_NE(world.error().find("minTimmer"), std::string::npos) << world.error();
}

}  // namespace
