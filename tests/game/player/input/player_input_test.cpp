// The input layer: sensitivity bounds, the proxy's lock and relays, switching sources with
// the input type, the keyboard source, the value holder and the touch source's buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/runtime.h"
#include "engine/ui.h"
#include "game_world.h"
#include "player/input/InputConfig.h"
#include "player/input/player/MobilePlayerInputHandler.h"
#include "player/input/player/OldPlayerInputHandler.h"
#include "player/move/core/Player.h"
#include "player/input/player/PlayerInputTuner.h"
#include "player/move/core/PlayerStateMachine.h"
#include "player/input/player/ProxyPlayerInputHandler.h"
#include "player/input/ReactiveProperty.h"
#include "player/control/RunField.h"
#include "player/input/SensitiveData.h"

namespace Tovik {
// "MoveJumpRun": the states a table case gives the player.
void PrintTo(PlayerStates s, std::ostream* os) {
  *os << "Move";
  // The states are bit flags, so each is tested by masking. Move is printed without a test because
  // every case in the table includes it. The result also becomes the test's name, so it may hold
  // only letters, digits and underscores.
  if (static_cast<int>(s) & static_cast<int>(PlayerStates::Jump)) *os << "Jump";
  if (static_cast<int>(s) & static_cast<int>(PlayerStates::Run)) *os << "Run";
}
}  // namespace Tovik

namespace {

using namespace Tovik;
using engine::KeyCode;
using engine::LogLevel;
using engine::ScriptedInput;
using engine::Vector2;

constexpr float kDt = 1.0f / 60.0f;

// Pointers to members let one test body serve all three setters: set is called with value, then
// field is read back.
struct BoundCase {
  const char* name;
  void (SensitiveData::*set)(float);
  float SensitiveData::*field;
  float value;
  bool accepted;
};

// Without this overload a failing case would be printed as raw bytes.
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class SensitiveDataBounds : public ::testing::TestWithParam<BoundCase> {
 protected:
  // Catches the log. Each case gets a fixture of its own, so errors from an earlier case cannot
  // spoil the count.
  gametest::GameWorld world;
};

TEST_P(SensitiveDataBounds, InclusiveBoundsAndRefusalKeepsTheOldValue) {
  const BoundCase& c = GetParam();
  SensitiveData data;
  // The default is read and not written down here, so the refusal check holds whatever the default
  // is.
  float old = data.*c.field;
  (data.*c.set)(c.value);
  if (c.accepted) {
    EXPECT_FLOAT_EQ(data.*c.field, c.value);
    EXPECT_EQ(world.log().Count(LogLevel::Error), 0u);
  } else {
    // A refused value is dropped whole: it is neither clamped to the nearest bound nor stored.
    EXPECT_FLOAT_EQ(data.*c.field, old);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Value out of range"));
  }
}

// Each upper bound is tried exactly and 0.01 above it: 60 for the sensitivity, 30 for the two
// smoothing speeds. The lower bound of 0 is tried on the sensitivity. The names use an underscore
// for the decimal point because test names may not contain a dot.
INSTANTIATE_TEST_SUITE_P(
    Setters, SensitiveDataBounds,
    ::testing::Values(
        BoundCase{"Sensitivity60", &SensitiveData::SetSensitivity, &SensitiveData::Sensitivity, 60.0f, true},
        BoundCase{"Sensitivity0", &SensitiveData::SetSensitivity, &SensitiveData::Sensitivity, 0.0f, true},
        BoundCase{"Sensitivity60_01", &SensitiveData::SetSensitivity, &SensitiveData::Sensitivity, 60.01f, false},
        BoundCase{"SensitivityNegative", &SensitiveData::SetSensitivity, &SensitiveData::Sensitivity, -0.01f, false},
        BoundCase{"Horizontal30", &SensitiveData::SetRotateSpeedSmoothHorizontal,
                  &SensitiveData::RotateSpeedSmoothHorizontal, 30.0f, true},
        BoundCase{"Horizontal30_01", &SensitiveData::SetRotateSpeedSmoothHorizontal,
                  &SensitiveData::RotateSpeedSmoothHorizontal, 30.01f, false},
        BoundCase{"Vertical30", &SensitiveData::SetRotateSpeedSmoothVertical,
                  &SensitiveData::RotateSpeedSmoothVertical, 30.0f, true},
        BoundCase{"Vertical30_01", &SensitiveData::SetRotateSpeedSmoothVertical,
                  &SensitiveData::RotateSpeedSmoothVertical, 30.01f, false}),
    [](const auto& p) { return std::string(p.param.name); });

// A tuner on a player object, a touch source beside it, and the jumps that reach the proxy.
class InputTest : public ::testing::Test {
 protected:
  gametest::GameWorld world;
  PlayerInputTuner* tuner = nullptr;
  MobilePlayerInputHandler* touch = nullptr;
  // Shared with the tuner, so a SetValue in a test is how the input type is switched.
  std::shared_ptr<ReactiveProperty<InputType>> type;
  // Counts the jumps that come out of the proxy, whichever source they started from.
  int jumps = 0;

  // The order matters: the touch source is assigned before Initialize, which needs it to start in
  // the Mobile type, and the listener is added afterwards, once the handler exists.
  void Build(InputType start = InputType::Mobile) {
    engine::SceneObject* p = world.Create("Player");
    tuner = p->AddComponent<PlayerInputTuner>();
    touch = world.CreateWith<MobilePlayerInputHandler>("TouchControls");
    tuner->_mobilePlayerInputHandler = touch;
    type = std::make_shared<ReactiveProperty<InputType>>(start);
    tuner->Initialize(type);
    tuner->CurrentPlayerInputHandler()->OnJumpAction().Add([this] { ++jumps; });
  }
  // Reads through the tuner at each call, as the player would, and never from a source directly.
  IPlayerInput& In() { return *tuner->CurrentPlayerInputHandler(); }
};

TEST_F(InputTest, LockedInputReadsZeroRelaysNoJumpAndHeldValuesShowAgainAfterUnlocking) {
  Build();
  tuner->SensitiveData->Sensitivity = 10;
  touch->SetMoveInput({0.3f, 0.7f});
  touch->SetSprintInput(true);
  touch->SetLookInput({2, -1});
  // 5 is outside the lean range and is expected back as 1.
  touch->SetLeanDirection(5);  // clamped
  world.Step(1, kDt);
  EXPECT_EQ(In().MoveDirection(), Vector2(0.3f, 0.7f));
  EXPECT_FLOAT_EQ(In().LeanDirection(), 1.0f);
  // The touch source scales its look by the frame time.
  touch->SetLookInput({2, -1});
  // 2 x 10 / 60 is about 0.33 for this frame.
  EXPECT_NEAR(In().CalculatedHorizontalLookDirection(), 2 * 10 * kDt, 1e-5f);
  EXPECT_NEAR(In().CalculatedVerticalLookDirection(), -1 * 10 * kDt, 1e-5f);

  // The lock works in the proxy: the touch source keeps its values, which is why move and sprint
  // reappear below without being set again.
  tuner->SetIsLockInput(true);
  EXPECT_EQ(In().MoveDirection(), Vector2::zero());
  EXPECT_FALSE(In().IsSprint());
  EXPECT_EQ(In().CalculatedHorizontalLookDirection(), 0.0f);
  EXPECT_EQ(In().CalculatedVerticalLookDirection(), 0.0f);
  EXPECT_EQ(In().LeanDirection(), 0.0f);
  // A jump pressed under the lock is lost, not saved up: after unlocking, the count goes from 0 to
  // 1 with the next press.
  touch->SetJumpInput();
  EXPECT_EQ(jumps, 0);

  tuner->SetIsLockInput(false);
  EXPECT_EQ(In().MoveDirection(), Vector2(0.3f, 0.7f));
  EXPECT_TRUE(In().IsSprint());
  touch->SetJumpInput();
  EXPECT_EQ(jumps, 1);
  // However often the panel opens and closes, one press is one jump.
  for (int i = 0; i < 3; ++i) {
    // Every unlock connects the jump relay again. If one were left connected, the next press would
    // count more than once.
    tuner->SetIsLockInput(true);
    tuner->SetIsLockInput(false);
  }
  // An unlock without a lock before it must not add a second relay either.
  tuner->SetIsLockInput(false);
  touch->SetJumpInput();
  EXPECT_EQ(jumps, 2);
}

TEST_F(InputTest, SwitchingTypesMovesTheProxyAndTheTouchObjectAndAddsTheKeyboardSourceOnce) {
  Build();
  ProxyPlayerInputHandler* proxy = tuner->proxy();
  EXPECT_EQ(proxy->currentSource(), touch);
  // The keyboard source is created only when its type is first chosen.
  EXPECT_EQ(tuner->GetComponent<OldPlayerInputHandler>(), nullptr);

  // Subscribers run inside SetValue, so the switch is complete on return and needs no step.
  type->SetValue(InputType::KeyboardMouse);
  auto* keyboard = tuner->GetComponent<OldPlayerInputHandler>();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(proxy->currentSource(), keyboard);
  EXPECT_FALSE(touch->gameObject()->activeSelf());
  EXPECT_EQ(engine::Cursor::lockState, engine::CursorLockMode::None);

  type->SetValue(InputType::Mobile);
  EXPECT_EQ(proxy->currentSource(), touch);
  EXPECT_TRUE(touch->gameObject()->activeSelf());
  // The keyboard source stays, reads the keyboard, and reaches no one.
  ASSERT_EQ(tuner->GetComponent<OldPlayerInputHandler>(), keyboard);
  ScriptedInput::KeyDown(KeyCode::Space);
  world.Step(1, kDt);
  EXPECT_EQ(jumps, 0);
  // Space has to come up and a frame has to pass, or the KeyDown further on would not be a new
  // press.
  ScriptedInput::KeyUp(KeyCode::Space);
  world.Step(1, kDt);

  type->SetValue(InputType::KeyboardMouse);
  // Setting the same type again still notifies the tuner. The switch therefore has to be
  // repeatable: one keyboard component, and one jump for the next press.
  type->SetValue(InputType::KeyboardMouse);
  EXPECT_EQ(tuner->gameObject()->GetComponents<OldPlayerInputHandler>().size(), 1u);
  ScriptedInput::KeyDown(KeyCode::Space);
  world.Step(1, kDt);
  EXPECT_EQ(jumps, 1);
  // A touch press no longer reaches the player.
  touch->SetJumpInput();
  EXPECT_EQ(jumps, 1);
  // Switching copies nothing: the keyboard source's own values show.
  touch->SetMoveInput({1, 1});
  // The touch source holds (1, 1), but each source stores its own values and the proxy reads only
  // the current one.
  EXPECT_EQ(In().MoveDirection(), Vector2::zero());
}

TEST_F(InputTest, KeyboardWritesTheMoveOnlyWhileItGivesInputAndOnceWhenItFallsToZero) {
  // Creating the property notifies no one, so Initialize itself must apply the starting type for
  // the keyboard source to exist here.
  Build(InputType::KeyboardMouse);
  auto* keyboard = tuner->GetComponent<OldPlayerInputHandler>();
  ASSERT_NE(keyboard, nullptr);
  ScriptedInput::KeyDown(KeyCode::W);
  ScriptedInput::KeyDown(KeyCode::D);
  world.Step(1, kDt);
  // The diagonal is not scaled to length 1, so both parts stay whole.
  EXPECT_EQ(In().MoveDirection(), Vector2(1, 1));
  ScriptedInput::KeyUp(KeyCode::W);
  ScriptedInput::KeyUp(KeyCode::D);
  world.Step(1, kDt);
  EXPECT_EQ(In().MoveDirection(), Vector2::zero()) << "the release frame stops";
  world.Step(1, kDt);
  EXPECT_EQ(In().MoveDirection(), Vector2::zero());
  // With no key down the keyboard leaves a move set by someone else alone.
  keyboard->SetMoveInput({0, 0.5f});
  world.Step(3, kDt);
  EXPECT_EQ(In().MoveDirection(), Vector2(0, 0.5f));

  ScriptedInput::KeyDown(KeyCode::LeftShift);
  world.Step(1, kDt);
  EXPECT_TRUE(In().IsSprint());
  ScriptedInput::KeyUp(KeyCode::LeftShift);
  world.Step(1, kDt);
  EXPECT_FALSE(In().IsSprint());

  ScriptedInput::KeyDown(KeyCode::Q);
  world.Step(1, kDt);
  EXPECT_EQ(In().LeanDirection(), -1.0f);
  ScriptedInput::KeyUp(KeyCode::Q);
  // Q goes up and E goes down before the same frame, so the lean has to change sides directly.
  ScriptedInput::KeyDown(KeyCode::E);
  world.Step(2, kDt);
  EXPECT_EQ(In().LeanDirection(), 1.0f);

  // Mouse axes are per frame: no frame-time factor; moving the mouse up looks up.
  tuner->SensitiveData->Sensitivity = 2;
  // The axes may scale the raw movement, so the expected values are built from what GetAxis
  // reports and not from 30 and 20.
  ScriptedInput::MouseDelta({30, 20});
  world.Step(1, kDt);
  float mx = engine::Input::GetAxis("Mouse X");
  float my = engine::Input::GetAxis("Mouse Y");
  // Guards the next check, which would pass with zero on both sides if the mouse movement had not
  // arrived.
  ASSERT_GT(mx, 0);
  EXPECT_FLOAT_EQ(In().CalculatedHorizontalLookDirection(), mx * 2);
  EXPECT_FLOAT_EQ(In().CalculatedVerticalLookDirection(), -my * 2);
}

TEST(ReactivePropertyTest, EverySetCallsEverySubscriberInOrderEvenForTheSameValue) {
  ReactiveProperty<InputType> prop(InputType::KeyboardMouse);
  std::vector<std::string> calls;
  prop.Subscribe([&](InputType t) { calls.push_back("a" + std::to_string(static_cast<int>(t))); });
  // The number returned by Subscribe is the handle that Unsubscribe takes; the first subscriber's
  // is not needed.
  int b = prop.Subscribe([&](InputType t) { calls.push_back("b" + std::to_string(static_cast<int>(t))); });
  EXPECT_TRUE(calls.empty()) << "construction and subscription call no one";
  // The property already holds this value, yet both subscribers are called; the tuner's handling
  // of a repeated type relies on this.
  prop.SetValue(InputType::KeyboardMouse);
  prop.SetValue(InputType::Mobile);
  prop.Unsubscribe(b);
  // Announces the current value again without changing it. With b gone, only a0 is added.
  prop.ValueChanged();
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a0", "b0", "a0"}));
}

TEST(InputConfigTest, AdaptationChoosesByDeviceOtherwiseTheConfiguredType) {
  gametest::GameWorld world;
  InputConfig config;
  config.initialInputType = InputType::KeyboardMouse;
  // The device and the configured type disagree on purpose, so each result shows which of the two
  // was used.
  engine::Application::SetMobilePlatform(true);
  EXPECT_EQ(config.GetCurrentInputType(), InputType::KeyboardMouse);
  config.adaptationInput = true;
  EXPECT_EQ(config.GetCurrentInputType(), InputType::Mobile);
  engine::Application::SetMobilePlatform(false);
  EXPECT_EQ(config.GetCurrentInputType(), InputType::KeyboardMouse);
}

// The touch source shows the jump button and the run field only for states the player has.
class TouchSourceButtons : public ::testing::TestWithParam<PlayerStates> {
 protected:
  gametest::GameWorld world;
};

TEST_P(TouchSourceButtons, ShownOnlyForTheStatesThePlayerHasAndTheButtonJumps) {
  PlayerData data;
  data.AvailablePlayerStates = GetParam();
  engine::SceneObject* p = world.Create("Player");
  p->AddComponent<engine::CharacterController>();
  auto* player = p->AddComponent<Player>();
  player->playerData = &data;
  auto* tuner = p->AddComponent<PlayerInputTuner>();

  engine::SceneObject* controls = world.Create("TouchControls");
  controls->SetActive(false);  // fields first, then creation, as a scene file does
  auto* touch = controls->AddComponent<MobilePlayerInputHandler>();
  engine::SceneObject* jump = world.Create("Jump", controls->transform());
  auto* button = jump->AddComponent<engine::Button>();
  // Both controls are children of the touch object, so switching that object off hides them as
  // well.
  auto* run = world.Create("Run", controls->transform())->AddComponent<RunField>();
  touch->_player = player;
  touch->_jumpButton = button;
  touch->_runField = run;
  tuner->_mobilePlayerInputHandler = touch;
  controls->SetActive(true);

  auto type = std::make_shared<ReactiveProperty<InputType>>(InputType::Mobile);
  tuner->Initialize(type);
  // The player takes the tuner as its input, so the tuner has to be initialised first.
  player->Initialize(tuner);
  world.Step(1, kDt);
  bool hasJump = data.IsAvailableState(PlayerStates::Jump);
  // Both controls start active, so a missing state must have caused the source to hide its
  // control.
  EXPECT_EQ(jump->activeSelf(), hasJump);
  EXPECT_EQ(run->gameObject()->activeSelf(), data.IsAvailableState(PlayerStates::Run));

  // Runs the whole chain in one call: button, touch source, proxy, then the player's state
  // machine.
  button->onClick.Invoke();
  // JumpState can be null when the player cannot jump, so the null test keeps two null pointers
  // from counting as a match. Comparing with hasJump checks both outcomes: a jump when it is
  // available, no jump otherwise.
  EXPECT_EQ(player->StateMachine->CurrentState == player->StateMachine->JumpState.get() &&
                player->StateMachine->JumpState != nullptr,
            hasJump);

  // Disabled, the source takes its listener off the button.
  controls->SetActive(false);
  EXPECT_EQ(button->onClick.size(), 0u);
  controls->SetActive(true);
  // Exactly one listener after re-enabling: a second one would turn a single press into two calls.
  // This holds for every case, even where the button is hidden.
  EXPECT_EQ(button->onClick.size(), 1u);
}

// Jump and Run are each present or absent, which makes four combinations on top of Move.
INSTANTIATE_TEST_SUITE_P(States, TouchSourceButtons,
                         ::testing::Values(PlayerStates::Move, PlayerStates::Move | PlayerStates::Jump,
                                           PlayerStates::Move | PlayerStates::Run,
                                           PlayerStates::Move | PlayerStates::Jump | PlayerStates::Run),
                         [](const auto& p) { return ::testing::PrintToString(p.param); });

}  // namespace
