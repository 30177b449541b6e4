// The effects channels, the mother's steps, the zone sensor and the floor ray.
#include <gtest/gtest.h>

#include "audio/ApplicationManager.h"
#include "audio/DonotDestroyOnLoad.h"
#include "audio/Music.h"
#include "audio/PlayStepSound.h"
#include "audio/SoundManager.h"
#include "audio/SoundPlayer.h"
#include "audio/SoundsData.h"
#include "enemy/FemaleAI.h"
#include "engine/audio.h"
#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "flow/GameManager.h"
#include "game_world.h"

using engine::Prefs;

namespace {

engine::AudioSource* Channel(engine::SceneObject* obj) {
  auto* s = obj->AddComponent<engine::AudioSource>();
  s->playOnAwake = false;
  return s;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  // Puts the two channels on child objects, so that volume, pitch and mute of one leave the other
  // alone. The manager stays inactive until both are wired, since once active it applies the sound
  // preference and claims the shared instance.
  SoundManager* Make(const std::string& name) {
    auto* obj = world.Create(name);
    obj->SetActive(false);
    auto* fx = world.Create("Effects", obj->transform());
    auto* loop = world.Create("Loop", obj->transform());
    auto* sm = obj->AddComponent<SoundManager>();
    sm->audioSource = Channel(fx);
    sm->loopAudioSource = Channel(loop);
    sm->otherClips.emplace_back(engine::AudioClip::Create("clips/TClick", 0.1f));
    obj->SetActive(true);
    return sm;
  }
  gametest::GameWorld world;
};

// A one-shot shares the channel's pitch with the main clip, so the 0.5 left by an earlier user
// would also slow the new sound; Play puts it back to 1.0. The one-shot is added to the channel
// and does not replace its clip.
TEST_F(SoundManagerTest, OneShotResetsThePitchAndOverlapsTheMainClip) {
  SoundManager* sm = Make("Sounds");
  world.Step(1);
  sm->audioSource->clip = engine::AudioClip::Create("clips/TTick", 5.0f);
  sm->audioSource->Play();
  sm->audioSource->pitch = 0.5f;
  sm->Play(engine::AudioClip::Create("clips/TDing", 1.0f));
  EXPECT_EQ(sm->audioSource->pitch, 1.0f);
  EXPECT_TRUE(sm->audioSource->isPlaying()) << "the main clip goes on";
  EXPECT_EQ(sm->audioSource->oneShotCount(), 1);
  sm->Play(nullptr);  // a caller without a clip gets silence, not a crash
}

// The loop channel ignores the volume it is given: 0.9 goes in and 0.25 is used. The effects
// channel keeps the caller's 0.6, so the two ways of playing must not share their volume handling.
TEST_F(SoundManagerTest, LoopingChannelAlwaysPlaysAtAQuarter) {
  SoundManager* sm = Make("Sounds");
  sm->PlayLooping(SoundManager::Others::NormalButtonClick, 0.9f);
  EXPECT_EQ(sm->loopAudioSource->volume, 0.25f);
  EXPECT_TRUE(sm->loopAudioSource->isPlaying());
  sm->StopLooping();
  EXPECT_FALSE(sm->loopAudioSource->isPlaying());
  sm->Play(SoundManager::Others::NormalButtonClick, 0.6f);
  EXPECT_EQ(sm->audioSource->volume, 0.6f);
  EXPECT_EQ(sm->audioSource->clip->id, "clips/TClick");
}

TEST_F(SoundManagerTest, SoundOffMutesBothChannelsFromTheFirstFrame) {
  // Written before the manager exists, because it has to read the preference by its first frame.
  // SetEnabled later stores the new choice and unmutes both channels in the same call.
  Prefs::SetInt("sound_enabled", 0);
  SoundManager* sm = Make("Sounds");
  world.Step(1);
  EXPECT_TRUE(sm->audioSource->mute);
  EXPECT_TRUE(sm->loopAudioSource->mute);
  sm->SetEnabled(true);
  EXPECT_FALSE(sm->audioSource->mute);
  EXPECT_FALSE(sm->loopAudioSource->mute);
  EXPECT_EQ(Prefs::GetInt("sound_enabled", -1), 1);
}

TEST_F(SoundManagerTest, ASecondManagerDestroysItselfAndTheFirstStays) {
  SoundManager* first = Make("First");
  SoundManager* second = Make("Second");
  world.Step(1);
  EXPECT_EQ(SoundManager::instance.get(), first);
  EXPECT_EQ(world.Find("Second"), nullptr);
  (void)second;
}

TEST(DonotDestroyOnLoadTest, OneCopySurvivesTheSceneLoad) {
  gametest::GameWorld world;
  auto* a = world.Create("RootA");
  a->AddComponent<DonotDestroyOnLoad>();
  auto* b = world.Create("RootB");
  b->AddComponent<DonotDestroyOnLoad>();
  // The first root to come keeps the instance and moves to the scene named DontDestroyOnLoad,
  // while the whole second object goes, not just its marker.
  world.Step(1);
  EXPECT_EQ(DonotDestroyOnLoad::instance.get(), a->GetComponent<DonotDestroyOnLoad>());
  EXPECT_EQ(a->sceneName(), "DontDestroyOnLoad");
  EXPECT_EQ(world.Find("RootB"), nullptr);
}

// A gameplay manager holding the clip set, a mother, and her step channel.
class StepsTest : public ::testing::Test {
 protected:
  // The manager and its clip set come first, since the step component is given only its channel
  // and has to get the clips elsewhere. The mother is activated last, with the channel already in
  // its field.
  void SetUp() override {
    auto sounds = std::make_unique<SoundsData>();
    sounds->id = "data/TStepSounds";
    sounds->_MomLeftStepsSound = engine::AudioClip::Create("clips/TLeft", 0.2f);
    sounds->_MomRightStepsSound = engine::AudioClip::Create("clips/TRight", 0.2f);
    auto* data = static_cast<SoundsData*>(engine::AssetDatabase::Add(std::move(sounds)));
    gm = world.CreateWith<GameManager>("GM");
    gm->SoundData = data;
    mom = world.Create("Mother");
    mom->SetActive(false);
    channel = Channel(mom);
    steps = mom->AddComponent<PlayStepSound>();
    FieldSet(*steps, "AS", channel);
    mom->SetActive(true);
  }
  // The step channel is a private configured field, set as a scene file would.
  static void FieldSet(PlayStepSound& s, const char* name, engine::AudioSource* value) {
    // Reflect lists the component's fields with their addresses. The cast below is unchecked, so
    // name must be that of a Ref to an AudioSource.
    engine::FieldList fields;
    s.Reflect(fields);
    *static_cast<engine::Ref<engine::AudioSource>*>(fields.Find(name)->ptr) = value;
  }
  std::vector<std::string> Steps() {
    std::vector<std::string> out;
    for (auto& e : world.trace().OfKind("sound")) out.push_back(e["clip"]);
    return out;
  }
  gametest::GameWorld world;
  GameManager* gm = nullptr;
  engine::SceneObject* mom = nullptr;
  engine::AudioSource* channel = nullptr;
  PlayStepSound* steps = nullptr;
};

TEST_F(StepsTest, FirstFootfallIsTheRightThenTheyAlternate) {
  for (int i = 0; i < 3; ++i) steps->PlayMomStepSound();
  EXPECT_EQ(Steps(), (std::vector<std::string>{"clips/TRight", "clips/TLeft", "clips/TRight"}));
  EXPECT_FALSE(channel->mute);
}

// Only the stored value changes here and no SetEnabled is called, so the step has to read the
// preference each time it plays.
TEST_F(StepsTest, TheStepChannelFollowsTheSoundPreferenceAtEachStep) {
  Prefs::SetInt("sound_enabled", 0);
  steps->PlayMomStepSound();
  EXPECT_TRUE(channel->mute);
  Prefs::SetInt("sound_enabled", 1);
  steps->PlayMomStepSound();
  EXPECT_FALSE(channel->mute);
}

TEST_F(StepsTest, FootfallEventsOfTheWalkingClipDriveTheSteps) {
  auto clip = std::make_unique<engine::AnimationClip>();
  clip->id = "anim/clips/TWalk";
  clip->length = 1.0f;
  clip->loop = true;
  // With events at 0.25 s and 0.75 s of a 1 s clip, one second of stepping passes each once; the
  // next one, at 1.25 s in the second round, stays out of reach. The string names the method to
  // call on the animator's object.
  clip->AddEvent(0.25f, "PlayMomStepSound").AddEvent(0.75f, "PlayMomStepSound");
  auto* walk = static_cast<engine::AnimationClip*>(engine::AssetDatabase::Add(std::move(clip)));
  auto ctrl = std::make_unique<engine::AnimatorController>();
  ctrl->id = "anim/TStepMother";
  ctrl->AddState("Idle");
  ctrl->AddState("Walking", walk);
  auto* animator = mom->AddComponent<engine::Animator>();
  animator->controller = static_cast<engine::AnimatorController*>(engine::AssetDatabase::Add(std::move(ctrl)));
  world.Step(1, 0.05f);
  animator->Play("Walking");
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_EQ(Steps(), (std::vector<std::string>{"clips/TRight", "clips/TLeft"}));
}

// The player's sensor, with the mother and music player it reports to.
class SensorTest : public ::testing::Test {
 protected:
  // Nothing is set on the sensor itself; the mother is linked only through the manager's
  // _femaleAI. The clips again follow the order of Music::Type, with K in the place of the kitchen
  // track.
  void SetUp() override {
    ApplicationManager::ResetForTests();
    auto* musicObj = world.Create("Music");
    musicObj->SetActive(false);
    auto* channel = Channel(musicObj);
    music = musicObj->AddComponent<Music>();
    music->audioSource = channel;
    for (const char* n : {"L", "G", "B", "K"})
      music->musicClips.emplace_back(engine::AudioClip::Create(std::string("clips/TTrack") + n, 100.0f));
    musicObj->SetActive(true);
    mom = world.CreateWith<FemaleAI>("Mother");
    auto* gm = world.CreateWith<GameManager>("GM");
    gm->_femaleAI = mom;
    player = world.Create("Player");
    sensor = player->AddComponent<SoundPlayer>();
    world.StepSeconds(1.0f, 0.05f);  // the loading track is up
  }
  engine::Collider& Zone(const std::string& tag) {
    auto* z = world.Create("Zone" + tag);
    z->setTag(tag);
    auto* box = z->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    return *box;
  }
  Music::Type Settled() {
    // The current track changes only when a fade of 0.5 s ends, so a full second is stepped before
    // it is read.
    world.StepSeconds(1.0f, 0.05f);
    return music->currentTrack();
  }
  gametest::GameWorld world;
  Music* music = nullptr;
  FemaleAI* mom = nullptr;
  engine::SceneObject* player = nullptr;
  SoundPlayer* sensor = nullptr;
};

TEST_F(SensorTest, EachZoneTagIsTestedOnEveryNotification) {
  sensor->OnTriggerEnter(Zone("outHouseSound"));
  EXPECT_EQ(Settled(), Music::Type::BirdsSound);
  auto& kitchen = Zone("KitchenCollider");
  sensor->OnTriggerEnter(kitchen);
  EXPECT_EQ(Settled(), Music::Type::BirdsSound) << "the kitchen track comes with staying, not entering";
  sensor->OnTriggerStay(kitchen);
  EXPECT_EQ(Settled(), Music::Type::KitchenSound);
  // Leaving the kitchen always means the house track, even towards the garden.
  sensor->OnTriggerExit(kitchen);
  EXPECT_EQ(Settled(), Music::Type::GameplaySound);
  sensor->OnTriggerEnter(Zone("InHouseSound"));
  EXPECT_EQ(Settled(), Music::Type::GameplaySound);
}

TEST_F(SensorTest, TheBoysRoomVolumeWritesTheMothersFlag) {
  auto& room = Zone("BoyRoom");
  sensor->OnTriggerEnter(room);
  EXPECT_TRUE(mom->isPlayerInRoom);
  sensor->OnTriggerExit(room);
  EXPECT_FALSE(mom->isPlayerInRoom);
  // Staying sets the flag as well as entering, so it comes back even when it was cleared while he
  // stood inside. Exit clears it only for the volume tagged BoyRoom.
  sensor->OnTriggerStay(room);
  EXPECT_TRUE(mom->isPlayerInRoom);
  sensor->OnTriggerExit(Zone("KitchenCollider"));
  EXPECT_TRUE(mom->isPlayerInRoom) << "other volumes leave it alone";
}

TEST_F(SensorTest, StayingInTheKitchenStartsItsTrackOnceAndRestartsItOnlyWhenStopped) {
  auto& kitchen = Zone("KitchenCollider");
  sensor->OnTriggerStay(kitchen);
  world.StepSeconds(1.0f, 0.05f);
  world.trace().Clear();
  // Stay can arrive on every frame he is inside, so it repeats its request twenty times here and
  // relies on the music player's guard to keep the running track. After Stop the same call passes
  // the guard and gives one new start.
  for (int i = 0; i < 20; ++i) {
    sensor->OnTriggerStay(kitchen);
    world.Step(1, 0.02f);
  }
  EXPECT_TRUE(world.trace().OfKind("music").empty());
  music->Stop();
  sensor->OnTriggerStay(kitchen);
  world.StepSeconds(0.5f, 0.05f);
  EXPECT_EQ(world.trace().OfKind("music").size(), 1u);
}

TEST_F(SensorTest, FloorRayNamesTheSurfaceAndKeepsTheLastOneOverOtherLayers) {
  // Each floor is a box 2 wide and 1 high centred at y -0.5, so its top lies at 0 and it covers x
  // - 1 to x + 1: the rug -1 to 1, the tiles 3 to 5, the lawn 7 to 9. At x = 20 there is nothing.
  auto floor = [&](const std::string& name, const std::string& layer, float x) {
    auto* f = world.Create(name);
    f->setLayer(engine::LayerMask::NameToLayer(layer));
    f->transform()->setPosition({x, -0.5f, 0});
    f->AddComponent<engine::BoxCollider>()->size = {2, 1, 2};
  };
  floor("Rug", "Carpet", 0);
  floor("Tiles", "Walls", 4);
  floor("Lawn", "Grass", 8);
  // Walls belongs to the mask so that the ray really hits the tiles; left out, that step would
  // repeat the case of hitting nothing.
  sensor->surfaceLayerMask = engine::LayerMask::GetMask({"Grass", "Carpet", "Concrete", "Walls"});
  player->transform()->setPosition({0, 1, 0});
  world.Step(1);
  EXPECT_TRUE(ApplicationManager::isOnCarpet);
  player->transform()->setPosition({4, 1, 0});
  world.Step(1);
  EXPECT_TRUE(ApplicationManager::isOnCarpet) << "a layer that is none of the three changes nothing";
  player->transform()->setPosition({20, 1, 0});
  world.Step(1);
  EXPECT_TRUE(ApplicationManager::isOnCarpet) << "nothing below keeps the flags";
  player->transform()->setPosition({8, 1, 0});
  world.Step(1);
  EXPECT_TRUE(ApplicationManager::isOnGrass);
  EXPECT_FALSE(ApplicationManager::isOnCarpet);
}

TEST_F(SensorTest, PhysicsTriggerContactsReachTheSensor) {
  auto* room = world.Create("Room");
  room->setTag("BoyRoom");
  room->transform()->setPosition({0, 1, 10});
  auto* box = room->AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = {4, 2, 4};
  auto* capsule = player->AddComponent<engine::CharacterController>();
  capsule->center = {0, 1, 0};
  player->transform()->setPosition({0, 0, 0});
  world.StepSeconds(0.2f);
  EXPECT_FALSE(mom->isPlayerInRoom);
  // The room's box reaches from z = 8 to z = 12. One Move of 10 puts the capsule in its middle and
  // the next takes it back to 0; the frames after each give physics time to report the contact.
  capsule->Move({0, 0, 10});
  world.StepSeconds(0.2f);
  EXPECT_TRUE(mom->isPlayerInRoom);
  capsule->Move({0, 0, -10});
  world.StepSeconds(0.2f);
  EXPECT_FALSE(mom->isPlayerInRoom);
}

}  // namespace
