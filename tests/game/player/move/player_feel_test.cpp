// How the boy feels to play with the game's own player prefab and tuning: his footsteps fall a
// walking boy's stride apart and his head dips with each of them, running takes quicker and
// longer strides than walking, a jump from standing lands soft (no hard-landing camera), and two
// swipes across the screen turn him a whole circle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/ApplicationManager.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "game_world.h"
#include "player/camera/TovikPlayerRotation.h"
#include "player/input/player/MobilePlayerInputHandler.h"
#include "player/input/player/PlayerInputTuner.h"
#include "player/move/core/Player.h"

namespace {

using engine::ScriptedInput;
using engine::Vector2;
using namespace Tovik;

constexpr float kDt = 1.0f / 60.0f;

class PlayerFeel : public ::testing::Test {
 protected:
  gametest::GameWorld world;
  Player* player = nullptr;
  MobilePlayerInputHandler* touch = nullptr;

  void SetUp() override {
    ApplicationManager::ResetForTests();
    ASSERT_TRUE(world.LoadScene("dev/PlayerSandbox")) << world.error();
    player = world.Find("Player")->GetComponent<Player>();
    touch = world.Find("ControlCanvas/Controls")->GetComponent<MobilePlayerInputHandler>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(touch, nullptr);
    // Settle on the grass at the start.
    ASSERT_TRUE(world.StepUntil([&] { return player->CurrentMoveCondition == MoveConditions::Idle; }, 300, kDt));
  }
  void TearDown() override { ApplicationManager::ResetForTests(); }

  // Walks (or runs) for `seconds` and counts the dips of his head in the last `counted` of them.
  int HeadDips(float seconds, float counted) {
    engine::Transform* head = world.Find("Player/Camera")->transform();
    std::vector<float> y;
    int frames = static_cast<int>(seconds / kDt), from = static_cast<int>((seconds - counted) / kDt);
    for (int i = 0; i < frames; ++i) {
      world.Step(1, kDt);
      if (i >= from) y.push_back(head->localPosition().y);
    }
    int dips = 0;
    for (size_t i = 1; i + 1 < y.size(); ++i)
      if (y[i] < y[i - 1] && y[i] <= y[i + 1]) ++dips;
    return dips;
  }

  int Footsteps() {
    int n = 0;
    for (const auto& e : world.trace().OfKind("sound"))
      if (e.value("clip", "").rfind("clips/Step", 0) == 0) ++n;
    return n;
  }
};

TEST_F(PlayerFeel, FootstepsFallAWalkingBoysStrideApart) {
  engine::Vector3 start = player->transform()->position();
  world.trace().Clear();
  touch->SetMoveInput({0, 1});
  world.StepSeconds(2.0f, kDt);  // on the grass and onto the carpet, before the low ceiling
  touch->SetMoveInput({0, 0});
  float walked = (player->transform()->position() - start).magnitude();
  int steps = Footsteps();
  ASSERT_GT(walked, 1.0f);
  ASSERT_GT(steps, 0);
  float stride = walked / static_cast<float>(steps);
  EXPECT_GT(stride, 0.6f) << walked << " m in " << steps << " steps";
  EXPECT_LT(stride, 0.9f) << walked << " m in " << steps << " steps";
}

TEST_F(PlayerFeel, HisHeadDipsWithEachStepAndRunningStridesAreQuickerAndLonger) {
  touch->SetMoveInput({0, 1});
  world.StepSeconds(0.7f, kDt);  // into the walk
  world.trace().Clear();
  engine::Vector3 start = player->transform()->position();
  int walkDips = HeadDips(1.0f, 1.0f);
  float walked = (player->transform()->position() - start).magnitude();
  int walkSteps = Footsteps();
  ASSERT_GT(walkSteps, 0);
  EXPECT_NEAR(walkDips, walkSteps, 1) << "head dips against footsteps in a second of walking";
  // Running: a finger held on the run field, straight ahead along the path.
  engine::Vector3 field = world.Find("ControlCanvas/Controls/RunField")->GetComponent<engine::RectTransform>()->position();
  ScriptedInput::TouchBegin(1, {field.x, field.y});
  world.StepSeconds(0.4f, kDt);
  ASSERT_EQ(player->CurrentMoveCondition, MoveConditions::Run);
  engine::Vector3 from = player->transform()->position();
  int runDips = HeadDips(0.8f, 0.8f);
  float ran = (player->transform()->position() - from).magnitude();
  ASSERT_EQ(player->CurrentMoveCondition, MoveConditions::Run) << "still on the flat";
  ScriptedInput::TouchEnd(1, {field.x, field.y});
  ASSERT_GT(runDips, 0);
  float walkRate = static_cast<float>(walkSteps), runRate = static_cast<float>(runDips) / 0.8f;
  EXPECT_GT(runRate, walkRate) << "steps a second running against walking";
  EXPECT_GT(ran / static_cast<float>(runDips), 1.2f * walked / static_cast<float>(walkSteps))
      << "a running stride is longer than a walking one";
}

TEST_F(PlayerFeel, AJumpFromStandingLandsSoft) {
  float floorY = player->transform()->position().y, top = floorY;
  bool wasUp = false;
  world.trace().Clear();
  touch->SetJumpInput();
  ASSERT_TRUE(world.StepUntil(
      [&] {
        top = std::max(top, player->transform()->position().y);
        wasUp = wasUp || player->CurrentMoveCondition == MoveConditions::Fall;
        return wasUp && player->CurrentMoveCondition != MoveConditions::Fall;
      },
      240, kDt))
      << "he never came down";
  // A boy's jump, not a leap onto a table.
  EXPECT_GT(top - floorY, 0.25f);
  EXPECT_LT(top - floorY, 0.7f);
  world.Step(5, kDt);
  for (const auto& e : world.trace().OfKind("anim"))
    EXPECT_NE(e.value("state", ""), "Fell") << "an ordinary jump played the hard landing: " << e.dump();
}

TEST_F(PlayerFeel, TwoSwipesAcrossTheScreenTurnAWholeCircle) {
  const float width = engine::Canvas::screenSize().x;
  float before = player->playerRotation->LookDirection;
  // Two swipes right to left across the look area and beyond, the finger lifted between them.
  for (int swipe = 0; swipe < 2; ++swipe) {
    Vector2 at{width - 10, 600};
    ScriptedInput::TouchBegin(0, at);
    world.Step(1, kDt);
    while (at.x > 10) {
      at.x = std::max(10.0f, at.x - 40);
      ScriptedInput::TouchMove(0, at);
      world.Step(1, kDt);
    }
    ScriptedInput::TouchEnd(0, at);
    world.StepSeconds(1.0f, kDt);  // the smoothed look runs out
  }
  float turned = std::fabs(player->playerRotation->LookDirection - before);
  EXPECT_GT(turned, 360.0f * 0.9f);
  EXPECT_LT(turned, 360.0f * 1.1f);
}

}  // namespace
