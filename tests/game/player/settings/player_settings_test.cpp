// The settings panel on the player's development scene (the real prefabs and start-up order):
// the toggle's pause, lock and tap block; the sliders' first start and saving; saved values
// read at start; the input-type dropdown; and every encoding of the preferences saver.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/ApplicationManager.h"
#include "engine/input.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "game_world.h"
#include "player/input/settings/MobileSettingsInputHandler.h"
#include "player/input/player/OldPlayerInputHandler.h"
#include "engine/runtime.h"
#include "player/input/settings/OldSettingsInputHandler.h"
#include "player/settings/LookInversionSetup.h"
#include "player/move/core/Player.h"
#include "player/input/player/PlayerInputTuner.h"
#include "player/save/PreferencesSaver.h"
#include "player/settings/InputTypeSetup.h"
#include "player/settings/Settings.h"

namespace {

using namespace Tovik;
using engine::Prefs;

// One frame at 60 frames per second. Tests count time in frames, so Step(2, kDt) runs the world
// for about 33 ms.
constexpr float kDt = 1.0f / 60.0f;

// Googletest builds a new fixture for each test, so each one gets its own world. The scene is
// loaded by an explicit Load() rather than in SetUp, which lets a test write preferences or switch
// the platform before the scene starts.
class SettingsTest : public ::testing::Test {
 protected:
  gametest::GameWorld world;
  // Both pointers stay null until Load() has run. They refer to components of the loaded scene, so
  // nothing here deletes them.
  Settings* settings = nullptr;
  PlayerInputTuner* tuner = nullptr;

  // disableTouch is static and would outlive a test that leaves it set, so the manager is reset
  // both before and after each test.
  void SetUp() override { ApplicationManager::ResetForTests(); }
  void TearDown() override { ApplicationManager::ResetForTests(); }

  // Returns void because the ASSERT macros leave the enclosing function with a bare return.
  void Load() {
    ASSERT_TRUE(world.LoadScene("dev/PlayerSandbox")) << world.error();
    settings = world.Find("SettingsUI")->GetComponent<Settings>();
    tuner = world.Find("Player")->GetComponent<PlayerInputTuner>();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(tuner, nullptr);
  }
  engine::Slider* SliderAt(const char* name) {
    return world.Find(std::string("SettingsUI/Panel/") + name)->GetComponent<engine::Slider>();
  }
  engine::SceneObject* Panel() { return world.Find("SettingsUI/Panel"); }
  // Picks out the stored keys of the three sliders by the suffix they share. The spelling has to
  // match the stored keys exactly; a key such as "currentInputTypeInputTypeSetup" does not contain
  // it and is left out.
  static std::vector<std::string> SensitivityKeys() {
    std::vector<std::string> out;
    for (const std::string& k : Prefs::Keys())
      if (k.find("SensivitySetup") != std::string::npos) out.push_back(k);
    return out;
  }
};

TEST_F(SettingsTest, TogglingPausesLocksAndBlocksTapsAndTheNextToggleUndoesAll) {
  Load();
  world.Step(2, kDt);
  EXPECT_FALSE(Panel()->activeSelf());
  settings->OnOpenSettings();
  EXPECT_TRUE(Panel()->activeSelf());
  EXPECT_TRUE(tuner->proxy()->isLocked());
  EXPECT_TRUE(ApplicationManager::disableTouch);
  EXPECT_EQ(engine::Time::timeScale, 0.0f);
  // The same call closes the panel again: there is no separate close method, so an odd number of
  // calls leaves the game paused.
  settings->OnOpenSettings();
  EXPECT_FALSE(Panel()->activeSelf());
  EXPECT_FALSE(tuner->proxy()->isLocked());
  EXPECT_FALSE(ApplicationManager::disableTouch);
  EXPECT_EQ(engine::Time::timeScale, 1.0f);
}

// The lock has to be remembered afresh at each opening. The first opening finds true and the
// second finds false, so a value remembered only once would wrongly bring back true at the end.
TEST_F(SettingsTest, ClosingGivesBackTheTapLockItFound) {
  Load();
  world.Step(2, kDt);
  // Opened during an inspection (or a catch), which keeps world taps off: closing keeps them off.
  ApplicationManager::disableTouch = true;
  settings->OnOpenSettings();
  EXPECT_TRUE(ApplicationManager::disableTouch);
  settings->OnOpenSettings();
  EXPECT_TRUE(ApplicationManager::disableTouch);
  // The lock lifted while the panel was closed: the next opening and closing leave it lifted.
  ApplicationManager::disableTouch = false;
  settings->OnOpenSettings();
  settings->OnOpenSettings();
  EXPECT_FALSE(ApplicationManager::disableTouch);
}

TEST_F(SettingsTest, BothPanelButtonsToggleThroughTheMobileSource) {
  Load();
  world.Step(2, kDt);
  // Invoking onClick runs the button's listeners directly. That checks the wiring from button to
  // panel without simulating a touch.
  world.Find("ControlCanvas/SettingsButton")->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_TRUE(Panel()->activeSelf());
  world.Find("SettingsUI/Panel/CloseButton")->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_FALSE(Panel()->activeSelf());
}

TEST_F(SettingsTest, FirstStartWritesNothingUntilASliderMovesThenAllThreeKeys) {
  Load();
  world.Step(2, kDt);
  // The player prefab's sensitivity: two swipes across the screen turn him a whole circle.
  EXPECT_FLOAT_EQ(SliderAt("Sensitivity")->value(), 4.7f);
  EXPECT_FLOAT_EQ(SliderAt("SmoothHorizontal")->value(), 10);
  EXPECT_FLOAT_EQ(SliderAt("SmoothVertical")->value(), 10);
  EXPECT_FLOAT_EQ(SliderAt("Sensitivity")->minValue(), 3);
  EXPECT_FLOAT_EQ(SliderAt("Sensitivity")->maxValue(), 60);
  EXPECT_FLOAT_EQ(SliderAt("SmoothVertical")->maxValue(), 30);
  // The sliders have already been given their starting values here, so an empty list shows that
  // filling them in does not count as a change to save.
  EXPECT_TRUE(SensitivityKeys().empty());

  // Moving one slider stores all three values: 20 for the one moved, and the untouched 10 and 10
  // for the smoothing sliders.
  SliderAt("Sensitivity")->setValue(20);
  EXPECT_EQ(SensitivityKeys().size(), 3u);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("sensivitySliderSensivitySetup"), 20);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("cameraSpeedSmoothHorizontalSliderSensivitySetup"), 10);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("cameraSpeedSmoothVerticalSliderSensivitySetup"), 10);
  EXPECT_FLOAT_EQ(tuner->SensitiveData->Sensitivity, 20);
  SliderAt("SmoothVertical")->setValue(0);
  EXPECT_FLOAT_EQ(tuner->SensitiveData->RotateSpeedSmoothVertical, 0);
  // The fallback of -1 tells a stored 0 apart from a missing key, which would otherwise read as
  // the same number.
  EXPECT_FLOAT_EQ(Prefs::GetFloat("cameraSpeedSmoothVerticalSliderSensivitySetup", -1), 0);
}

// The three keys must be written before Load(), because they are read during start-up. No frame is
// stepped afterwards, so the values have to be in place as soon as loading ends.
TEST_F(SettingsTest, SavedValuesAreReadAtStartAndClampedByTheSliders) {
  Prefs::SetFloat("sensivitySliderSensivitySetup", 45);
  Prefs::SetFloat("cameraSpeedSmoothHorizontalSliderSensivitySetup", 99);  // beyond the slider
  Prefs::SetString("cameraSpeedSmoothVerticalSliderSensivitySetup", "broken");  // wrong type
  Load();
  EXPECT_FLOAT_EQ(tuner->SensitiveData->Sensitivity, 45);
  // The stored 99 goes through the slider, whose upper limit turns it into 30. The store itself
  // keeps 99, as the last check shows.
  EXPECT_FLOAT_EQ(tuner->SensitiveData->RotateSpeedSmoothHorizontal, 30);
  EXPECT_FLOAT_EQ(tuner->SensitiveData->RotateSpeedSmoothVertical, 10) << "a damaged key leaves the scene's value";
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "cameraSpeedSmoothVerticalSliderSensivitySetup"));
  EXPECT_FLOAT_EQ(Prefs::GetFloat("cameraSpeedSmoothHorizontalSliderSensivitySetup"), 99) << "loading writes nothing";
}

TEST_F(SettingsTest, EachLookAxisTurnsRoundOnItsOwnAndStaysSo) {
  Load();
  world.Step(2, kDt);
  // This is the same data object the tuner uses, so a button press later shows up through it
  // without fetching it again.
  auto data = tuner->SensitiveData;
  auto* setup = world.Find("SettingsUI")->GetComponent<LookInversionSetup>();
  ASSERT_NE(setup, nullptr);
  auto label = [&](const char* which) {
    return world.Find(std::string("SettingsUI/Panel/") + which + "/Label")->GetComponent<engine::Text>()->text();
  };
  EXPECT_FALSE(data->invertHorizontal);
  EXPECT_FALSE(data->invertVertical);
  EXPECT_EQ(label("InvertHorizontal"), "Invert left-right: off");

  // The look of one frame, through the player's keyboard source, before and after.
  auto* source = world.Find("Player")->AddComponent<OldPlayerInputHandler>();
  // The source gets the data once and reads the inversion flags from it at each calculation. That
  // is why the press below takes effect without a second Initialization.
  source->Initialization(data);
  // The two axes get different amounts, so mixing them up would change the results.
  source->SetLookInput({2, 1});
  float yaw = source->CalculatedHorizontalLookDirection(), pitch = source->CalculatedVerticalLookDirection();
  // Both must be above zero for the later comparison to mean anything: with a yaw of 0, -yaw
  // equals yaw and a missing inversion would go unnoticed.
  ASSERT_GT(yaw, 0);
  ASSERT_GT(pitch, 0);

  world.Find("SettingsUI/Panel/InvertHorizontal")->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_TRUE(data->invertHorizontal);
  EXPECT_FALSE(data->invertVertical);
  // The look input is not set again, so the only thing that differs from the first reading is the
  // flag: yaw changes sign and pitch stays as it was.
  EXPECT_FLOAT_EQ(source->CalculatedHorizontalLookDirection(), -yaw);
  EXPECT_FLOAT_EQ(source->CalculatedVerticalLookDirection(), pitch);
  EXPECT_EQ(label("InvertHorizontal"), "Invert left-right: on");
  EXPECT_EQ(label("InvertVertical"), "Invert up-down: off");
  EXPECT_EQ(Prefs::GetInt("invertHorizontalLookInversion", -1), 1);

  // A second press turns it off again, and that is kept too.
  world.Find("SettingsUI/Panel/InvertHorizontal")->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_FALSE(data->invertHorizontal);
  EXPECT_EQ(Prefs::GetInt("invertHorizontalLookInversion", -1), 0);
}

TEST_F(SettingsTest, AKeptLookInversionIsReadAtStart) {
  // Only the vertical key is stored, so the horizontal flag must keep its default of false.
  Prefs::SetInt("invertVerticalLookInversion", 1);
  Load();
  world.Step(2, kDt);
  EXPECT_FALSE(tuner->SensitiveData->invertHorizontal);
  EXPECT_TRUE(tuner->SensitiveData->invertVertical);
  EXPECT_EQ(world.Find("SettingsUI/Panel/InvertVertical/Label")->GetComponent<engine::Text>()->text(),
            "Invert up-down: on");
}

TEST_F(SettingsTest, OnADesktopTheMouseLooksFromTheFirstFrameAndTabFreesIt) {
  engine::Application::SetMobilePlatform(false);  // no touch screen: keyboard and mouse
  Load();
  world.Step(1, kDt);
  EXPECT_FALSE(world.Find("ControlCanvas/Controls")->activeSelf());
  EXPECT_EQ(engine::Cursor::lockState, engine::CursorLockMode::Locked) << "captured before any Tab";
  // The scripted key is only noticed when a frame runs, so each KeyDown or KeyUp is followed by a
  // Step.
  engine::ScriptedInput::KeyDown(engine::KeyCode::Tab);
  world.Step(1, kDt);
  EXPECT_TRUE(Panel()->activeSelf());
  EXPECT_EQ(engine::Cursor::lockState, engine::CursorLockMode::None);
}

TEST_F(SettingsTest, ChoosingKeyboardMouseMovesBothTogglesAndTheInputAndIsKept) {
  Load();
  world.Step(2, kDt);
  auto* dropdown = world.Find("SettingsUI/Panel/InputType")->GetComponent<engine::Dropdown>();
  ASSERT_EQ(dropdown->options.size(), 2u);
  EXPECT_EQ(dropdown->options[0].text, "Mobile");
  EXPECT_EQ(dropdown->options[1].text, "KeyboardMouse");
  EXPECT_EQ(dropdown->value(), 0);

  dropdown->setValue(1);
  EXPECT_FALSE(world.Find("ControlCanvas/Controls")->activeSelf());
  EXPECT_FALSE(world.Find("ControlCanvas/SettingsButton")->activeSelf());
  EXPECT_NE(world.Find("Player")->GetComponent<OldPlayerInputHandler>(), nullptr);
  EXPECT_NE(world.Find("SettingsUI")->GetComponent<OldSettingsInputHandler>(), nullptr);
  // The stored number is the position in the dropdown, which is also the number of the input type:
  // 0 for Mobile, 1 for KeyboardMouse.
  EXPECT_EQ(Prefs::GetInt("currentInputTypeInputTypeSetup", -1), 1);
  EXPECT_EQ(engine::Cursor::lockState, engine::CursorLockMode::Locked) << "the panel is closed";

  // Tab now opens and closes the panel.
  engine::ScriptedInput::KeyDown(engine::KeyCode::Tab);
  world.Step(1, kDt);
  EXPECT_TRUE(Panel()->activeSelf());
  EXPECT_EQ(engine::Cursor::lockState, engine::CursorLockMode::None);
  // The key is released for one frame so that the next KeyDown counts as a new press and not as
  // the same one still held.
  engine::ScriptedInput::KeyUp(engine::KeyCode::Tab);
  world.Step(1, kDt);
  engine::ScriptedInput::KeyDown(engine::KeyCode::Tab);
  // The open panel has set timeScale to 0, yet this frame must still read Tab, so the toggle
  // cannot depend on scaled game time.
  world.Step(1, kDt);
  EXPECT_FALSE(Panel()->activeSelf());
}

TEST_F(SettingsTest, ASavedInputTypeIsAppliedAtStart) {
  Prefs::SetInt("currentInputTypeInputTypeSetup", 1);
  Load();
  EXPECT_FALSE(world.Find("ControlCanvas/Controls")->activeSelf());
  EXPECT_EQ(tuner->proxy()->currentSource(), world.Find("Player")->GetComponent<OldPlayerInputHandler>());
  EXPECT_EQ(world.Find("SettingsUI/Panel/InputType")->GetComponent<engine::Dropdown>()->value(), 1);
}

TEST_F(SettingsTest, ADamagedSavedInputTypeIsIgnoredWithAnError) {
  // The dropdown has only options 0 and 1, so 7 matches no input type. The mobile controls stay on
  // and the error names the number.
  Prefs::SetInt("currentInputTypeInputTypeSetup", 7);
  Load();
  EXPECT_TRUE(world.Find("ControlCanvas/Controls")->activeSelf());
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "input type 7"));
}

TEST(InputTypeSetupTest, WithoutSavingTheChoiceActsAtOnceButTheNextStartUsesTheConfiguredType) {
  gametest::GameWorld world;
  // Kept by an earlier build that saved the choice.
  Prefs::SetInt("currentInputTypeInputTypeSetup", 1);
  auto* dropdown = world.CreateWith<engine::Dropdown>("InputType");
  // Acts out one start of the game: a new property and a new setup each time, while the dropdown
  // and the stored preferences carry over between calls. Both objects are returned so that the
  // caller keeps them alive.
  auto start = [&] {
    auto type = std::make_shared<ReactiveProperty<InputType>>(InputType::Mobile);  // as InputConfig says
    auto setup = std::make_unique<InputTypeSetup>();
    setup->inputTypeDropdown = dropdown;
    // Has to be set before Initialize, which would otherwise read the kept choice of 1.
    setup->isSaveInputType = false;
    setup->Initialize(type);
    return std::make_pair(type, std::move(setup));
  };
  auto [type, setup] = start();
  EXPECT_EQ(type->Value(), InputType::Mobile) << "a kept choice is not read";
  EXPECT_EQ(dropdown->value(), 0);

  // The key planted above is removed first, so that finding it later could only mean the choice
  // was saved.
  Prefs::DeleteKey("currentInputTypeInputTypeSetup");
  std::vector<InputType> seen;
  type->Subscribe([&](InputType t) { seen.push_back(t); });
  dropdown->setValue(1);
  // Exactly one entry is expected: subscribing does not report the current Mobile value, and the
  // choice is announced once.
  EXPECT_EQ(seen, std::vector<InputType>{InputType::KeyboardMouse}) << "the choice acts at once";
  EXPECT_FALSE(Prefs::HasKey("currentInputTypeInputTypeSetup")) << "and is not kept";

  // The first setup is dropped before the second one takes over the same dropdown, so that two
  // setups never listen to it together.
  setup.reset();
  auto [next, nextSetup] = start();
  EXPECT_EQ(next->Value(), InputType::Mobile);
  // The dropdown still stood at 1 from the choice above, so the new start has to move it back to
  // 0.
  EXPECT_EQ(dropdown->value(), 0);
}

// ---- the preferences saver ----

struct Record {
  bool isEating = false;
  int count = 0;
  // Lists the fields for the saver, which stores the record as JSON in this order. Swapping the
  // two lines would change the text expected in the test below.
  void Reflect(engine::Reflector& r) {
    r.field("isEating", isEating);
    r.field("count", count);
  }
};
// Has no Reflect method, so it stands for the types the saver must refuse.
struct Opaque {
  int x = 0;
};

class SaverTest : public ::testing::Test {
 protected:
  gametest::GameWorld world;
  // The constructor argument is added to the end of each key: saving under "i" writes "iSetup".
  PreferencesSaver saver{"Setup"};
};

TEST_F(SaverTest, EachTypeHasItsStoredFormAndReadsBack) {
  saver.Save("i", 7).Save("e", InputType::KeyboardMouse).Save("f", 2.5f).Save("s", std::string("hi"));
  saver.Save("b", true).Save("v", engine::Vector2(1.5f, -0.1f)).Save("r", Record{true, 3});
  EXPECT_EQ(Prefs::GetInt("iSetup"), 7);
  EXPECT_EQ(Prefs::GetInt("eSetup"), 1);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("fSetup"), 2.5f);
  EXPECT_EQ(Prefs::GetString("sSetup"), "hi");
  EXPECT_EQ(Prefs::GetInt("bSetup", -1), 1);
  EXPECT_EQ(Prefs::GetString("vSetup"), "1.5:-0.1");
  EXPECT_EQ(Prefs::GetString("rSetup"), R"({"isEating":true,"count":3})");
  EXPECT_FALSE(Prefs::HasUnsavedChanges()) << "every save writes the store";

  // The targets start out different from the saved values, so a Load that never calls back cannot
  // pass.
  int i = 0;
  InputType e = InputType::Mobile;
  float f = 0;
  std::string s;
  engine::Vector2 v;
  Record r;
  // The type argument chooses how the stored value is decoded. The callback has run by the time
  // Load returns, so the locals can be checked straight afterwards.
  saver.Load<int>("i", [&](int x) { i = x; }).Load<InputType>("e", [&](InputType x) { e = x; });
  saver.Load<float>("f", [&](float x) { f = x; }).Load<std::string>("s", [&](std::string x) { s = x; });
  saver.Load<engine::Vector2>("v", [&](engine::Vector2 x) { v = x; }).Load<Record>("r", [&](Record x) { r = x; });
  EXPECT_EQ(i, 7);
  EXPECT_EQ(e, InputType::KeyboardMouse);
  EXPECT_FLOAT_EQ(f, 2.5f);
  EXPECT_EQ(s, "hi");
  EXPECT_EQ(v, engine::Vector2(1.5f, -0.1f));
  EXPECT_TRUE(r.isEating);
  EXPECT_EQ(r.count, 3);

  // Any non-zero integer reads as true.
  Prefs::SetInt("bSetup", 5);
  bool b = false;
  saver.Load<bool>("b", [&](bool x) { b = x; });
  EXPECT_TRUE(b);
}

TEST_F(SaverTest, AbsentKeysCallNothingAndBadTextIsReportedNotLoaded) {
  int calls = 0;
  saver.Load<float>("missing", [&](float) { ++calls; });
  // The saver separates the two numbers with a colon, as in "1.5:-0.1", so this semicolon makes
  // the text unreadable as a vector.
  Prefs::SetString("vSetup", "1.5;2");
  saver.Load<engine::Vector2>("v", [&](engine::Vector2) { ++calls; });
  Prefs::SetString("rSetup", "{not json");
  saver.Load<Record>("r", [&](Record) { ++calls; });
  // One counter covers the missing key, the bad vector and the bad JSON: a callback from any of
  // them would raise it above 0.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "vSetup"));
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "Record"));
}

// A type it does not know is refused when the code is compiled (Save and Load end in a
// static_assert), so no run of the game can lose such a value.
static_assert(!Tovik::Savable<Opaque>);
// Only float is accepted, so a double must be converted by the caller and cannot lose precision
// unnoticed.
static_assert(!Tovik::Savable<double>, "a double is not one of the kinds");
static_assert(Tovik::Savable<Record> && Tovik::Savable<engine::Vector2> && Tovik::Savable<bool>);

}  // namespace
