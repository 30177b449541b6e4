// The one-shot countdown base: frame counting on scaled time, expiry, re-arming.
#include <gtest/gtest.h>

#include "enemy/Time_Handler.h"
#include "engine/time.h"
#include "game_world.h"

namespace {

// Arms the countdown and counts expiries; re-arms `rearms` times.
class Countdown : public Time_Handler {
 public:
  // Writes the two base-class fields directly, so a call during a running countdown replaces the
  // time left, and values at or below 0 go in unchanged.
  void Arm(float seconds) {
    _Time = seconds;
    _StartTime = true;
  }
  // The new time is set from inside the expiry callback, so the base must not clear the running
  // flag after this returns. With rearms = 1 the first expiry re-arms and the second does not,
  // giving two expiries in total.
  void TimerFunc() override {
    ++expiries;
    expiryFrames.push_back(engine::Time::frameCount);
    if (rearms > 0) {
      --rearms;
      Arm(rearmSeconds);
    }
  }
  bool running() const { return _StartTime; }
  float left() const { return _Time; }

  int expiries = 0;
  std::vector<int> expiryFrames;
  int rearms = 0;
  float rearmSeconds = 0;
};

class TimeHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    timer = world.CreateWith<Countdown>("Timer");
    // Spends the start-up frame here, so that each test counts frames from its own Arm call.
    world.Step(1, 0.25f);  // started
  }
  gametest::GameWorld world;
  Countdown* timer = nullptr;
};

TEST_F(TimeHandlerTest, OneSecondAtQuarterFramesExpiresOnTheFourthFrame) {
  timer->Arm(1.0f);
  // Quarters are exact in binary floating point: 1.0 falls to 0.75, 0.5, 0.25 and then exactly 0,
  // so the expiry frame can be asserted without a tolerance.
  world.Step(3, 0.25f);
  EXPECT_EQ(timer->expiries, 0);
  world.Step(1, 0.25f);
  EXPECT_EQ(timer->expiries, 1) << "the remainder reaches exactly 0 on the fourth frame";
  EXPECT_FALSE(timer->running());
  world.Step(4, 0.25f);
  EXPECT_EQ(timer->expiries, 1) << "one-shot";
}

TEST_F(TimeHandlerTest, ArmedAtZeroOrBelowExpiresOnTheNextFrame) {
  for (float seconds : {0.0f, -2.0f}) {
    timer->expiries = 0;
    timer->Arm(seconds);
    world.Step(1, 0.25f);
    EXPECT_EQ(timer->expiries, 1) << seconds;
  }
}

TEST_F(TimeHandlerTest, TimeScaleZeroHoldsARunningCountdown) {
  timer->Arm(0.5f);
  engine::Time::timeScale = 0.0f;
  world.Step(20, 0.25f);
  EXPECT_EQ(timer->expiries, 0);
  EXPECT_FLOAT_EQ(timer->left(), 0.5f);
  // The scale is static, not part of the timer, so it must go back to 1 before the remaining 0.5
  // can run out in two frames.
  engine::Time::timeScale = 1.0f;
  world.Step(2, 0.25f);
  EXPECT_EQ(timer->expiries, 1);
}

TEST_F(TimeHandlerTest, ReArmingInTimerFuncStartsTheNextCountdownOnTheNextFrame) {
  timer->rearms = 1;
  timer->rearmSeconds = 0.5f;
  timer->Arm(0.25f);
  world.Step(1, 0.25f);
  ASSERT_EQ(timer->expiries, 1);
  EXPECT_TRUE(timer->running());
  EXPECT_FLOAT_EQ(timer->left(), 0.5f) << "the new countdown does not lose the expiry frame's time";
  world.Step(2, 0.25f);
  ASSERT_EQ(timer->expiries, 2);
  EXPECT_EQ(timer->expiryFrames[1] - timer->expiryFrames[0], 2);
  world.Step(4, 0.25f);
  EXPECT_EQ(timer->expiries, 2) << "not re-armed the second time";
}

}  // namespace
