// The gameplay manager and the UI holder: the meeting point, the panels, the dialogue line,
// and the end-of-attempt operations that do not need an ad.
#include <gtest/gtest.h>

#include "audio/Music.h"
#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "engine/audio.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "flow/GameManager.h"
#include "flow/UI_Manager.h"
#include "game_world.h"

namespace {

TEST(UIManagerTest, PickupPanelsSwapAndRestoreTheGameplayPanelsEvenIfHiddenBefore) {
  gametest::GameWorld world;
  auto* ui = world.CreateWith<UI_Manager>("UI");
  auto* gameplay = world.Create("Gameplay");
  auto* inventory = world.Create("Inventory");
  auto* pickup = world.Create("Pickup");
  ui->GameplayCanvas = gameplay;
  ui->InventoryCanvas = inventory;
  ui->PickupCanvas = pickup;
  // Hidden first, so that the later check proves EnablePickupCanvas turned it on.
  pickup->SetActive(false);
  ui->EnablePickupCanvas();
  EXPECT_FALSE(gameplay->activeSelf());
  EXPECT_FALSE(inventory->activeSelf());
  EXPECT_TRUE(pickup->activeSelf());
  // Both panels are switched off by hand while the pickup panel is open. DisablePickupCanvas still
  // shows them, so it sets them active outright and does not restore a remembered state.
  gameplay->SetActive(false);
  inventory->SetActive(false);
  ui->DisablePickupCanvas();
  EXPECT_TRUE(gameplay->activeSelf());
  EXPECT_TRUE(inventory->activeSelf());
  EXPECT_FALSE(pickup->activeSelf());
}

TEST(UIManagerTest, TheDialogueLineIsLastWriteWinsAndEveryWriteIsTraced) {
  gametest::GameWorld world;
  auto* ui = world.CreateWith<UI_Manager>("UI");
  auto* lineObject = world.Create("Line");
  lineObject->SetActive(false);
  auto* line = lineObject->AddComponent<engine::Text>();
  ui->DialogueText = line;
  // WriteDialogue is static and reaches the text through GameManager::Instance and its uI_Manager,
  // so without this link nothing would be written.
  world.CreateWith<GameManager>("GM")->uI_Manager = ui;
  ui->EnableDialogueText();
  EXPECT_TRUE(lineObject->activeSelf());
  UI_Manager::WriteDialogue("first");
  UI_Manager::WriteDialogue("second");
  EXPECT_EQ(line->text(), "second");
  // An empty string is a real write: it clears the line and adds a third trace event.
  UI_Manager::WriteDialogue("");
  EXPECT_EQ(line->text(), "");
  auto lines = world.trace().OfKind("dialogue");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["text"], "second");
  EXPECT_EQ(lines[2]["text"], "");
}

TEST(UIManagerTest, WritingWithoutAUiHolderIsHarmless) {
  gametest::GameWorld world;
  // Two broken links are tried in turn: first no manager at all, then a manager whose uI_Manager
  // was never set. Neither write may leave a trace event.
  UI_Manager::WriteDialogue("nobody hears");
  world.CreateWith<GameManager>("GM");
  UI_Manager::WriteDialogue("still nobody");
  EXPECT_TRUE(world.trace().OfKind("dialogue").empty());
}

TEST(GameManagerTest, CreationPublishesItselfAndAsksForTheGameplayTrack) {
  gametest::GameWorld world;
  auto* musicObj = world.Create("Music");
  // The object stays inactive while its components and fields are set, so Music wakes with its
  // channel and clips in place.
  musicObj->SetActive(false);
  auto* channel = musicObj->AddComponent<engine::AudioSource>();
  channel->playOnAwake = false;
  auto* music = musicObj->AddComponent<Music>();
  music->audioSource = channel;
  // Each clip lasts 100 s against about two seconds stepped, so no track can run out during the
  // test.
  for (const char* n : {"L", "G", "B", "K"})
    music->musicClips.emplace_back(engine::AudioClip::Create(std::string("clips/TGm") + n, 100.0f));
  musicObj->SetActive(true);
  // Music runs alone for a second first, so the track seen later is the one in force after the
  // manager appeared.
  world.StepSeconds(1.0f, 0.05f);
  auto* gm = world.CreateWith<GameManager>("GM");
  EXPECT_EQ(GameManager::Instance.get(), gm);
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_EQ(music->currentTrack(), Music::Type::GameplaySound);
  auto* next = world.CreateWith<GameManager>("NextGM");
  EXPECT_EQ(GameManager::Instance.get(), next) << "the next manager overwrites it";
}

TEST(GameManagerTest, DoorBellSoundIsAOneShotOfTheBellClip) {
  gametest::GameWorld world;
  auto* audio = world.Create("Audio");
  auto* fx = audio->AddComponent<engine::AudioSource>();
  fx->playOnAwake = false;
  audio->AddComponent<SoundManager>()->audioSource = fx;
  auto sounds = std::make_unique<SoundsData>();
  sounds->id = "data/TGmSounds";
  sounds->_BellSound = engine::AudioClip::Create("clips/TGmBell", 1.0f);
  auto* gm = world.CreateWith<GameManager>("GM");
  // Add takes ownership of the asset, which leaves sounds empty; from here on the returned pointer
  // is the one to use.
  gm->SoundData = static_cast<SoundsData*>(engine::AssetDatabase::Add(std::move(sounds)));
  gm->PlayDoorBellSound();
  auto played = world.trace().OfKind("sound");
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0]["clip"], "clips/TGmBell");
  EXPECT_EQ(played[0]["mode"], "oneshot");
}

// Loads go through the scene manager by name; a name without a scene file is logged with it.
TEST(GameManagerTest, SkipPunishmentNowLoadsGamePlayWhateverScene1Says) {
  gametest::GameWorld world;
  // The default scene1 is checked before it is replaced, which pins the value a scene gets when it
  // does not set the field.
  auto* gm = world.CreateWith<GameManager>("GM");
  EXPECT_EQ(gm->scene1, "StartingCutScene");
  gm->scene1 = "SomewhereElse";
  gm->SkipPunishmentNow();
  // The load takes effect when the world steps, so the active scene is read only after this.
  world.Step(1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "GamePlay");
  // A load of scene1 would have logged its unknown name, so the missing error shows that the field
  // was not used.
  EXPECT_FALSE(world.log().Contains(engine::LogLevel::Error, "SomewhereElse"));
  // A new manager is made after the scene change, and the pointer to the first one is not used
  // again.
  gm = world.CreateWith<GameManager>("GM2");
  gm->scene1 = "SomewhereElse";
  // MainMenu does read scene1: the same name that SkipPunishmentNow ignored now appears in the
  // error log.
  gm->MainMenu();
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "SomewhereElse"));
}

}  // namespace
