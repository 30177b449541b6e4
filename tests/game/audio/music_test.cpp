// Music: the fading switch, the never-restart guard, the silent selection with music off;
// the preference keys and the shared flags.
#include <gtest/gtest.h>

#include "audio/ApplicationManager.h"
#include "audio/DonotDestroyOnLoad.h"
#include "audio/Music.h"
#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "game_world.h"

using engine::Prefs;

namespace {

// A clip's place in this list is the number of its Music::Type: the tests pair GameplaySound with
// clips[1] and BirdsSound with clips[2], so the names in SetUp and the enum have to stay in the
// same order.
class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ApplicationManager::ResetForTests();
    for (const char* name : {"Loading", "Gameplay", "Birds", "Kitchen"})
      clips.push_back(engine::AudioClip::Create(std::string("clips/TMusic") + name, 100.0f));
  }
  // The music player on a fresh channel at `volume`; enabling it starts the loading track.
  Music* Make(float volume = 1.0f) {
    auto* obj = world.Create("Music");
    // The object stays inactive until the channel and the clips are in place, because activating
    // it enables the player, which at once asks for the loading track and needs both.
    obj->SetActive(false);
    channel = obj->AddComponent<engine::AudioSource>();
    channel->playOnAwake = false;
    channel->volume = volume;
    auto* music = obj->AddComponent<Music>();
    music->audioSource = channel;
    for (auto* c : clips) music->musicClips.emplace_back(c);
    obj->SetActive(true);
    return music;
  }
  std::vector<std::string> Tracks() {
    std::vector<std::string> out;
    for (auto& e : world.trace().OfKind("music")) out.push_back(e["track"]);
    return out;
  }
  size_t MainPlays() {
    size_t n = 0;
    for (auto& e : world.trace().OfKind("sound"))
      if (e["mode"] == "main") ++n;
    return n;
  }

  gametest::GameWorld world;
  std::vector<engine::AudioClip*> clips;
  engine::AudioSource* channel = nullptr;
};

// The fade takes its first step inside Play and then lowers the volume by a fifth after each wait:
// 0.8 at once, 0.6 after 0.1 s, 0.4, 0.2, and 0.0 after 0.4 s. The fifth wait, ending at 0.5 s,
// starts the new clip and restores 1.0.
TEST_F(MusicTest, SwitchFadesInFiveStepsThenStartsTheNewTrackAtTheOldVolume) {
  Music* music = Make(1.0f);
  world.StepSeconds(1.0f, 0.05f);
  ASSERT_EQ(Tracks(), std::vector<std::string>{"LoadingSound"});
  world.trace().Clear();
  music->Play(Music::Type::BirdsSound);
  std::vector<float> volumes{channel->volume};
  // Twelve frames of 0.05 s make 0.6 s, one wait more than the fade needs. A wait spans two
  // frames, so a volume is noted only when it differs from the last one, which leaves six values.
  for (int i = 0; i < 12; ++i) {
    world.Step(1, 0.05f);
    if (channel->volume != volumes.back()) volumes.push_back(channel->volume);
  }
  ASSERT_EQ(volumes.size(), 6u);
  const float expected[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 1.0f};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(volumes[i], expected[i], 1e-5) << i;
  auto music_events = world.trace().OfKind("music");
  ASSERT_EQ(music_events.size(), 1u);
  EXPECT_EQ(music_events[0]["track"], "BirdsSound");
  EXPECT_NEAR(music_events[0]["t"].get<double>() - 1.0, 0.5, 0.051) << "five waits of 0.1 s";
  EXPECT_EQ(channel->clip.get(), clips[2]);
  EXPECT_TRUE(channel->isPlaying());
  EXPECT_EQ(music->currentTrack(), Music::Type::BirdsSound);
}

TEST_F(MusicTest, PlayingTheRunningTrackChangesNothing) {
  // A channel at 0.7 tells an untouched volume from one reset to 1.0 or lowered to 0.56 by a first
  // fade step.
  Music* music = Make(0.7f);
  world.StepSeconds(1.0f, 0.05f);
  music->Play(Music::Type::GameplaySound);
  world.StepSeconds(1.0f, 0.05f);
  const size_t plays = MainPlays();
  music->Play(Music::Type::GameplaySound);
  music->Play();
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_EQ(MainPlays(), plays) << "no restart";
  EXPECT_FLOAT_EQ(channel->volume, 0.7f) << "no fade";
}

// Stop leaves the loading track selected but the channel silent. The guard against restarts
// therefore has to ask whether the channel plays as well as whether the type matches, or this
// request would be ignored.
TEST_F(MusicTest, AStoppedTrackIsStartedAgainBySelectingIt) {
  Music* music = Make();
  world.StepSeconds(1.0f, 0.05f);
  music->Stop();
  EXPECT_FALSE(channel->isPlaying());
  music->Play(Music::Type::LoadingSound);
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_TRUE(channel->isPlaying());
  EXPECT_EQ(Tracks().back(), "LoadingSound");
}

TEST_F(MusicTest, FadeWaitsWhileTheGameIsPaused) {
  Music* music = Make();
  world.StepSeconds(1.0f, 0.05f);
  music->Play(Music::Type::KitchenSound);
  world.Step(1, 0.05f);
  engine::Time::timeScale = 0.0f;
  const float held = channel->volume;
  // Two seconds would be enough for four whole fades if the waits ran on unscaled time. The
  // current track is still the loading one because it changes only when the fade ends.
  world.StepSeconds(2.0f, 0.05f);
  EXPECT_EQ(channel->volume, held);
  EXPECT_EQ(music->currentTrack(), Music::Type::LoadingSound);
  engine::Time::timeScale = 1.0f;
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_EQ(music->currentTrack(), Music::Type::KitchenSound);
}

TEST_F(MusicTest, WithMusicOffTheGardenTrackIsSelectedSilentlyAndStartsWhenMusicIsBack) {
  Prefs::SetInt("music_enabled", 0);
  Music* music = Make();
  world.StepSeconds(1.0f, 0.05f);
  music->Play(Music::Type::BirdsSound);
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_FALSE(channel->isPlaying());
  EXPECT_EQ(channel->clip.get(), clips[2]);
  EXPECT_TRUE(Tracks().empty());
  music->SetEnabled(true, true);
  // 0.2 s is less than half a fade, so the selected clip has to start without going through the
  // five waits.
  world.StepSeconds(0.2f, 0.05f);
  EXPECT_EQ(Tracks(), std::vector<std::string>{"BirdsSound"}) << "not the track from before";
  EXPECT_EQ(channel->volume, 1.0f);
  EXPECT_EQ(Prefs::GetInt("music_enabled", -1), 1);
  music->SetEnabled(false, true);
  EXPECT_FALSE(channel->isPlaying()) << "music off stops the channel at once";
}

TEST_F(MusicTest, TheLatestRequestDecidesTheTrackWhenTwoSwitchesOverlap) {
  // A scene run on its own enables its music player (the loading track) in the same frame in
  // which its gameplay manager asks for the gameplay track.
  Music* music = Make();
  // Called before any frame runs, so the switch begun by enabling is still fading and has to be
  // dropped whole. The new switch must also return to the volume from before both: if it took over
  // 0.8, lowered by one step, the track would come back at 0.8.
  music->Play(Music::Type::GameplaySound);
  world.StepSeconds(2.0f, 0.05f);
  EXPECT_EQ(Tracks(), std::vector<std::string>{"GameplaySound"});
  EXPECT_EQ(channel->clip.get(), clips[1]);
  EXPECT_FLOAT_EQ(channel->volume, 1.0f);
  // A request during a running fade takes over from it.
  music->Play(Music::Type::BirdsSound);
  world.Step(2, 0.05f);
  music->Play(Music::Type::KitchenSound);
  world.StepSeconds(2.0f, 0.05f);
  EXPECT_EQ(Tracks(), (std::vector<std::string>{"GameplaySound", "KitchenSound"}));
  EXPECT_EQ(music->currentTrack(), Music::Type::KitchenSound);
}

// The audio root survives scene loads; the copy that comes with a reloaded scene destroys
// itself. Its music player must not take the player's music with it, wherever it sits.
TEST_F(MusicTest, AfterAReloadTheSurvivingPlayerKeepsTheInstanceAndHearsRequests) {
  const std::string clipList = R"(["clips/TMusicLoading", "clips/TMusicGameplay", "clips/TMusicBirds", "clips/TMusicKitchen"])";
  struct Case {
    const char* what;
    std::string root;
  };
  // Both roots hold the same music player. In the first it sits on a child, which goes when the
  // copy's root is destroyed; in the second it is listed ahead of the marker on the same object,
  // so it is enabled before the marker can remove the copy.
  const Case cases[] = {
      {"player on a child of the root",
       R"({"name": "AudioRoot", "components": [{"type": "DonotDestroyOnLoad"}], "children": [
          {"name": "Music", "components": [{"type": "AudioSource", "playOnAwake": false, "loop": true},
            {"type": "Music", "audioSource": {"ref": "AudioRoot/Music"}, "musicClips": )" + clipList + "}]}]}"},
      {"player enabled before the root's marker",
       R"({"name": "AudioRoot", "components": [{"type": "AudioSource", "playOnAwake": false, "loop": true},
          {"type": "Music", "audioSource": {"ref": "AudioRoot"}, "musicClips": )" + clipList + R"(},
          {"type": "DonotDestroyOnLoad"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gametest::GameWorld fresh;
    ASSERT_TRUE(fresh.LoadSceneJson(R"({"objects": [)" + c.root + "]}", "Loading")) << fresh.error();
    fresh.StepSeconds(1.0f, 0.05f);
    Music* survivor = Music::instance.get();
    ASSERT_NE(survivor, nullptr);
    // The house comes with its own copy of the root and asks for the gameplay track.
    const std::string house = R"({"objects": [)" + c.root + R"(, {"name": "GM", "components": [{"type": "GameManager"}]}]})";
    // Loaded twice, since the second load also shows that the copy removed after the first did not
    // clear the instance on its way out.
    for (int load = 0; load < 2; ++load) {
      ASSERT_TRUE(fresh.LoadSceneJson(house, "House")) << fresh.error();
      fresh.StepSeconds(1.0f, 0.05f);
      EXPECT_EQ(Music::instance.get(), survivor) << "load " << load;
    }
    ASSERT_NE(Music::instance.get(), nullptr);
    Music::instance->Play(Music::Type::BirdsSound);
    fresh.StepSeconds(1.0f, 0.05f);
    std::vector<std::string> tracks;
    for (auto& e : fresh.trace().OfKind("music")) tracks.push_back(e["track"]);
    // Each name appears once: the copies start no loading track of their own, and the second
    // house's gameplay request meets a track that is already running.
    EXPECT_EQ(tracks, (std::vector<std::string>{"LoadingSound", "GameplaySound", "BirdsSound"}));
  }
}

TEST_F(MusicTest, VibrationPreferenceIsCopiedIntoTheSharedFlag) {
  Music* music = Make();
  music->SetVibrationEnabled(true, true);
  EXPECT_TRUE(ApplicationManager::isVibrationOnoff);
  music->SetVibrationEnabled(false, false);
  EXPECT_TRUE(ApplicationManager::isVibrationOnoff) << "not applied without updateMusic";
  Music::UpdateVibrationSetting();
  EXPECT_FALSE(ApplicationManager::isVibrationOnoff);
}

TEST(PreferenceKeysTest, AbsentKeysReadOnAndOnlyOneMeansOn) {
  gametest::GameWorld world;
  EXPECT_TRUE(Music::IsEnabled());
  EXPECT_TRUE(Music::IsVibrationEnabled());
  struct Case {
    int stored;
    bool on;
  };
  // 2 and -1 tell a comparison with one from a test for nonzero, which would read them as on.
  for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    Prefs::SetInt("music_enabled", c.stored);
    Prefs::SetInt("vibration_enabled", c.stored);
    EXPECT_EQ(Music::IsEnabled(), c.on) << c.stored;
    EXPECT_EQ(Music::IsMuted(), !c.on) << c.stored;
    EXPECT_EQ(Music::IsVibrationEnabled(), c.on) << c.stored;
  }
  Prefs::DeleteAll();  // the ending scene and the punishment wrap do this
  EXPECT_TRUE(Music::IsEnabled());
  EXPECT_TRUE(Music::IsVibrationEnabled());
}

TEST(ApplicationManagerTest, GetBoolFallsBackOnlyWhenTheKeyIsAbsent) {
  gametest::GameWorld world;
  EXPECT_TRUE(ApplicationManager::GetBool("k", true));
  EXPECT_FALSE(ApplicationManager::GetBool("k", false));
  for (int stored : {0, 2}) {
    Prefs::SetInt("k", stored);
    EXPECT_FALSE(ApplicationManager::GetBool("k", true)) << stored;
  }
  ApplicationManager::SetBool("k", true);
  EXPECT_EQ(Prefs::GetInt("k", -1), 1);
  EXPECT_EQ(ApplicationManager::GetInt("absent"), 0);
  ApplicationManager::SetInt("n", 7);
  EXPECT_TRUE(ApplicationManager::HasKey("n"));
  EXPECT_EQ(ApplicationManager::GetInt("n"), 7);
}

TEST(ApplicationManagerTest, SurfaceStateKeepsAtMostOneFlagAndUnknownTextClearsAll) {
  ApplicationManager::ResetForTests();
  struct Case {
    const char* surface;
    bool grass, carpet, concrete;
  };
  for (Case c : {Case{"Grass", true, false, false}, Case{"Carpet", false, true, false},
                 Case{"Concrete", false, false, true}, Case{"Mud", false, false, false}}) {
    // Carpet is set first so that each case starts from the same known flag and has to end with
    // its own alone, whatever the case before it left.
    ApplicationManager::UpdateSurfaceState("Carpet");
    ApplicationManager::UpdateSurfaceState(c.surface);
    EXPECT_EQ(ApplicationManager::isOnGrass, c.grass) << c.surface;
    EXPECT_EQ(ApplicationManager::isOnCarpet, c.carpet) << c.surface;
    EXPECT_EQ(ApplicationManager::isOnConcrete, c.concrete) << c.surface;
  }
}

}  // namespace
