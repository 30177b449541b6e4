// The music, sound, vibration and headphone buttons of the settings screen, and the click-sound
// binder.
#include <gtest/gtest.h>

#include "audio/ApplicationManager.h"
#include "audio/Music.h"
#include "audio/SoundManager.h"
#include "audio/buttons/ButtonClickSound.h"
#include "audio/buttons/ButtonHrtfToggle.h"
#include "audio/buttons/ButtonMusicToggle.h"
#include "audio/buttons/ButtonSoundToggle.h"
#include "audio/buttons/ButtonVibrationToggle.h"
#include "engine/audio.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "game_world.h"

using engine::Prefs;

namespace {

// A music player, the two effect channels and the four buttons, each with its two sprites.
const char* kScene = R"({"objects": [
  {"name": "Music", "components": [{"type": "AudioSource", "playOnAwake": false, "loop": true},
    {"type": "Music", "audioSource": {"ref": "Music"}, "musicClips": ["clips/ButtonClick"]}]},
  {"name": "Sounds", "components": [
    {"type": "SoundManager", "audioSource": {"ref": "Sounds/Effects"}, "loopAudioSource": {"ref": "Sounds/Loop"}}],
   "children": [{"name": "Effects", "components": [{"type": "AudioSource", "playOnAwake": false}]},
                {"name": "Loop", "components": [{"type": "AudioSource", "playOnAwake": false}]}]},
  {"name": "MusicButton", "components": [{"type": "Image"}, {"type": "Button"},
    {"type": "ButtonMusicToggle", "on": "sprites/MusicOn", "off": "sprites/MusicOff"}]},
  {"name": "SoundButton", "components": [{"type": "Image"}, {"type": "Button"},
    {"type": "ButtonSoundToggle", "on": "sprites/SoundOn", "off": "sprites/SoundOff"}]},
  {"name": "VibrationButton", "components": [{"type": "Image"}, {"type": "Button"},
    {"type": "ButtonVibrationToggle", "on": "sprites/VibrationOn", "off": "sprites/VibrationOff"}]},
  {"name": "HeadphonesButton", "components": [{"type": "Image"}, {"type": "Button"},
    {"type": "ButtonHrtfToggle", "on": "sprites/HeadphonesOn", "off": "sprites/HeadphonesOff"}]}]})";

class ToggleButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override { ApplicationManager::ResetForTests(); }
  // Builds the scene again from the same text, so a test can call it a second time to see what
  // freshly set up buttons read from the store. The frame that follows lets them choose their
  // sprites.
  void Load() {
    ASSERT_TRUE(world.LoadSceneJson(kScene)) << world.error();
    world.Step();
  }
  std::string Shown(const char* button) {
    // A button whose sprite is not set shows as "none", so it cannot pass for on or off.
    engine::Sprite* s = world.Find(button)->GetComponent<engine::Image>()->sprite.get();
    return s ? s->id : "none";
  }
  void Click(const char* button) { world.Find(button)->GetComponent<engine::Button>()->onClick.Invoke(); }
  engine::AudioSource* Source(const char* path) { return world.Find(path)->GetComponent<engine::AudioSource>(); }

  gametest::GameWorld world;
};

// Nothing is stored yet, so the sprites and the static readers must agree that an absent key means
// on.
TEST_F(ToggleButtonsTest, FirstStartShowsEverythingOn) {
  Load();
  EXPECT_EQ(Shown("MusicButton"), "sprites/MusicOn");
  EXPECT_EQ(Shown("SoundButton"), "sprites/SoundOn");
  EXPECT_EQ(Shown("VibrationButton"), "sprites/VibrationOn");
  EXPECT_TRUE(Music::IsEnabled());
  EXPECT_TRUE(SoundManager::IsEnabled());
  EXPECT_TRUE(Music::IsVibrationEnabled());
}

// Headphone sound is the one choice that starts off; the window follows the stored key.
TEST_F(ToggleButtonsTest, HeadphoneButtonStartsOffAndKeepsEachClick) {
  Load();
  EXPECT_EQ(Shown("HeadphonesButton"), "sprites/HeadphonesOff");
  EXPECT_FALSE(Prefs::HasKey("hrtf_enabled")) << "nothing is stored before a click";
  // Cleared so that the count below covers this click alone: one write of 1, not a second one from
  // another path.
  world.trace().Clear();
  Click("HeadphonesButton");
  EXPECT_EQ(Prefs::GetInt("hrtf_enabled", -1), 1);
  EXPECT_EQ(Shown("HeadphonesButton"), "sprites/HeadphonesOn");
  // The click has to save as well as set, or the choice would be lost if the program ended here.
  EXPECT_FALSE(Prefs::HasUnsavedChanges());
  int traced = 0;
  for (const auto& e : world.trace().OfKind("prefs"))
    if (e.value("key", "") == "hrtf_enabled" && e.value("value", -1) == 1) ++traced;
  EXPECT_EQ(traced, 1);
  Click("HeadphonesButton");
  EXPECT_EQ(Prefs::GetInt("hrtf_enabled", -1), 0);
  EXPECT_EQ(Shown("HeadphonesButton"), "sprites/HeadphonesOff");
  // Asked for on the command line last time (sneakout --hrtf on), it shows on.
  Prefs::SetInt("hrtf_enabled", 1);
  Load();
  EXPECT_EQ(Shown("HeadphonesButton"), "sprites/HeadphonesOn");
}

TEST_F(ToggleButtonsTest, StoredValuesOtherThanOneShowOff) {
  struct Case {
    int stored;
    const char* shown;
  };
  // Only one counts as on, so 2 and -1 have to show the off sprite. The scene is loaded once per
  // value because a button reads the store when it is set up.
  for (Case c : {Case{1, "sprites/MusicOn"}, Case{0, "sprites/MusicOff"}, Case{2, "sprites/MusicOff"},
                 Case{-1, "sprites/MusicOff"}}) {
    Prefs::SetInt("music_enabled", c.stored);
    Load();
    EXPECT_EQ(Shown("MusicButton"), c.shown) << "music_enabled " << c.stored;
  }
}

// The button keeps three things in step: the stored key, its sprite and the mute of both channels.
// The second click has to derive its new value from the state left by the first.
TEST_F(ToggleButtonsTest, SoundButtonMutesBothChannelsAndTwoClicksRestore) {
  Load();
  Click("SoundButton");
  EXPECT_EQ(Prefs::GetInt("sound_enabled", -1), 0);
  EXPECT_EQ(Shown("SoundButton"), "sprites/SoundOff");
  EXPECT_TRUE(Source("Sounds/Effects")->mute);
  EXPECT_TRUE(Source("Sounds/Loop")->mute);
  Click("SoundButton");
  EXPECT_EQ(Prefs::GetInt("sound_enabled", -1), 1);
  EXPECT_EQ(Shown("SoundButton"), "sprites/SoundOn");
  EXPECT_FALSE(Source("Sounds/Effects")->mute);
  EXPECT_FALSE(Source("Sounds/Loop")->mute);
}

TEST_F(ToggleButtonsTest, MusicButtonStopsTheTrackAndStartsItAgain) {
  Load();
  world.StepSeconds(1.0f);  // the loading track from the player's enabling
  // The channel loops, so isPlaying stays true however short its one clip is, and false after the
  // click can only mean that the track was stopped.
  ASSERT_TRUE(Source("Music")->isPlaying());
  Click("MusicButton");
  EXPECT_EQ(Prefs::GetInt("music_enabled", -1), 0);
  EXPECT_FALSE(Source("Music")->isPlaying());
  Click("MusicButton");
  EXPECT_EQ(Prefs::GetInt("music_enabled", -1), 1);
  world.StepSeconds(0.6f);  // the switch's fade steps, then the track again
  EXPECT_TRUE(Source("Music")->isPlaying());
}

TEST_F(ToggleButtonsTest, VibrationButtonUpdatesTheRunTimeFlag) {
  Load();
  // Brings the flag in line with the absent key, which reads as on. The click must then both store
  // 0 and copy it, as the flag does not follow the preference by itself.
  Music::UpdateVibrationSetting();
  ASSERT_TRUE(ApplicationManager::isVibrationOnoff);
  Click("VibrationButton");
  EXPECT_EQ(Prefs::GetInt("vibration_enabled", -1), 0);
  EXPECT_FALSE(ApplicationManager::isVibrationOnoff);
  EXPECT_EQ(Shown("VibrationButton"), "sprites/VibrationOff");
}

TEST_F(ToggleButtonsTest, ButtonShowsItsStateAfterAWipeOnlyWhenSetUpAgain) {
  Prefs::SetInt("sound_enabled", 0);
  Load();
  // The wipe touches the store only and tells no button, so the off sprite stays until the next
  // Load sets the button up from the absent key.
  Prefs::DeleteAll();  // the ending scene's wipe
  EXPECT_EQ(Shown("SoundButton"), "sprites/SoundOff") << "no refresh while shown";
  Load();
  EXPECT_EQ(Shown("SoundButton"), "sprites/SoundOn") << "absent reads as on";
}

TEST_F(ToggleButtonsTest, WithoutPlayersTheChoiceIsStillStored) {
  // The scene has neither a music player nor a SoundManager, and the buttons have no sprites. The
  // handlers have to cope with all three gaps and still write 0, the opposite of the absent key's
  // on.
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "MusicButton", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "ButtonMusicToggle"}]},
    {"name": "SoundButton", "components": [{"type": "Image"}, {"type": "Button"}, {"type": "ButtonSoundToggle"}]}]})"))
      << world.error();
  world.Step();
  Click("MusicButton");
  Click("SoundButton");
  EXPECT_EQ(Prefs::GetInt("music_enabled", -1), 0);
  EXPECT_EQ(Prefs::GetInt("sound_enabled", -1), 0);
}

TEST_F(ToggleButtonsTest, ClickSoundIsBoundOnceHoweverOftenEnabled) {
  auto* obj = world.Create("OkButton");
  auto* button = obj->AddComponent<engine::Button>();
  auto* binder = obj->AddComponent<ButtonClickSound>();
  // The binder is enabled anew in each of three rounds, with the object switched off and on in
  // between. A binder that added its listener on each enabling would leave several on the button;
  // size 1 shows that it remembers.
  for (int i = 0; i < 3; ++i) {
    binder->setEnabled(false);
    obj->SetActive(false);
    obj->SetActive(true);
    binder->setEnabled(true);
  }
  EXPECT_EQ(button->onClick.size(), 1u);
  // There is no SoundManager in this world, so the bound listener has to do without one.
  button->onClick.Invoke();  // and it stays silent
}

}  // namespace
