// The cutscene controller and the ending: tap to play, the skip, the way out, the wipe.
#include <gtest/gtest.h>

#include <string>

#include "ads/AdsHandler.h"
#include "ads/CorvaneDataManager.h"
#include "audio/ApplicationManager.h"
#include "audio/Music.h"
#include "audio/SoundManager.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "flow/AnimToTimeline.h"
#include "flow/EndSceneManager.h"
#include "game_world.h"

namespace {

// A cutscene of `seconds` with one subtitle, and the scenes it sits between.
std::string CutsceneScene(double seconds, bool withTimeline, bool directAds) {
  // Leaving out this reference only unlinks the controller; the PlayableDirector component is
  // still in the scene, with playOnAwake off.
  const std::string director = withTimeline ? R"(, "timelineDirector": {"ref": "Cutscene"})" : "";
  return R"({"objects": [
    {"name": "Tuning", "components": [{"type": "CorvaneDataManager", "_ServerGameData": {"isDirectAdsEnable": )" +
         std::string(directAds ? "true" : "false") + R"(}}]},
    {"name": "Ads", "components": [{"type": "AdsHandler"}]},
    {"name": "Music", "components": [{"type": "AudioSource", "playOnAwake": false, "loop": true},
      {"type": "Music", "audioSource": {"ref": "Music"}, "musicClips": ["clips/LoadingMusic", "clips/GameplayMusic"]}]},
    {"name": "Effects", "components": [{"type": "AudioSource", "playOnAwake": false, "mute": true},
      {"type": "SoundManager", "audioSource": {"ref": "Effects"}, "loopAudioSource": {"ref": "Effects"}}]},
    {"name": "Camera2", "components": [{"type": "Camera"}]},
    {"name": "Skip"}, {"name": "Tap"}, {"name": "Title"}, {"name": "Rules"},
    {"name": "Line", "components": [{"type": "Text"}]},
    {"name": "Ambience", "components": [{"type": "AudioSource", "playOnAwake": false}]},
    {"name": "Cutscene", "components": [
      {"type": "PlayableDirector", "playOnAwake": false, "playableAsset": "timelines/test_cut_)" +
         std::to_string(static_cast<int>(seconds)) + R"(", "bindings": [{"track": "Subtitles", "object": {"ref": "Line"}}]},
      {"type": "AnimToTimeline", "skipbtn": {"ref": "Skip"}, "_secondCamera": {"ref": "Camera2"},
       "_taptoplay": {"ref": "Tap"}, "_actescape": {"ref": "Title"}, "rules": {"ref": "Rules"},
       "bgSound": {"ref": "Ambience"})" + director + R"(}]}]})";
}

// Registers the asset that the scene JSON names, so it has to run before the scene is loaded. The
// id keeps only the whole seconds, as CutsceneScene does: 12.0 gives timelines/test_cut_12. An id
// that is already registered is left alone, which lets several tests share one length; lengths
// such as 12.2 and 12.8 would share an id too, and the first one registered would win.
void AddTimeline(double seconds) {
  const std::string id = "timelines/test_cut_" + std::to_string(static_cast<int>(seconds));
  if (engine::AssetDatabase::Find(id)) return;
  auto t = std::make_unique<engine::TimelineAsset>();
  t->id = id;
  t->duration = seconds;
  engine::TimelineClip line;
  // The subtitle runs from second 1 to second 3, inside even the shortest timeline used here,
  // which lasts 6 seconds.
  line.start = 1;
  line.duration = 2;
  line.text = "Upstairs, now.";
  t->AddTrack("Subtitles", engine::TimelineTrackType::Subtitle).clips.push_back(line);
  engine::AssetDatabase::Add(std::move(t));
}

// The ads the game asked for (the SDKs' own calls are traced as "ad" too).
std::vector<nlohmann::json> Requests(engine::testing::World& world) {
  std::vector<nlohmann::json> out;
  for (const auto& e : world.trace().OfKind("ad"))
    if (e.contains("request")) out.push_back(e);
  return out;
}

class CutsceneTest : public ::testing::Test {
 protected:
  // Cut sits at index 0, so the scene after it is dev/Hello at index 1. The third entry is there
  // to expose a double advance: leaving twice would end in dev/MotherCycle.
  void SetUp() override { engine::SceneManager::SetBuildList({"Cut", "dev/Hello", "dev/MotherCycle"}); }
  // The build list is static and outlives the fixture, so the regular settings are loaded again
  // for the tests that follow, which open scenes by their real names.
  void TearDown() override {
    std::string error;
    engine::SceneManager::LoadBuildSettings(error);
  }
  // Registers the timeline first, then loads the scene that refers to it, and steps one frame so
  // the components have started before the test acts. The cut and director pointers belong to
  // objects of the Cut scene, so use them only until a step has switched scenes.
  void Load(double seconds, bool withTimeline = true, bool directAds = false) {
    AddTimeline(seconds);
    ASSERT_TRUE(world.LoadSceneJson(CutsceneScene(seconds, withTimeline, directAds), "Cut")) << world.error();
    cut = world.Find("Cutscene")->GetComponent<AnimToTimeline>();
    director = world.Find("Cutscene")->GetComponent<engine::PlayableDirector>();
    world.Step(1);
  }
  // False covers both an inactive object and one that does not exist in the current scene. Only
  // the object's own flag is read, not that of a parent.
  bool Shown(const char* name) const { return world.Find(name) && world.Find(name)->activeSelf(); }
  std::string Active() const { return engine::SceneManager::GetActiveScene().name; }
  size_t Ads(const std::string& location) {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise; a request without a location counts as an
    // empty one.
    for (const auto& e : Requests(world)) n += e.value("location", "") == location;
    return n;
  }

  gametest::GameWorld world;
  AnimToTimeline* cut = nullptr;
  engine::PlayableDirector* director = nullptr;
};

TEST_F(CutsceneTest, TheTitleWaitsForTheTapThenTheTimelinePlaysWithTheSkipTenSecondsLater) {
  // Both values are set before Load because the cutscene reacts to them as it starts: the target
  // frame rate follows the 75 Hz screen, and the flag begins false so that finding it true
  // afterwards proves the start raised it.
  engine::Screen::SetRefreshRate(75);
  ApplicationManager::isDeleteData = false;
  Load(30);
  EXPECT_EQ(engine::Application::targetFrameRate, 75);
  // The scene file creates this source muted, so an unmuted one shows that the start of the
  // cutscene changed it.
  EXPECT_FALSE(SoundManager::instance->audioSource->mute);
  EXPECT_TRUE(ApplicationManager::isDeleteData);
  EXPECT_FALSE(Shown("Skip"));
  EXPECT_FALSE(Shown("Camera2"));
  EXPECT_EQ(director->state(), engine::PlayState::Stopped);
  world.StepSeconds(20);  // the title holds for as long as nobody taps
  EXPECT_EQ(director->state(), engine::PlayState::Stopped);
  EXPECT_TRUE(Shown("Title"));

  cut->PlayTimeline();
  EXPECT_EQ(director->state(), engine::PlayState::Playing);
  EXPECT_TRUE(Shown("Camera2"));
  EXPECT_FALSE(Shown("Tap"));
  EXPECT_FALSE(Shown("Title"));
  EXPECT_FALSE(Shown("Rules"));
  EXPECT_FLOAT_EQ(world.Find("Ambience")->GetComponent<engine::AudioSource>()->volume, 0.5f);
  // The two calls bracket the ten-second mark: 9.9 seconds is still short of it, and two more
  // frames of 0.1 reach about 10.1, which leaves room for rounding in the summed steps.
  world.StepSeconds(9.9f, 0.1f);
  EXPECT_FALSE(Shown("Skip"));
  world.Step(2, 0.1f);
  EXPECT_TRUE(Shown("Skip"));
  EXPECT_EQ(Music::instance->currentTrack(), Music::Type::GameplaySound);
}

TEST_F(CutsceneTest, TheEndLoadsTheNextSceneInBuildOrderWithTheFirstCutsceneInterstitial) {
  Load(12, true, /*directAds=*/true);
  cut->PlayTimeline();
  // hasLeft turns true when the load is requested, one frame before the switch, so the loop stops
  // while Cut is still active. That is the moment at which the interstitial must already be in the
  // trace.
  world.StepUntil([&] { return cut->hasLeft(); }, 2000);
  EXPECT_EQ(Ads("FirstCutscene"), 1u);  // in the same call as the load request
  EXPECT_EQ(Active(), "Cut");
  world.Step(1);
  EXPECT_EQ(Active(), "dev/Hello");
}

TEST_F(CutsceneTest, ASkipWithNoAdDoesNothingAndTheEndThenBringsNoInterstitial) {
  Load(12);
  cut->PlayTimeline();
  // At 10.5 seconds the skip is already on offer and the 12-second timeline is still playing. The
  // later 2.0 seconds bring the total beyond 12.5, past the end.
  world.StepSeconds(10.5f);
  cut->Skip();
  world.Step(5);
  EXPECT_EQ(Active(), "Cut");
  EXPECT_EQ(director->state(), engine::PlayState::Playing);
  EXPECT_TRUE(Requests(world).empty());
  world.StepSeconds(2.0f);
  EXPECT_EQ(Active(), "dev/Hello");
  EXPECT_TRUE(Requests(world).empty());
}

TEST_F(CutsceneTest, TheCutsceneLeavesOnceForTheSceneAfterItsOwnWhateverComesLate) {
  Load(12, true, /*directAds=*/true);
  cut->PlayTimeline();
  EXPECT_EQ(cut->nextSceneIndex(), 1);
  cut->Skip();  // the rewarded request goes out; its reward comes later
  world.StepUntil([&] { return cut->hasLeft(); }, 2000);
  EXPECT_EQ(Ads("FirstCutscene"), 0u) << "a skip asked for is watched: no end interstitial";
  // Called directly in place of the reward callback. The cutscene has already left, so this call
  // must not advance again to index 2.
  cut->ChangeSceneNow();  // the reward arriving after the end
  world.Step(1);
  EXPECT_EQ(Active(), "dev/Hello");
  // The extra frames give a second, wrongly requested load time to take effect before the scene is
  // checked again.
  world.Step(3);
  EXPECT_EQ(Active(), "dev/Hello") << "never the scene after the next";
}

TEST_F(CutsceneTest, TheRewardOfTheSkipLeavesAtOnceAndTheTimelineEndAddsNothing) {
  Load(30, true, /*directAds=*/true);
  cut->PlayTimeline();
  world.StepSeconds(11);
  cut->ChangeSceneNow();
  // Both ways out are called in the same frame, before the scene switches. The first one has to
  // win: with direct ads on, an end handled as usual would request the FirstCutscene interstitial,
  // so the empty request list shows that the second call did nothing. At 11 of 30 seconds the
  // timeline cannot have ended by itself.
  cut->OnTimeLineEnd(director);
  world.Step(1);
  EXPECT_EQ(Active(), "dev/Hello");
  EXPECT_TRUE(Requests(world).empty());
}

TEST_F(CutsceneTest, WithoutATimelineThePlayOnlyStartsTheGameplayMusicAndNoSkipIsEverShown) {
  Load(30, /*withTimeline=*/false);
  // Hidden by hand so that seeing it later could only mean the cutscene had shown it. The 40
  // seconds below outlast both the ten-second skip delay and the 30-second timeline.
  world.Find("Skip")->SetActive(false);
  cut->PlayTimeline();
  EXPECT_TRUE(Shown("Tap"));
  EXPECT_TRUE(Shown("Title"));
  world.StepSeconds(40);
  EXPECT_FALSE(Shown("Skip"));
  EXPECT_EQ(Active(), "Cut");
  EXPECT_EQ(Music::instance->currentTrack(), Music::Type::GameplaySound);
}

// ---- the ending ----

constexpr const char* kEnding = R"({"objects": [
  {"name": "Tuning", "components": [{"type": "CorvaneDataManager", "_ServerGameData": {"isDirectAdsEnable": true}}]},
  {"name": "Ads", "components": [{"type": "AdsHandler"}]},
  {"name": "Ending", "components": [
    {"type": "EndSceneManager", "_restartbtn": {"ref": "Restart"}, "_quitbtn": {"ref": "Quit"},
     "_victoryTxt": {"ref": "Victory"}, "_endtimelineDirector": {"ref": "Ending"}},
    {"type": "PlayableDirector", "playableAsset": "timelines/test_cut_6"}]},
  {"name": "Restart"}, {"name": "Quit"}, {"name": "Victory"}]})";

TEST(EndSceneTest, TheEndingErasesEveryKeyThenOffersRestartAndQuitAfterItsTimeline) {
  gametest::GameWorld world;
  // The keys cover strings, whole numbers and a float, and mix progress with a settings value, so
  // the empty key list after one frame shows a complete wipe rather than a removal of chosen keys.
  engine::Prefs::SetString("InventoryData", R"({"keys":[1,2]})");
  engine::Prefs::SetInt("isTutorial", 1);
  engine::Prefs::SetInt("Door_1", 1);
  engine::Prefs::SetFloat("sensivitySliderSensivitySetup", 7.0f);
  engine::Prefs::SetInt("FailedAttempts", 2);
  AddTimeline(6);
  ASSERT_TRUE(world.LoadSceneJson(kEnding, "EndingCutScene")) << world.error();
  world.Step(1);
  EXPECT_TRUE(engine::Prefs::Keys().empty());
  for (const char* name : {"Restart", "Quit", "Victory"}) EXPECT_FALSE(world.Find(name)->activeSelf()) << name;
  // With the single frame before it this stays just short of the 6-second timeline, and the next
  // 0.2 seconds carry it past the end. The buttons and the ad request must therefore come from the
  // end of the timeline, not from the start of the scene.
  world.StepSeconds(5.9f);
  EXPECT_FALSE(world.Find("Victory")->activeSelf());
  EXPECT_TRUE(Requests(world).empty());
  world.StepSeconds(0.2f);
  for (const char* name : {"Restart", "Quit", "Victory"}) EXPECT_TRUE(world.Find(name)->activeSelf()) << name;
  auto ads = Requests(world);
  ASSERT_EQ(ads.size(), 1u);
  EXPECT_EQ(ads[0]["location"], "GameComplete");
}

TEST(EndSceneTest, RestartAsksForItsInterstitialAndOpensTheHouseWithNoKeysAndNoTutorialFlag) {
  gametest::GameWorld world;
  engine::Prefs::SetInt("isTutorial", 1);
  engine::Prefs::SetString("InventoryData", R"({"keys":[9]})");
  AddTimeline(6);
  ASSERT_TRUE(world.LoadSceneJson(kEnding, "EndingCutScene")) << world.error();
  // Runs past the 6-second timeline, so the GameComplete request is already in the trace. That is
  // why the restart request is looked for at the back of the list rather than as the only entry.
  world.StepSeconds(7);
  world.Find("Ending")->GetComponent<EndSceneManager>()->Restart();
  auto ads = Requests(world);
  ASSERT_FALSE(ads.empty());
  EXPECT_EQ(ads.back()["location"], "Restart");
  world.Step(1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "GamePlay");
  // Checked after the GamePlay scene has become active, so the keys must have been erased by the
  // ending and not written again by the scene's first frame.
  EXPECT_FALSE(engine::Prefs::HasKey("isTutorial"));
  EXPECT_FALSE(engine::Prefs::HasKey("InventoryData"));
}

TEST(EndSceneTest, QuitEndsTheProgram) {
  gametest::GameWorld world;
  AddTimeline(6);
  ASSERT_TRUE(world.LoadSceneJson(kEnding, "EndingCutScene")) << world.error();
  world.Step(1);
  // Confirms the flag is clear beforehand, so the later true comes from Quit. Quitting only
  // records a request, which is why the test can go on and read it.
  EXPECT_FALSE(engine::Application::isQuitRequested());
  world.Find("Ending")->GetComponent<EndSceneManager>()->Quit();
  EXPECT_TRUE(engine::Application::isQuitRequested());
}

}  // namespace

namespace {

// Restart from the failure panel reloads the opening over the services the first run kept.
TEST(CutsceneReloadTest, TheOpeningLoadedAgainOverItsKeptServicesPlaysAndLeavesForTheLoadingScreen) {
  gametest::GameWorld world;
  ASSERT_TRUE(world.LoadScene("StartingCutScene")) << world.error();
  world.Step(10);
  // Remembered as a plain pointer to compare after the reload: the same address means the service
  // survived the scene change and was not replaced by the one the reloaded scene brings.
  SoundManager* kept = SoundManager::instance.get();
  kept->audioSource->mute = true;  // as the failure panel leaves it
  engine::SceneManager::LoadScene("StartingCutScene");
  world.Step(2);
  ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "StartingCutScene");
  EXPECT_EQ(SoundManager::instance.get(), kept);
  EXPECT_FALSE(kept->audioSource->mute);
  auto* cut = engine::FindObjectOfType<AnimToTimeline>();
  ASSERT_NE(cut, nullptr);
  // Unlike the kept services, the cutscene controller must not survive the reload. A leftover one
  // would be a second controller able to leave the scene.
  EXPECT_EQ(engine::FindObjectsOfType<AnimToTimeline>().size(), 1u);
  EXPECT_EQ(cut->nextSceneIndex(), 1);
  cut->PlayTimeline();
  // The limit is 2700 frames, which is 45 seconds at 60 frames per second; the wait ends as soon
  // as Loading becomes the active scene, and running out of frames fails the test.
  EXPECT_TRUE(world.StepUntil([&] { return engine::SceneManager::GetActiveScene().name == "Loading"; }, 60 * 45));
  EXPECT_EQ(Music::instance->currentTrack(), Music::Type::GameplaySound);
}

}  // namespace
