// The player on a real character capsule: walking, running, falling off a ledge, jumping
// (including the jumps that cannot rise), movement conditions, footsteps by floor, the body
// yaw and camera pitch, the camera animation and pushing loose objects.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/ApplicationManager.h"
#include "audio/SoundManager.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "game_world.h"
#include "player/move/movement/CapsuleMovement.h"
#include "player/input/player/IPlayerInput.h"
#include "player/input/player/MobilePlayerInputHandler.h"
#include "player/move/core/Player.h"
#include "player/input/player/PlayerInputTuner.h"
#include "player/move/core/PlayerStateMachine.h"
#include "player/TovikCameraAnimation.h"
#include "player/camera/TovikCameraRotation.h"
#include "player/camera/TovikPlayerRotation.h"
#include "player/TovikPushObject.h"

namespace {

using namespace Tovik;
using engine::Vector2;
using engine::Vector3;

constexpr float kDt = 1.0f / 60.0f;

engine::AudioClip* Clip(const std::string& id) {
  if (auto* c = dynamic_cast<engine::AudioClip*>(engine::AssetDatabase::Find(id))) return c;
  return engine::AudioClip::Create(id, 0.3f);
}

class PlayerTest : public ::testing::Test {
 protected:
  gametest::GameWorld world;
  std::unique_ptr<PlayerData> data = std::make_unique<PlayerData>();
  Player* player = nullptr;
  PlayerInputTuner* tuner = nullptr;
  MobilePlayerInputHandler* touch = nullptr;
  engine::CharacterController* capsule = nullptr;
  std::shared_ptr<ReactiveProperty<InputType>> inputType;
  std::vector<MoveConditions> conditions;

  void SetUp() override {
    ApplicationManager::ResetForTests();
    data->AvailablePlayerStates = PlayerStates::Move | PlayerStates::Jump | PlayerStates::Run;
    data->WalkSpeed = 3;
    data->RunSpeed = 6;
    data->Gravity = 20;
    data->JumpForce = 6;
    data->LeftGrassSound = Clip("clips/GrassL");
    data->RightGrassSound = Clip("clips/GrassR");
    data->LeftCarpetSound = Clip("clips/CarpetL");
    data->RightCarpetSound = Clip("clips/CarpetR");
    data->LeftConcreteSound = Clip("clips/ConcreteL");
    data->RightConcreteSound = Clip("clips/ConcreteR");
    data->JumpSFX = Clip("clips/Jump");
  }
  void TearDown() override { ApplicationManager::ResetForTests(); }

  engine::BoxCollider* Box(const std::string& name, Vector3 center, Vector3 size) {
    auto* b = world.CreateWith<engine::BoxCollider>(name);
    b->size = size;
    b->transform()->setPosition(center);
    return b;
  }

  // A floor whose top is at y = 0 covering x, z in [-10, 10].
  void Floor() { Box("Floor", {0, -0.5f, 0}, {20, 1, 20}); }

  // The player stack as the bootstrap wires it: the tuner first, then the player.
  void Spawn(Vector3 at = {0, 0.1f, 0}) {
    auto* effects = world.Create("Effects");
    auto* channel = effects->AddComponent<engine::AudioSource>();
    channel->playOnAwake = false;
    effects->AddComponent<SoundManager>()->audioSource = channel;

    engine::SceneObject* obj = world.Create("Player");
    obj->transform()->setPosition(at);
    capsule = obj->AddComponent<engine::CharacterController>();
    capsule->height = 2;
    capsule->radius = 0.4f;
    capsule->center = {0, 1, 0};
    player = obj->AddComponent<Player>();
    player->playerData = data.get();
    tuner = obj->AddComponent<PlayerInputTuner>();
    touch = world.CreateWith<MobilePlayerInputHandler>("Touch");
    tuner->_mobilePlayerInputHandler = touch;
    inputType = std::make_shared<ReactiveProperty<InputType>>(InputType::Mobile);
    tuner->Initialize(inputType);
    player->Initialize(tuner);
    player->OnMoveCondition.Add([this](MoveConditions c) { conditions.push_back(c); });
  }

  void Settle() { world.Step(30, kDt); }
  Vector3 Pos() const { return player->transform()->position(); }
  PlayerState* State() const { return player->StateMachine->CurrentState; }
  PlayerStateMachine& Machine() const { return *player->StateMachine; }

  std::vector<std::string> SoundClips() {
    std::vector<std::string> out;
    for (auto& e : world.trace().OfKind("sound")) out.push_back(e["clip"].get<std::string>());
    return out;
  }
};

TEST_F(PlayerTest, HalfStickWalksAtFullSpeedAndReleaseStopsOnTheNextFrame) {
  Floor();
  Spawn();
  Settle();
  touch->SetMoveInput({0, 0.5f});
  world.Step(1, kDt);  // the first frame starts from rest
  for (int i = 0; i < 10; ++i) {
    Vector3 before = Pos();
    world.Step(1, kDt);
    EXPECT_NEAR(Pos().z - before.z, data->WalkSpeed * kDt, 1e-3f) << "frame " << i;
    EXPECT_NEAR(Pos().x - before.x, 0.0f, 1e-4f);
  }
  EXPECT_EQ(player->CurrentMoveCondition, MoveConditions::Walk);

  touch->SetMoveInput({0, 0});
  Vector3 released = Pos();
  world.Step(1, kDt);
  EXPECT_NEAR(Pos().z, released.z, 1e-4f) << "no deceleration";
  EXPECT_EQ(player->CurrentMoveCondition, MoveConditions::Idle);
}

TEST_F(PlayerTest, SprintRunsStraightAheadAlongTheBodyWhateverTheStick) {
  Floor();
  Spawn();
  player->transform()->setRotation(engine::Quaternion::Euler(0, 90, 0));  // facing +x
  player->SetRotation(90);
  Settle();
  touch->SetMoveInput({-1, -1});  // back and to the left
  touch->SetSprintInput(true);
  world.Step(2, kDt);  // walk hands over to run, then the run moves
  ASSERT_EQ(State(), Machine().RunState.get());
  for (int i = 0; i < 5; ++i) {
    Vector3 before = Pos();
    world.Step(1, kDt);
    EXPECT_NEAR(Pos().x - before.x, data->RunSpeed * kDt, 2e-3f);
    EXPECT_NEAR(Pos().z - before.z, 0.0f, 2e-3f);
  }
  EXPECT_EQ(player->CurrentMoveCondition, MoveConditions::Run);

  // The frame the sprint ends still reads Run; the walk state takes over from the next.
  touch->SetSprintInput(false);
  world.Step(1, kDt);
  EXPECT_EQ(State(), Machine().MovementState.get());
  EXPECT_EQ(player->CurrentMoveCondition, MoveConditions::Run);
  world.Step(1, kDt);
  EXPECT_EQ(player->CurrentMoveCondition, MoveConditions::Walk);
}

TEST_F(PlayerTest, WithoutARunStateSprintKeepsWalkingAndWithoutAJumpStateJumpDoesNothing) {
  data->AvailablePlayerStates = PlayerStates::Move;
  Floor();
  Spawn();
  Settle();
  EXPECT_EQ(Machine().RunState, nullptr);
  EXPECT_EQ(Machine().JumpState, nullptr);
  touch->SetMoveInput({0, 1});
  touch->SetSprintInput(true);
  world.Step(2, kDt);
  Vector3 before = Pos();
  world.Step(1, kDt);
  EXPECT_NEAR(Pos().z - before.z, data->WalkSpeed * kDt, 1e-3f);
  touch->SetJumpInput();
  world.Step(10, kDt);
  EXPECT_EQ(State(), Machine().MovementState.get());
  EXPECT_TRUE(capsule->isGrounded());
}

TEST_F(PlayerTest, WalkingOffALedgeFallsAtOnceKeepsTheGroundVelocityAndLandsWithFellThenWalk) {
  Box("Ledge", {0, 1.5f, 0}, {4, 1, 4});   // top at y = 2, edge at z = 2
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});  // top at y = 0
  Spawn({0, 2.1f, 0});
  Settle();
  touch->SetMoveInput({0, 1});
  ASSERT_TRUE(world.StepUntil([&] { return !capsule->isGrounded(); }, 200, kDt));
  // The frame after leaving the floor reports the fall.
  world.Step(1, kDt);
  EXPECT_EQ(player->CurrentMoveCondition, MoveConditions::Fall);
  conditions.clear();

  touch->SetMoveInput({1, 0});  // steering in the air is ignored without air control
  float lastY = Pos().y;
  float lastVy = 0;
  int airFrames = 0;
  while (!capsule->isGrounded() && airFrames < 300) {
    Vector3 before = Pos();
    world.Step(1, kDt);
    ++airFrames;
    if (capsule->isGrounded()) break;
    EXPECT_NEAR(Pos().z - before.z, data->WalkSpeed * kDt, 2e-3f);
    EXPECT_NEAR(Pos().x - before.x, 0.0f, 2e-3f);
    float vy = (Pos().y - lastY) / kDt;
    EXPECT_LT(vy, lastVy + 1e-3f) << "gravity accumulates";
    lastVy = vy;
    lastY = Pos().y;
  }
  ASSERT_TRUE(capsule->isGrounded());
  EXPECT_TRUE(conditions.empty()) << "nothing is raised while falling";
  world.Step(1, kDt);  // the landing frame's update
  ASSERT_EQ(conditions.size(), 2u);
  EXPECT_EQ(conditions[0], MoveConditions::Fell);
  EXPECT_EQ(conditions[1], MoveConditions::Walk);

  // The trace shows the same changes as state events.
  auto states = world.trace().OfKind("state");
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states[states.size() - 2]["value"], "Fell");
  EXPECT_EQ(states.back()["value"], "Walk");
  EXPECT_EQ(states.back()["field"], "CurrentMoveCondition");
  EXPECT_EQ(states.back()["object"], "Player");
}

TEST_F(PlayerTest, AJumpRisesFallsAndLandsBackInTheWalkState) {
  Floor();
  Spawn();
  Settle();
  float groundY = Pos().y;
  conditions.clear();
  touch->SetJumpInput();
  EXPECT_EQ(State(), Machine().JumpState.get());
  EXPECT_EQ(player->CurrentMoveCondition, MoveConditions::Jump);
  EXPECT_EQ(SoundClips().back(), "clips/Jump");
  world.Step(1, kDt);
  EXPECT_GT(Pos().y, groundY) << "the impulse lifts the capsule on the jump's first frame";
  float apex = groundY;
  ASSERT_TRUE(world.StepUntil([&] {
    apex = std::max(apex, Pos().y);
    return State() == Machine().MovementState.get();
  }, 300, kDt));
  world.Step(1, kDt);  // the walk state's first update
  // v^2 / 2g, give or take a frame of integration.
  EXPECT_NEAR(apex - groundY, 6.0f * 6.0f / (2 * 20), 0.15f);
  std::vector<MoveConditions> expected = {MoveConditions::Jump, MoveConditions::Fall, MoveConditions::Fell,
                                          MoveConditions::Idle};
  EXPECT_EQ(conditions, expected);
}

TEST_F(PlayerTest, AJumpWhileFallingGivesNoImpulseAndReturnsToWalkingOnLanding) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  Spawn({0, 3, 0});
  world.Step(3, kDt);
  ASSERT_FALSE(capsule->isGrounded());
  conditions.clear();
  touch->SetJumpInput();
  EXPECT_EQ(State(), Machine().JumpState.get());
  float lastY = Pos().y;
  for (int i = 0; i < 5; ++i) {
    world.Step(1, kDt);
    EXPECT_LT(Pos().y, lastY) << "no rise";
    lastY = Pos().y;
  }
  ASSERT_TRUE(world.StepUntil([&] { return State() == Machine().MovementState.get(); }, 300, kDt));
  for (MoveConditions c : conditions) EXPECT_NE(c, MoveConditions::Jump);
  touch->SetMoveInput({0, 1});
  Vector3 before = Pos();
  world.Step(3, kDt);
  EXPECT_GT(Pos().z - before.z, 0.1f);
}

TEST_F(PlayerTest, AJumpUnderALowCeilingCutsTheRiseAndComesStraightDown) {
  Floor();
  Spawn();
  Settle();
  float groundY = Pos().y;
  // The capsule's top is at groundY + 2; the ceiling leaves 0.3 of head room.
  Box("Ceiling", {0, groundY + 2.3f + 0.5f, 0}, {20, 1, 20});
  touch->SetJumpInput();
  int frames = 0;
  float apex = groundY;
  bool cut = false;
  float lastY = Pos().y;
  ASSERT_TRUE(world.StepUntil([&] {
    ++frames;
    apex = std::max(apex, Pos().y);
    if (!cut && frames > 2 && Pos().y == lastY && !capsule->isGrounded()) cut = true;
    lastY = Pos().y;
    return State() == Machine().MovementState.get();
  }, 300, kDt));
  EXPECT_LT(apex - groundY, 0.35f);
  // Uncut, the capsule would press on the ceiling until gravity cancelled JumpForce (0.3 s)
  // and then fall; cut, it is down well before.
  EXPECT_LT(frames * kDt, data->JumpForce / data->Gravity);
  EXPECT_TRUE(capsule->isGrounded());
}

// The jumps the capsule never leaves the floor for: the state hands back to walking within
// two frames and the stick moves the player again.
struct NoRiseCase {
  const char* name;
  int setup;  // 0: ground ray too short, 1: request in the landing frame, 2: standing at height 0
};

void PrintTo(const NoRiseCase& c, std::ostream* os) { *os << c.name; }

class JumpWithoutRiseTest : public PlayerTest, public ::testing::WithParamInterface<NoRiseCase> {};

TEST_P(JumpWithoutRiseTest, HandsBackToWalkingSoThePlayerIsNeverStuck) {
  switch (GetParam().setup) {
    case 0:
      Floor();
      data->UnderRayDistance = 0.001f;  // shorter than the air the capsule keeps below it
      Spawn();
      Settle();
      touch->SetJumpInput();
      EXPECT_NE(player->CurrentMoveCondition, MoveConditions::Jump) << "no ground found, no jump";
      break;
    case 1:
      Floor();
      Spawn({0, 0.6f, 0});
      ASSERT_TRUE(world.StepUntil([&] { return capsule->isGrounded(); }, 200, kDt));
      touch->SetJumpInput();  // before the landing frame's update
      break;
    case 2:
      // The floor sits one skin below 0, so a capsule resting on it stands at height 0.
      Spawn({0, 0.2f, 0});
      Box("Floor0", {0, -0.5f - capsule->skinWidth, 0}, {20, 1, 20});
      Settle();
      CapsuleMovement::Transfer(capsule, {0, 0, 0});
      touch->SetJumpInput();
      EXPECT_EQ(player->CurrentMoveCondition, MoveConditions::Jump);
      break;
  }
  world.Step(2, kDt);
  EXPECT_EQ(State(), Machine().MovementState.get());
  touch->SetMoveInput({0, 1});
  Vector3 before = Pos();
  world.Step(5, kDt);
  EXPECT_GT(Pos().z - before.z, 4 * data->WalkSpeed * kDt - 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, JumpWithoutRiseTest,
                         ::testing::Values(NoRiseCase{"GroundRayTooShort", 0}, NoRiseCase{"LandingFrame", 1},
                                           NoRiseCase{"HeightZero", 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlayerTest, MoveConditionIsStoredBeforeItIsRaisedAndNeverRepeats) {
  Box("Ledge", {0, 0.5f, 0}, {4, 1, 4});
  Box("Ground", {0, -1.5f, 0}, {40, 1, 40});
  Spawn({0, 1.1f, -1});
  bool storedFirst = true;
  player->OnMoveCondition.Add([&](MoveConditions c) { storedFirst = storedFirst && player->CurrentMoveCondition == c; });
  Settle();
  // Walk, stop, walk, sprint, jump, run off the ledge, land, stop.
  touch->SetMoveInput({0, 1});
  world.Step(10, kDt);
  touch->SetMoveInput({0, 0});
  world.Step(5, kDt);
  touch->SetMoveInput({0, 0.3f});
  world.Step(5, kDt);
  touch->SetSprintInput(true);
  world.Step(5, kDt);
  touch->SetJumpInput();
  world.Step(60, kDt);
  touch->SetSprintInput(false);
  touch->SetMoveInput({0, 0});
  world.Step(60, kDt);
  ASSERT_GE(conditions.size(), 6u);
  for (size_t i = 1; i < conditions.size(); ++i) EXPECT_NE(conditions[i], conditions[i - 1]) << "at " << i;
  EXPECT_TRUE(storedFirst);
  size_t before = conditions.size();
  player->ChangeMoveCondition(player->CurrentMoveCondition);
  EXPECT_EQ(conditions.size(), before);
}

struct SurfaceCase {
  const char* name;
  bool grass, carpet, concrete;
  const char* left;  // first footstep's clip, nullptr for silence
  const char* right;
};

void PrintTo(const SurfaceCase& c, std::ostream* os) { *os << c.name; }

class FootstepTest : public PlayerTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(FootstepTest, EveryHalfSecondOfMovementOnTheFirstSurfaceFlagAlternatingFeet) {
  Floor();
  Spawn();
  Settle();
  ApplicationManager::isOnGrass = GetParam().grass;
  ApplicationManager::isOnCarpet = GetParam().carpet;
  ApplicationManager::isOnConcrete = GetParam().concrete;
  world.trace().Clear();
  touch->SetMoveInput({1, 0});
  world.Step(1, kDt);  // the capsule has no speed before its first move
  double start = engine::Time::time;
  std::vector<double> times;
  std::vector<std::string> clips;
  for (int i = 0; i < 100; ++i) {
    world.Step(1, kDt);
    auto sounds = world.trace().OfKind("sound");
    if (sounds.size() > clips.size()) {
      clips.push_back(sounds.back()["clip"]);
      times.push_back(engine::Time::time);
    }
  }
  if (!GetParam().left) {
    EXPECT_TRUE(clips.empty());
    // The silent steps did not change the foot: the first step once on grass is the left.
    ApplicationManager::isOnGrass = true;
    ASSERT_TRUE(world.StepUntil([&] { return !world.trace().OfKind("sound").empty(); }, 60, kDt));
    EXPECT_EQ(world.trace().OfKind("sound").back()["clip"], "clips/GrassL");
    return;
  }
  ASSERT_EQ(clips.size(), 3u);  // 100 frames: at 0.5, 1.0 and 1.5 s of movement
  EXPECT_EQ(clips[0], GetParam().left);
  EXPECT_EQ(clips[1], GetParam().right);
  EXPECT_EQ(clips[2], GetParam().left);
  // The settling drop onto the floor already counted a few frames of movement.
  EXPECT_LE(times[0] - start, 0.5 + kDt / 2);
  EXPECT_NEAR(times[1] - times[0], 0.5, kDt * 1.5);
  EXPECT_NEAR(times[2] - times[1], 0.5, kDt * 1.5);

  // Standing still keeps the timer where it was and plays nothing: walking on, the next
  // step comes after the rest of the half second, not a whole one.
  double sinceLastStep = engine::Time::time - times[2];
  touch->SetMoveInput({0, 0});
  world.Step(60, kDt);
  EXPECT_EQ(world.trace().OfKind("sound").size(), 3u);
  touch->SetMoveInput({1, 0});
  int frames = 0;
  ASSERT_TRUE(world.StepUntil([&] {
    ++frames;
    return world.trace().OfKind("sound").size() > 3;
  }, 60, kDt));
  EXPECT_LT(frames * kDt, 0.5 - sinceLastStep + 3 * kDt);
  EXPECT_EQ(world.trace().OfKind("sound").back()["clip"], GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, FootstepTest,
    ::testing::Values(SurfaceCase{"Grass", true, false, false, "clips/GrassL", "clips/GrassR"},
                      SurfaceCase{"Carpet", false, true, false, "clips/CarpetL", "clips/CarpetR"},
                      SurfaceCase{"Concrete", false, false, true, "clips/ConcreteL", "clips/ConcreteR"},
                      SurfaceCase{"GrassWinsOverConcrete", true, false, true, "clips/GrassL", "clips/GrassR"},
                      SurfaceCase{"NoSurfaceIsSilent", false, false, false, nullptr, nullptr}),
    [](const auto& p) { return std::string(p.param.name); });

// Larger frame times than the game's 60 a second: walking off a ledge he falls without a step
// sound (there is no floor under him), lands on the ground below and walks on along it.
class LargeFrameTest : public PlayerTest, public ::testing::WithParamInterface<float> {};

TEST_P(LargeFrameTest, ALedgeFallIsSilentAndEndsOnTheGroundBelow) {
  const float dt = GetParam();
  Box("Ledge", {0, -0.5f, 0}, {4, 1, 4});
  Box("Ground", {0, -6.5f, 0}, {40, 1, 40});
  Spawn();
  world.Step(30, dt);
  ApplicationManager::isOnConcrete = true;  // the last surface seen stays set in the air
  touch->SetMoveInput({0, 1});
  ASSERT_TRUE(world.StepUntil([&] { return player->CurrentMoveCondition == MoveConditions::Fall; }, 200, dt));
  const size_t before = world.trace().OfKind("sound").size();
  ASSERT_TRUE(world.StepUntil([&] { return player->CurrentMoveCondition != MoveConditions::Fall; }, 200, dt));
  EXPECT_EQ(world.trace().OfKind("sound").size(), before) << "a step in the air";
  EXPECT_NEAR(Pos().y, -6.0f, 0.1f);
  // On along the ground for three seconds: never off it, footsteps again.
  conditions.clear();
  world.Step(static_cast<int>(3.0f / dt), dt);
  EXPECT_NEAR(Pos().y, -6.0f, 0.1f);
  for (MoveConditions c : conditions) EXPECT_NE(c, MoveConditions::Fall);
  EXPECT_GE(world.trace().OfKind("sound").size(), before + 5);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, LargeFrameTest, ::testing::Values(1.0f / 30.0f, 0.05f),
                         [](const auto& p) { return p.param < 0.04f ? std::string("Dt1_30") : std::string("Dt0_05"); });

TEST_F(PlayerTest, AFrozenPlayerNeitherFallsNorMovesNorTurns) {
  Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
  Spawn({0, 3, 0});
  world.Step(2, kDt);
  player->CanMove = false;
  Vector3 frozen = Pos();
  engine::Quaternion yaw = player->transform()->rotation();
  touch->SetMoveInput({0, 1});
  touch->SetLookInput({50, 0});
  world.Step(30, kDt);
  EXPECT_EQ(Pos(), frozen);
  EXPECT_EQ(player->transform()->rotation(), yaw);
  player->CanMove = true;
  world.Step(5, kDt);
  EXPECT_LT(Pos().y, frozen.y);
}

// ---- camera look (body yaw and camera pitch) ----

class LookTest : public PlayerTest {
 protected:
  TovikCameraRotation* camera = nullptr;

  void SpawnWithCamera() {
    Floor();
    Spawn();
    engine::SceneObject* cam = world.Create("Camera", player->transform());
    cam->transform()->setLocalPosition({0, 1.7f, 0});
    camera = cam->AddComponent<TovikCameraRotation>();
    camera->inputTuner = tuner;
    Settle();
  }
  float Pitch() const {
    float x = camera->transform()->localEulerAngles().x;
    return x > 180 ? x - 360 : x;
  }
};

TEST_F(LookTest, PitchTargetStopsAtTheLimitAndLeavesItAtOnce) {
  SpawnWithCamera();
  tuner->SensitiveData->Sensitivity = 60;
  touch->SetLookInput({0, -100});  // up: 100 x 60 x dt = 100 degrees a frame
  world.Step(20, kDt);
  EXPECT_FLOAT_EQ(camera->_lookDirection, -90);
  touch->SetLookInput({0, 6});  // down: 6 degrees a frame
  world.Step(1, kDt);
  EXPECT_NEAR(camera->_lookDirection, -84, 1e-3f);

  tuner->SensitiveData->RotateSpeedSmoothVertical = 0;  // snaps
  touch->SetLookInput({0, 0});
  world.Step(1, kDt);
  EXPECT_NEAR(Pitch(), -84, 0.05f);
  camera->SetRotation(200);
  EXPECT_FLOAT_EQ(camera->_lookDirection, 90);
}

TEST_F(LookTest, BodyYawGrowsPastAFullTurnAndTheShownRotationFollowsWithoutAJump) {
  SpawnWithCamera();
  tuner->SensitiveData->Sensitivity = 60;
  touch->SetLookInput({12, 0});  // 12 degrees of target a frame
  float lastYaw = player->transform()->eulerAngles().y;
  float turned = 0;
  for (int i = 0; i < 120; ++i) {
    world.Step(1, kDt);
    float yaw = player->transform()->eulerAngles().y;
    float step = engine::Mathf::DeltaAngle(lastYaw, yaw);
    EXPECT_GE(step, -1e-3f) << "frame " << i;
    EXPECT_LE(step, 13.0f) << "frame " << i;
    turned += step;
    lastYaw = yaw;
  }
  EXPECT_NEAR(player->playerRotation->LookDirection, 120 * 12.0f, 0.5f);
  EXPECT_GT(turned, 1000.0f);
  // The shown yaw lags the target by less than a turn and closes in once the input stops.
  touch->SetLookInput({0, 0});
  world.Step(120, kDt);
  EXPECT_NEAR(engine::Mathf::DeltaAngle(player->transform()->eulerAngles().y,
                                        player->playerRotation->LookDirection), 0, 0.1f);
}

TEST_F(LookTest, LockedInputAndAFrozenPlayerHoldBothRotations) {
  SpawnWithCamera();
  tuner->SensitiveData->Sensitivity = 60;
  tuner->SetIsLockInput(true);
  touch->SetLookInput({10, 10});
  world.Step(10, kDt);
  EXPECT_FLOAT_EQ(camera->_lookDirection, 0);
  EXPECT_NEAR(player->playerRotation->LookDirection, 0, 1e-4f);
  tuner->SetIsLockInput(false);
  player->CanMove = false;
  world.Step(10, kDt);
  EXPECT_FLOAT_EQ(camera->_lookDirection, 0);
  EXPECT_NEAR(player->playerRotation->LookDirection, 0, 1e-4f);
}

// ---- camera animation ----

class CameraAnimationTest : public PlayerTest {
 protected:
  TovikCameraAnimation* anim = nullptr;
  engine::Animator* animator = nullptr;
  std::unique_ptr<engine::AnimatorController> controller;

  void SpawnWithAnimation(Vector3 at) {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Spawn(at);
    std::string error;
    auto parsed = engine::AnimatorController::FromJson(
        nlohmann::json::parse(R"({"parameters": [{"name": "Move", "type": "float"}, {"name": "Jump", "type": "trigger"}],
                                 "states": [{"name": "Idle"}, {"name": "Fell"}], "entry": "Idle"})"),
        "anim/TestCamera", "test", error);
    ASSERT_TRUE(parsed) << error;
    controller = std::move(parsed);
    engine::SceneObject* cam = world.Create("Camera", player->transform());
    animator = cam->AddComponent<engine::Animator>();
    animator->controller = controller.get();
    cam->SetActive(false);  // fields first, then creation
    anim = cam->AddComponent<TovikCameraAnimation>();
    anim->player = player;
    cam->SetActive(true);
  }
};

TEST_F(CameraAnimationTest, ALongFallEndsWithFellAndAShortHopDoesNot) {
  SpawnWithAnimation({0, 5.5f, 0});  // about 0.7 s of falling
  world.Step(1, kDt);
  ASSERT_EQ(player->CurrentMoveCondition, MoveConditions::Fall);
  ASSERT_TRUE(world.StepUntil([&] { return player->CurrentMoveCondition != MoveConditions::Fall; }, 300, kDt));
  EXPECT_EQ(animator->GetCurrentStateName(), "Fell");
  EXPECT_EQ(anim->fallTime, 0);

  animator->Play("Idle");
  Settle();
  data->JumpForce = 3;  // a 0.3 s hop
  touch->SetJumpInput();
  ASSERT_TRUE(world.StepUntil([&] { return State() == Machine().MovementState.get(); }, 300, kDt));
  world.Step(1, kDt);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

TEST_F(CameraAnimationTest, AJumpInTheLandingFrameEndsTheAirTimeSoTheNextHopLandsSoftly) {
  SpawnWithAnimation({0, 1.5f, 0});
  ASSERT_TRUE(world.StepUntil([&] { return capsule->isGrounded(); }, 200, kDt));
  touch->SetJumpInput();  // before the landing frame's update: Fall turns into Jump, not Fell
  world.Step(3, kDt);
  EXPECT_EQ(anim->fallTime, 0);
  Settle();
  data->JumpForce = 3;  // a 0.3 s hop
  touch->SetJumpInput();
  ASSERT_TRUE(world.StepUntil([&] { return State() == Machine().MovementState.get(); }, 300, kDt));
  world.Step(1, kDt);
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

TEST_F(CameraAnimationTest, WalkingBlendsMoveTowardAHalfAndStoppingBackToZero) {
  SpawnWithAnimation({0, 0.1f, 0});
  Settle();
  touch->SetMoveInput({0, 1});
  world.Step(2, kDt);
  EXPECT_EQ(anim->blendAnimation, 0.5f);
  float expected = anim->currentBlendAnimation;
  for (int i = 0; i < 10; ++i) {
    world.Step(1, kDt);
    expected += (0.5f - expected) * (kDt * 3);
  }
  EXPECT_NEAR(anim->currentBlendAnimation, expected, 1e-4f);
  EXPECT_NEAR(animator->GetFloat("Move"), anim->currentBlendAnimation, 1e-5f);
  world.Step(300, kDt);
  EXPECT_NEAR(anim->currentBlendAnimation, 0.5f, 1e-3f);
  touch->SetMoveInput({0, 0});
  world.Step(300, kDt);
  EXPECT_NEAR(anim->currentBlendAnimation, 0.0f, 1e-3f);
}

TEST_F(CameraAnimationTest, ADisabledAnimationStopsFollowingThePlayer) {
  SpawnWithAnimation({0, 0.1f, 0});
  Settle();
  anim->setEnabled(false);
  touch->SetMoveInput({0, 1});
  world.Step(5, kDt);
  EXPECT_EQ(anim->blendAnimation, 0.0f);
  anim->setEnabled(true);
  touch->SetSprintInput(true);
  world.Step(5, kDt);
  EXPECT_EQ(anim->blendAnimation, 1.0f);
}

// ---- pushing ----

TEST_F(PlayerTest, WalkingIntoALooseBoxPushesItButNotAKinematicOrStaticOne) {
  Floor();
  Spawn();
  player->gameObject()->AddComponent<TovikPushObject>()->forcePush = 2;
  auto* loose = Box("Loose", {0, 0.5f, 1.5f}, {1, 1, 1});
  auto* body = loose->gameObject()->AddComponent<engine::Rigidbody>();
  auto* pinned = Box("Pinned", {3, 0.5f, 1.5f}, {1, 1, 1});
  pinned->gameObject()->AddComponent<engine::Rigidbody>()->isKinematic = true;
  Settle();
  Vector3 pinnedStart = pinned->transform()->position();
  touch->SetMoveInput({0, 1});
  world.Step(40, kDt);
  EXPECT_GT(body->velocity().z + (loose->transform()->position().z - 1.5f), 0.05f);
  touch->SetMoveInput({0, 0});
  player->SetPosition({3, 0.1f, 0});
  touch->SetMoveInput({0, 1});
  world.Step(40, kDt);
  EXPECT_EQ(pinned->transform()->position(), pinnedStart);
}

}  // namespace
