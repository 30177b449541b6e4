#include "tasks/DogController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "enemy/CharacterLookAtPlayer.h"
#include "enemy/FemaleAI.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/content.h"
#include "engine/navigation.h"
#include "engine/time.h"
#include "game_world.h"
#include "tasks/DogTriggerArea.h"

namespace {

using engine::Vector3;
using MomState = FemaleAI::MomState;

constexpr Vector3 kMomPlace{-6, 0, -6};
constexpr Vector3 kRoomPoint{6, 0, 6};
constexpr Vector3 kMeat{-3, 0, -1};
constexpr Vector3 kDogStart{-3, 0, 3};

// The mother's body in these tests: the four states her callers play.
void AddMotherController() {
  if (engine::AssetDatabase::Find("anim/test_mother")) return;
  auto c = std::make_unique<engine::AnimatorController>();
  c->id = "anim/test_mother";
  for (const char* s : {"Idle", "Walking", "Washing", "Slap"}) c->AddState(s);
  engine::AssetDatabase::Add(std::move(c));
}

// A floor, the mother at her place, the boy standing in two overlapping dog areas (when
// `boyInAreas`), the dog and its meat.
std::string Yard(bool boyInAreas) {
  const std::string boy = boyInAreas ? "[0, 0, 3]" : "[8, 0, -8]";
  return R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]},
    {"name": "Manager", "components": [{"type": "GameManager", "movementController": {"ref": "Boy"},
                                        "SoundData": "data/SoundsData", "_femaleAI": {"ref": "Mother"}}]},
    {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
                                     {"type": "SoundManager", "audioSource": {"ref": "Sound"},
                                      "loopAudioSource": {"ref": "Sound"}}]},
    {"name": "MomPlace", "position": [-6, 0, -6]},
    {"name": "RoomPoint", "position": [6, 0, 6]},
    {"name": "Mother", "position": [-6, 0, -6], "components": [
      {"type": "NavMeshAgent", "speed": 3},
      {"type": "Animator", "controller": "anim/test_mother"},
      {"type": "CharacterLookAtPlayer", "enabled": false, "player": {"ref": "Boy"}, "animator": {"ref": "Mother"}},
      {"type": "FemaleAI", "_Animator": {"ref": "Mother"}, "agent": {"ref": "Mother"},
       "originalPosition": {"ref": "MomPlace"}, "roomPosition": {"ref": "RoomPoint"}}]},
    {"name": "Boy", "tag": "Player", "position": )" + boy + R"(, "components": [
      {"type": "CharacterController", "center": [0, 1, 0]}, {"type": "Player"}]},
    {"name": "Meat", "position": [-3, 0, -1]},
    {"prefab": "prefabs/dog/Dog", "position": [-3, 0, 3], "overrides": {"": {"DogController": {
      "_FemaleAI": {"ref": "Mother"}, "MeatPosition": {"ref": "Meat"}}}}},
    {"prefab": "prefabs/dog/DogTriggerArea", "name": "AreaA", "position": [-1, 0, 3],
     "overrides": {"": {"DogTriggerArea": {"_DogController": {"ref": "Dog"}}}}},
    {"prefab": "prefabs/dog/DogTriggerArea", "name": "AreaB", "position": [1, 0, 3],
     "overrides": {"": {"DogTriggerArea": {"_DogController": {"ref": "Dog"}}}}}]})";
}

float Flat(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

class DogTest : public ::testing::Test {
 protected:
  void Load(bool boyInAreas) {
    AddMotherController();
    ASSERT_TRUE(world.LoadSceneJson(Yard(boyInAreas), "Yard")) << world.error();
    dog = DogController::Instance.get();
    ASSERT_NE(dog, nullptr);
    mother = world.Find("Mother")->GetComponent<FemaleAI>();
    agent = world.Find("Mother")->GetComponent<engine::NavMeshAgent>();
    boy = world.Find("Boy");
  }
  bool MotherLooks() const { return world.Find("Mother")->GetComponent<CharacterLookAtPlayer>()->enabled(); }
  std::string DogState() const { return dog->dogAnimator ? dog->dogAnimator->GetCurrentStateName() : ""; }

  gametest::GameWorld world;
  DogController* dog = nullptr;
  FemaleAI* mother = nullptr;
  engine::NavMeshAgent* agent = nullptr;
  engine::SceneObject* boy = nullptr;
};

TEST_F(DogTest, TwoAreasEnteredBeforeAStepStartOneBarkThatHoldsTheCountdown) {
  Load(true);
  // Frame 1: the boy is found in both areas after the step; the dog acts on the next one.
  world.Step(1, 0.02f);
  EXPECT_TRUE(dog->isPlayerEnterInDogTrigger);
  EXPECT_FALSE(dog->isBarking);
  mother->timer = 10.0f;  // in her warning phase
  world.Step(1, 0.02f);
  EXPECT_FALSE(dog->isPlayerEnterInDogTrigger);
  EXPECT_TRUE(dog->isBarking);
  EXPECT_TRUE(dog->catchPlayer);
  EXPECT_EQ(DogState(), "Attack1");
  EXPECT_FALSE(mother->isTimerActive);
  EXPECT_FLOAT_EQ(mother->timer, 18.0f);
  EXPECT_EQ(mother->currentState, MomState::MoveToDynamicLocation);

  // Calmed now, the two entries must not have left a second bark behind.
  dog->StopBarking();
  world.Step(10, 0.02f);
  EXPECT_FALSE(dog->isBarking);
  EXPECT_FALSE(dog->catchPlayer);
  EXPECT_EQ(DogState(), "Idle");
}

TEST_F(DogTest, BarkingSteersTheMotherToTheBoyOnEveryStepWhileHeRuns) {
  Load(false);
  world.Step(1, 0.02f);
  dog->StartBarking();
  const Vector3 path[] = {{2, 0, -2}, {3, 0, -2}, {4, 0, -1}, {5, 0, -3}, {4, 0, -5}};  // clear of the areas
  for (Vector3 p : path) {
    boy->transform()->setPosition(p);
    // Anything else sending her elsewhere is overridden by the next step.
    mother->ChangeState(MomState::ReturningToOriginal);
    world.Step(1, 0.02f);
    EXPECT_EQ(mother->currentState, MomState::MoveToDynamicLocation);
    EXPECT_LT(Flat(agent->destination(), p), 0.2f) << "boy at " << p.x << "," << p.z;
  }
  // The mother's sight clears the flag; the dog then leaves her alone.
  dog->catchPlayer = false;
  mother->ChangeState(MomState::ReturningToOriginal);
  world.Step(3, 0.02f);
  EXPECT_EQ(mother->currentState, MomState::ReturningToOriginal);
}

TEST_F(DogTest, FedWhileBarkingItWalksToTheMeatByPhysicsStepsAndSendsHerHomeEachStep) {
  Load(false);
  world.Step(1, 0.02f);
  dog->StartBarking();
  world.Step(1, 0.02f);
  dog->isEating = true;
  world.Step(1, 0.02f);
  EXPECT_FALSE(dog->isEating);
  EXPECT_FALSE(dog->isBarking);
  EXPECT_FALSE(dog->catchPlayer);
  EXPECT_TRUE(dog->startMoving);
  EXPECT_EQ(DogState(), "Walking");
  EXPECT_EQ(mother->currentState, MomState::ReturningToOriginal);

  // Long frames: the walk goes by the number of physics steps, not by the frame time.
  const Vector3 before = dog->transform()->position();
  const double stepsBefore = engine::Time::fixedTime;
  world.Step(4, 0.05f);
  const float walked = Vector3::Distance(before, dog->transform()->position());
  EXPECT_NEAR(walked, dog->speed * static_cast<float>(engine::Time::fixedTime - stepsBefore), 1e-3f);

  // Sent somewhere else mid-walk, she is sent home again by the next step.
  mother->ChangeState(MomState::MoveToDynamicLocation, {}, Vector3{4, 0, 4});
  world.Step(1, 0.02f);
  EXPECT_EQ(mother->currentState, MomState::ReturningToOriginal);
  EXPECT_LT(Flat(agent->destination(), kMomPlace), 0.2f);

  ASSERT_TRUE(world.StepUntil([&] { return !dog->startMoving; }, 600, 0.02f));
  EXPECT_TRUE(dog->transform()->position() == kMeat);
  EXPECT_EQ(DogState(), "Eat");
  // Turned on the way: it came from +z, so it ends up looking along -z.
  EXPECT_LT(Vector3::Angle(dog->transform()->forward(), Vector3::back()), 5.0f);
  world.Step(5, 0.02f);
  EXPECT_TRUE(dog->transform()->position() == kMeat);
  EXPECT_EQ(DogState(), "Eat");
}

TEST_F(DogTest, StopBarkingSendsHerToTheRoomOnceAndHomeFiveSecondsLater) {
  Load(false);
  world.Step(1, 0.02f);
  dog->StartBarking();
  world.Step(1, 0.02f);
  dog->StopBarking();
  EXPECT_FALSE(dog->isBarking);
  EXPECT_FALSE(dog->catchPlayer);
  EXPECT_TRUE(dog->isConditionFalse);
  EXPECT_EQ(DogState(), "Idle");
  EXPECT_EQ(mother->_Animator->GetCurrentStateName(), "Idle");
  EXPECT_TRUE(MotherLooks());
  world.Step(1, 0.02f);
  EXPECT_LT(Flat(agent->destination(), kRoomPoint), 0.2f);

  // A second call while the flag is still set changes nothing and starts no second wait.
  mother->MoveToPosition(Vector3{-2, 0, 2});
  world.StepSeconds(1.0f, 0.02f);
  dog->StopBarking();
  world.Step(1, 0.02f);
  EXPECT_LT(Flat(agent->destination(), Vector3{-2, 0, 2}), 0.2f);

  world.StepSeconds(3.8f, 0.02f);  // 4.84 s after the first call
  EXPECT_TRUE(MotherLooks());
  EXPECT_FALSE(mother->isTimerActive);
  world.StepSeconds(0.2f, 0.02f);
  EXPECT_EQ(mother->currentState, MomState::ReturningToOriginal);
  EXPECT_FALSE(MotherLooks());
  EXPECT_TRUE(mother->isTimerActive);
  EXPECT_LT(Flat(agent->destination(), kMomPlace), 0.2f);
  // Only one calm-down ran: nothing sends her home again a second later.
  mother->ChangeState(MomState::MoveToDynamicLocation, {}, Vector3{4, 0, 4});
  world.StepSeconds(1.5f, 0.02f);
  EXPECT_EQ(mother->currentState, MomState::MoveToDynamicLocation);
}

TEST_F(DogTest, ABarkingDogTurnsTowardsTheBoyOnTheFloorByEachPhysicsStep) {
  Load(false);
  boy->transform()->setPosition({8, 1.5f, -8});  // on a step: the dog still only turns about its up axis
  const engine::Quaternion start = dog->transform()->rotation();
  world.Step(5, 0.02f);
  EXPECT_TRUE(dog->transform()->rotation() == start);  // quiet: it keeps its facing

  dog->StartBarking();
  world.Step(1, 0.02f);
  const Vector3 flat = Vector3{8, 0, -8} - Vector3{kDogStart.x, 0, kDogStart.z};
  const engine::Quaternion look = engine::Quaternion::LookRotation(flat);
  const engine::Quaternion expected = engine::Quaternion::Slerp(start, look, 0.02f * dog->speed);
  EXPECT_LT(engine::Quaternion::Angle(dog->transform()->rotation(), expected), 0.01f);

  world.StepSeconds(4.0f, 0.02f);
  EXPECT_LT(Vector3::Angle(dog->transform()->forward(), flat), 1.0f);
  EXPECT_NEAR(dog->transform()->forward().y, 0.0f, 1e-5f);
}

TEST_F(DogTest, EveryBarkOfTheBarkClipPlaysTheBarkOnTheEffectsChannel) {
  Load(false);
  world.Step(1, 0.02f);
  engine::SilentAudio::Clear();
  dog->StartBarking();
  auto barks = [] {
    int n = 0;
    for (const auto& p : engine::SilentAudio::plays())
      if (p.clip == "clips/DogBarking" && p.oneShot && p.source == "Sound") ++n;
    return n;
  };
  world.StepSeconds(0.3f, 0.02f);
  EXPECT_EQ(barks(), 1);
  world.StepSeconds(1.2f, 0.02f);  // the bark loops
  EXPECT_EQ(barks(), 2);
}

// The house's dog has a placed source of its own: its bark comes from where it stands, and goes
// quiet with the effects.
TEST_F(DogTest, ADogWithAPlacedSourceBarksFromWhereItStands) {
  Load(false);
  auto* own = dog->gameObject()->AddComponent<engine::AudioSource>();
  own->playOnAwake = false;
  own->spatialBlend = 1;
  world.Step(1, 0.02f);
  engine::SilentAudio::Clear();
  dog->StartBarking();
  world.StepSeconds(0.3f, 0.02f);
  auto barks = [] {
    std::vector<engine::AudioPlay> out;
    for (const auto& p : engine::SilentAudio::plays())
      if (p.clip == "clips/DogBarking") out.push_back(p);
    return out;
  };
  ASSERT_EQ(barks().size(), 1u);
  EXPECT_EQ(barks()[0].source, "Dog");
  EXPECT_EQ(barks()[0].spatialBlend, 1.0f);
  EXPECT_LT(Vector3::Distance(barks()[0].position, dog->transform()->position()), 1e-3f);
  EXPECT_FALSE(barks()[0].mute);
  SoundManager::instance->SetEnabled(false);
  world.StepSeconds(1.2f, 0.02f);  // the next bark of the loop
  ASSERT_EQ(barks().size(), 2u);
  EXPECT_TRUE(barks()[1].mute);
}

TEST(DogTriggerAreaTest, OnlyTheBoyRequestsABark) {
  gametest::GameWorld world;
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "Dog", "components": [{"type": "DogController"}]},
    {"name": "Area", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]},
                                    {"type": "DogTriggerArea", "_DogController": {"ref": "Dog"}}]},
    {"name": "Cat", "tag": "Untagged", "components": [{"type": "CharacterController"}]},
    {"name": "Boy", "tag": "Player", "position": [0, 0, 20], "components": [{"type": "CharacterController"}]}]})"))
      << world.error();
  auto* dog = world.Find("Dog")->GetComponent<DogController>();
  world.Step(2, 0.02f);
  EXPECT_FALSE(dog->isBarking);
  world.Find("Boy")->transform()->setPosition({0, 0, 0});
  world.Step(2, 0.02f);
  EXPECT_TRUE(dog->isBarking);
}

}  // namespace
