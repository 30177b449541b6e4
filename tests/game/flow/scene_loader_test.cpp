// The loading screen: a bar on game time, its percentage, the hint lines, the held activation.
#include "flow/SceneLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "game_world.h"

namespace {

// Builds the smallest scene the loader needs. The ref entries connect its three fields to the
// objects by name, so renaming an object here means changing its ref and the fixture's readers as
// well.
std::string LoadingScene(float loadTime) {
  return R"({"objects": [
    {"name": "Bar", "components": [{"type": "Image", "imageType": "Filled", "fillAmount": 0}]},
    {"name": "Percent", "components": [{"type": "Text"}]},
    {"name": "Hint", "components": [{"type": "Text"}]},
    {"name": "Loader", "components": [{"type": "SceneLoader", "sceneToLoad": "dev/Hello", "loadTime": )" +
         std::to_string(loadTime) + R"(,
      "progressBarImage": {"ref": "Bar"}, "percentageText": {"ref": "Percent"}, "randomText": {"ref": "Hint"}}]}]})";
}

class SceneLoaderTest : public ::testing::Test {
 protected:
  // Call this first in a test: loader is null until then, and the readers below look for objects
  // of this scene.
  void Load(float loadTime) {
    ASSERT_TRUE(world.LoadSceneJson(LoadingScene(loadTime), "Loading")) << world.error();
    loader = world.Find("Loader")->GetComponent<SceneLoader>();
  }
  // Finds the bar anew at each call, so it is meant for the time before dev/Hello takes over.
  float Fill() const { return world.Find("Bar")->GetComponent<engine::Image>()->fillAmount(); }
  std::string Percent() const { return world.Find("Percent")->GetComponent<engine::Text>()->text(); }
  std::string Hint() const { return world.Find("Hint")->GetComponent<engine::Text>()->text(); }
  std::string Active() const { return engine::SceneManager::GetActiveScene().name; }

  gametest::GameWorld world;
  SceneLoader* loader = nullptr;
};

TEST_F(SceneLoaderTest, ThePercentageRoundsHalvesToEvenAndANonPositiveLoadTimeIsAFinishedBar) {
  // One frame of `dt`: loadTime 4 keeps timer / loadTime exact in binary.
  struct Case {
    float loadTime, dt;
    const char* percent;
    float fill;
  };
  // The first two rows work as a pair: 2.5 and 3.5 become 2 and 4, while rounding halves up would
  // give 3 and 4, and cutting off the fraction 2 and 3. The last two rows cover the zero and
  // negative divisors.
  const Case cases[] = {
      {4.0f, 0.1f, "2%", 0.025f},   // 2.5 -> 2
      {4.0f, 0.14f, "4%", 0.035f},  // 3.5 -> 4
      {4.0f, 0.25f, "6%", 0.0625f},  // 6.25 -> 6
      {0.0f, 0.1f, "100%", 1.0f},
      {-2.0f, 0.1f, "100%", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("loadTime ") + std::to_string(c.loadTime) + ", dt " + std::to_string(c.dt));
    // Every case needs its own world, because elapsed time would otherwise carry over and the fill
    // would no longer be dt / loadTime.
    gametest::GameWorld fresh;
    ASSERT_TRUE(fresh.LoadSceneJson(LoadingScene(c.loadTime), "Loading")) << fresh.error();
    fresh.Step(1, c.dt);
    EXPECT_EQ(fresh.Find("Percent")->GetComponent<engine::Text>()->text(), c.percent);
    EXPECT_FLOAT_EQ(fresh.Find("Bar")->GetComponent<engine::Image>()->fillAmount(), c.fill);
  }
}

TEST_F(SceneLoaderTest, TheNextSceneTakesOverOnTheFrameAfterTheBarIsFullNeverEarlier) {
  Load(5.0f);
  world.Step(19, 0.25f);  // 4.75 s: the load itself is long done, the gate still shut
  EXPECT_EQ(Active(), "Loading");
  EXPECT_EQ(Percent(), "95%");
  world.Step(1, 0.25f);  // 5 s: full, gate opened
  EXPECT_EQ(Percent(), "100%");
  EXPECT_FLOAT_EQ(Fill(), 1.0f);
  // Opening the gate and changing scene are separate frames, so the player sees the full bar for
  // one frame.
  EXPECT_EQ(Active(), "Loading");
  world.Step(1, 0.25f);
  EXPECT_EQ(Active(), "dev/Hello");
}

TEST_F(SceneLoaderTest, ThePauseFreezesTheBarAndTheHintLines) {
  Load(5.0f);
  world.Step(4, 0.25f);
  const float fill = Fill();
  // Emptied here so that the later check counts only text written during the pause.
  world.trace().Clear();
  // timeScale is static, so it has to be set back before the bar can run again.
  engine::Time::timeScale = 0.0f;
  world.Step(40, 0.25f);  // 10 s of real time
  EXPECT_FLOAT_EQ(Fill(), fill);
  EXPECT_EQ(Percent(), "20%");
  EXPECT_EQ(Active(), "Loading");
  EXPECT_TRUE(world.trace().OfKind("text").empty());
  engine::Time::timeScale = 1.0f;
  // One second passed before the pause and 16 x 0.25 = 4 s pass now, which fills the 5 s bar; the
  // scene then needs one more frame.
  world.Step(16, 0.25f);  // 5 s of game time in all
  EXPECT_EQ(Active(), "Loading");
  world.Step(1, 0.25f);
  EXPECT_EQ(Active(), "dev/Hello");
}

TEST_F(SceneLoaderTest, TheHintIsOneOfTheTwentyOneLinesShownAtOnceAndChangedEveryTwoSeconds) {
  // The test runs for about 82 s of game time, so a load time of 1000 s keeps the loader from
  // leaving the scene.
  Load(1000.0f);
  world.Step(1, 0.25f);
  ASSERT_EQ(loader->loadingMessages.size(), 21u);
  EXPECT_EQ(loader->loadingMessages.front(), "Parents are watching...");
  EXPECT_EQ(loader->loadingMessages[10], "You\u2019re almost out... or are you?");
  EXPECT_EQ(loader->loadingMessages.back(), "Whispers in the dark...");
  const auto& lines = loader->loadingMessages;
  // Picks at 0, 2, 4, ... s; a pick may repeat the previous line, so count the distinct ones seen.
  std::vector<std::string> seen{Hint()};
  for (int i = 0; i < 40; ++i) {
    // 8 x 0.25 = 2 s, so each sample follows exactly one new pick.
    world.Step(8, 0.25f);
    seen.push_back(Hint());
  }
  for (const std::string& s : seen) EXPECT_NE(std::find(lines.begin(), lines.end(), s), lines.end()) << s;
  // std::unique drops only neighbouring duplicates, hence the sort. With 41 samples from 21 lines
  // an even choice would show about 18 different ones, so more than 10 leaves wide room for
  // chance.
  std::sort(seen.begin(), seen.end());
  EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 10);
  // Within one 2 s stretch the line holds.
  const std::string now = Hint();
  // 1.75 s is one frame short of the next pick.
  world.Step(7, 0.25f);
  EXPECT_EQ(Hint(), now);
}

}  // namespace
