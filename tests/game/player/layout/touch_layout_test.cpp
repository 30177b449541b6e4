// The touch layout on the player's development scene (the real control canvas and settings
// panel): moves and resizes kept whole on the screen, saved and put back at the next load,
// reset, unreadable saved layouts, and the editor played with a finger from the settings panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "audio/ApplicationManager.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "game_world.h"
#include "player/control/Joystick.h"
#include "player/layout/TouchLayout.h"
#include "player/layout/TouchLayoutEditor.h"
#include "player/settings/Settings.h"

namespace {

using engine::Prefs;
using engine::ScriptedInput;
using engine::Vector2;
using Tovik::TouchLayout;
using Tovik::TouchLayoutEditor;

constexpr float kDt = 1.0f / 60.0f;

struct Box {
  Vector2 lo, hi;
};

class TouchLayoutTest : public ::testing::Test {
 protected:
  gametest::GameWorld world;
  TouchLayout* layout = nullptr;

  void SetUp() override { ApplicationManager::ResetForTests(); }
  void TearDown() override { ApplicationManager::ResetForTests(); }

  void Load() {
    ASSERT_TRUE(world.LoadScene("dev/PlayerSandbox")) << world.error();
    world.Step(2, kDt);
    layout = world.Find("ControlCanvas")->GetComponent<TouchLayout>();
    ASSERT_NE(layout, nullptr);
  }
  int Index(const std::string& object) {
    for (int i = 0; i < layout->count(); ++i)
      if (layout->Rect(i) && layout->Rect(i)->gameObject()->name() == object) return i;
    ADD_FAILURE() << "no control " << object;
    return 0;
  }
  Box Screen(int i) {
    engine::Canvas::ForceUpdateCanvases();
    std::array<engine::Vector3, 4> c;
    layout->Rect(i)->GetWorldCorners(c);
    return {{c[0].x, c[0].y}, {c[2].x, c[2].y}};
  }
  void ExpectOnScreen(int i) {
    Box b = Screen(i);
    Vector2 s = engine::Canvas::screenSize();
    EXPECT_GE(b.lo.x, -0.5f);
    EXPECT_GE(b.lo.y, -0.5f);
    EXPECT_LE(b.hi.x, s.x + 0.5f);
    EXPECT_LE(b.hi.y, s.y + 0.5f);
  }
  std::vector<std::string> LayoutKeys() {
    std::vector<std::string> out;
    for (const std::string& k : Prefs::Keys())
      if (k.size() > 11 && k.compare(k.size() - 11, 11, "TouchLayout") == 0) out.push_back(k);
    return out;
  }
};

TEST_F(TouchLayoutTest, TheSceneLayoutHoldsUntilThePlayerSavesOne) {
  Load();
  ASSERT_EQ(layout->count(), 4);  // stick, run field, jump, settings; not the invisible look area
  for (int i = 0; i < layout->count(); ++i) {
    EXPECT_TRUE(layout->IsDefault(i)) << layout->Label(i);
    EXPECT_FLOAT_EQ(layout->Get(i).size, 1.0f);
  }
  EXPECT_TRUE(LayoutKeys().empty());
}

TEST_F(TouchLayoutTest, MovesAndResizesKeepEachControlWholeOnTheScreen) {
  Load();
  struct Case {
    const char* control;
    Vector2 move;  // canvas units from where the scene puts it
    float size;
    bool clamped;  // expected to end at an edge rather than where asked
    float keptSize;
  };
  const Case cases[] = {
      {"JumpButton", {-300, 150}, 1.0f, false, 1.0f},
      {"JumpButton", {0, 0}, 1.5f, false, 1.5f},
      {"Joystick", {200, 100}, 0.75f, false, 0.75f},
      {"Joystick", {-2000, 0}, 1.0f, true, 1.0f},      // off the left edge
      {"RunField", {0, 5000}, 1.0f, true, 1.0f},       // off the top
      {"SettingsButton", {400, 400}, 1.0f, true, 1.0f},  // out past the top right corner
      {"JumpButton", {0, 0}, 9.0f, false, TouchLayout::kMaxSize},
      {"RunField", {0, 0}, 0.1f, false, TouchLayout::kMinSize},
      {"Joystick", {0, 0}, 2.0f, true, 2.0f},  // grown past the bottom left corner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " moved by " + std::to_string(c.move.x) + "," + std::to_string(c.move.y) +
                 " at size " + std::to_string(c.size));
    layout->ResetToDefault();
    int i = Index(c.control);
    Vector2 home = layout->Get(i).position;
    layout->SetSize(i, c.size);
    layout->MoveTo(i, layout->Get(i).position + c.move);
    EXPECT_FLOAT_EQ(layout->Get(i).size, c.keptSize);
    ExpectOnScreen(i);
    Vector2 at = layout->Get(i).position;
    if (!c.clamped) {
      EXPECT_NEAR(at.x, home.x + c.move.x, 0.01f);
      EXPECT_NEAR(at.y, home.y + c.move.y, 0.01f);
    } else {
      // Stopped against an edge of the screen.
      Box b = Screen(i);
      Vector2 s = engine::Canvas::screenSize();
      bool atEdge = std::abs(b.lo.x) < 0.5f || std::abs(b.lo.y) < 0.5f || std::abs(b.hi.x - s.x) < 0.5f ||
                    std::abs(b.hi.y - s.y) < 0.5f;
      EXPECT_TRUE(atEdge);
    }
  }
  layout->ResetToDefault();
  for (int i = 0; i < layout->count(); ++i) EXPECT_TRUE(layout->IsDefault(i)) << layout->Label(i);
}

TEST_F(TouchLayoutTest, ASavedLayoutComesBackAtTheNextLoadAndAResetOneLeavesNoKeys) {
  Load();
  int jump = Index("JumpButton"), stick = Index("Joystick");
  layout->SetSize(jump, 1.25f);
  layout->MoveTo(jump, layout->Get(jump).position + Vector2(-200, 120));
  layout->MoveTo(stick, layout->Get(stick).position + Vector2(150, 0));
  TouchLayout::Placement jumpAt = layout->Get(jump), stickAt = layout->Get(stick);
  world.trace().Clear();
  layout->Save();
  EXPECT_EQ(LayoutKeys(), (std::vector<std::string>{"JoystickTouchLayout", "JumpButtonTouchLayout"}))
      << "only the moved controls are kept";
  int traced = 0;
  for (const auto& e : world.trace().OfKind("prefs"))
    if (e.value("op", "") == "set" && e.value("key", "").find("TouchLayout") != std::string::npos) ++traced;
  EXPECT_EQ(traced, 2);

  Load();  // the scene again, as at the next start
  EXPECT_NEAR(layout->Get(jump).position.x, jumpAt.position.x, 0.1f);
  EXPECT_NEAR(layout->Get(jump).position.y, jumpAt.position.y, 0.1f);
  EXPECT_FLOAT_EQ(layout->Get(jump).size, 1.25f);
  EXPECT_NEAR(layout->Get(stick).position.x, stickAt.position.x, 0.1f);
  EXPECT_TRUE(layout->IsDefault(Index("RunField")));

  layout->ResetToDefault();
  layout->Save();
  EXPECT_TRUE(LayoutKeys().empty());
  Load();
  for (int i = 0; i < layout->count(); ++i) EXPECT_TRUE(layout->IsDefault(i)) << layout->Label(i);
}

TEST_F(TouchLayoutTest, AnUnreadableSavedLayoutLeavesTheControlAtHomeWithAWarning) {
  const char* bad[] = {"garbage", "12:40", "1:2:3:4", "nan:0:1", "10:20:0", "10:20:-1", "", "10:x:1"};
  for (const char* text : bad) {
    SCOPED_TRACE(std::string("saved \"") + text + "\"");
    Prefs::UseMemory();
    Prefs::SetString("JumpButtonTouchLayout", text);
    Prefs::SetString("JoystickTouchLayout", "400:350:1.5");  // a good one beside it still counts
    world.log().Clear();
    Load();
    EXPECT_TRUE(layout->IsDefault(Index("JumpButton")));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "JumpButtonTouchLayout"));
    EXPECT_FLOAT_EQ(layout->Get(Index("Joystick")).size, 1.5f);
  }
  // Stored as another type, it cannot be read either.
  Prefs::UseMemory();
  Prefs::SetInt("RunFieldTouchLayout", 3);
  world.log().Clear();
  Load();
  EXPECT_TRUE(layout->IsDefault(Index("RunField")));
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "RunFieldTouchLayout"));
}

TEST_F(TouchLayoutTest, ASavedPlaceOffASmallerScreenIsBroughtBackOnIt) {
  Prefs::SetString("JumpButtonTouchLayout", "5000:-3000:1");
  Load();
  ExpectOnScreen(Index("JumpButton"));
  // The stick, kept at the bottom left, moved over to the right edge; then a narrower window.
  int stick = Index("Joystick");
  layout->MoveTo(stick, layout->Get(stick).position + Vector2(1300, 0));
  ExpectOnScreen(stick);
  engine::Screen::SetResolution(1000, 1000);
  world.Step(1, kDt);
  ExpectOnScreen(stick);
  engine::Screen::SetResolution(1920, 1080);
}

// Every scene with the touch controls lists controls that are there, each under a key of its own.
TEST_F(TouchLayoutTest, EachSceneWithTouchControlsNamesRealControlsUnderKeysOfTheirOwn) {
  for (const char* scene : {"GamePlay", "SweepKitchen", "dev/PlayerSandbox", "dev/Interaction"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(world.LoadScene(scene)) << world.error();
    world.Step(1, kDt);
    layout = engine::FindObjectOfType<TouchLayout>(true);
    ASSERT_NE(layout, nullptr);
    std::vector<std::string> keys;
    for (int i = 0; i < layout->count(); ++i) {
      ASSERT_NE(layout->Rect(i), nullptr) << "control " << i;
      EXPECT_FALSE(layout->Label(i).empty());
      keys.push_back(layout->Key(i));
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  }
}

// The editor as the player uses it: the settings panel's button, a finger on the frames.
class TouchLayoutEditorTest : public TouchLayoutTest {
 protected:
  TouchLayoutEditor* editor = nullptr;
  Tovik::Settings* settings = nullptr;

  void Open() {
    Load();
    editor = world.Find("SettingsUI")->GetComponent<TouchLayoutEditor>();
    settings = world.Find("SettingsUI")->GetComponent<Tovik::Settings>();
    ASSERT_NE(editor, nullptr);
    settings->OnOpenSettings();
    world.Step(1, kDt);
    Tap(Centre(world.Find("SettingsUI/Panel/MoveControls")));
    ASSERT_TRUE(editor->isEditing());
  }
  Vector2 Centre(engine::SceneObject* o) {
    engine::Canvas::ForceUpdateCanvases();
    std::array<engine::Vector3, 4> c;
    o->GetComponent<engine::RectTransform>()->GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  void Tap(Vector2 at) {
    ScriptedInput::TouchBegin(0, at);
    world.Step(1, kDt);
    ScriptedInput::TouchEnd(0, at);
    world.Step(1, kDt);
  }
  void Drag(Vector2 from, Vector2 to) {
    ScriptedInput::TouchBegin(0, from);
    world.Step(1, kDt);
    for (int k = 1; k <= 10; ++k) {
      ScriptedInput::TouchMove(0, from + (to - from) * (static_cast<float>(k) / 10));
      world.Step(1, kDt);
    }
    ScriptedInput::TouchEnd(0, to);
    world.Step(1, kDt);
  }
  Vector2 FrameCorner(const std::string& control) {
    return Centre(world.Find("SettingsUI/LayoutEditor/Frames/" + control + "/Corner"));
  }
  bool PanelSeen() {
    auto* g = world.Find("SettingsUI/Panel")->GetComponent<engine::CanvasGroup>();
    return !g || g->alpha > 0;
  }
};

TEST_F(TouchLayoutEditorTest, DraggingAFrameMovesItsControlAndItsCornerResizesIt) {
  Open();
  EXPECT_FALSE(PanelSeen());
  EXPECT_TRUE(world.Find("SettingsUI/LayoutEditor")->activeSelf());
  int jump = Index("JumpButton");
  Vector2 before = Centre(layout->Rect(jump)->gameObject());
  // The frame covers its control and takes the finger instead of it.
  Drag(before, before + Vector2(-400, 200));
  Vector2 after = Centre(layout->Rect(jump)->gameObject());
  EXPECT_NEAR(after.x - before.x, -400, 1.0f);
  EXPECT_NEAR(after.y - before.y, 200, 1.0f);
  Vector2 corner = FrameCorner("JumpButton");
  Vector2 out = corner + (corner - after) * 0.5f;  // half as far again from the centre
  Drag(corner, out);
  EXPECT_NEAR(layout->Get(jump).size, 1.5f, 0.02f);
  EXPECT_TRUE(LayoutKeys().empty()) << "nothing is kept before Save";

  world.trace().Clear();
  Tap(Centre(world.Find("SettingsUI/LayoutEditor/Save")));
  EXPECT_FALSE(editor->isEditing());
  EXPECT_TRUE(PanelSeen());
  EXPECT_TRUE(world.Find("SettingsUI/Panel")->activeSelf()) << "back on the settings panel, still paused";
  EXPECT_EQ(LayoutKeys(), std::vector<std::string>{"JumpButtonTouchLayout"});
  // The player sees the editor go and the panel come back.
  std::vector<std::string> seen;
  for (const auto& e : world.trace().OfKind("ui"))
    if (e.contains("shown")) seen.push_back(e["object"].get<std::string>() + (e["shown"].get<bool>() ? " shown" : " hidden"));
  EXPECT_NE(std::find(seen.begin(), seen.end(), "SettingsUI/LayoutEditor hidden"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "SettingsUI/Panel shown"), seen.end());
}

TEST_F(TouchLayoutEditorTest, CancelAndClosingTheSettingsGiveBackTheLayoutAndResetShowsTheScenes) {
  Prefs::SetString("JumpButtonTouchLayout", "-500:400:1.5");
  Open();
  int jump = Index("JumpButton");
  TouchLayout::Placement saved = layout->Get(jump);
  Vector2 at = Centre(layout->Rect(jump)->gameObject());
  Drag(at, at + Vector2(100, 100));
  Tap(Centre(world.Find("SettingsUI/LayoutEditor/Cancel")));
  EXPECT_FALSE(editor->isEditing());
  EXPECT_NEAR(layout->Get(jump).position.x, saved.position.x, 0.01f);

  // Reset shows the scene's layout at once but keeps it only on Save.
  Tap(Centre(world.Find("SettingsUI/Panel/MoveControls")));
  ASSERT_TRUE(editor->isEditing());
  Tap(Centre(world.Find("SettingsUI/LayoutEditor/Reset")));
  EXPECT_TRUE(layout->IsDefault(jump));
  EXPECT_EQ(Prefs::GetString("JumpButtonTouchLayout"), "-500:400:1.5");
  // Tab or the close button meanwhile: the settings close and nothing is kept.
  settings->OnOpenSettings();
  world.Step(2, kDt);
  EXPECT_FALSE(editor->isEditing());
  EXPECT_FALSE(world.Find("SettingsUI/LayoutEditor")->activeSelf());
  EXPECT_NEAR(layout->Get(jump).size, 1.5f, 1e-4f);
  EXPECT_EQ(Prefs::GetString("JumpButtonTouchLayout"), "-500:400:1.5");
}

TEST_F(TouchLayoutEditorTest, ControlsHiddenForKeyboardPlayShowWhilePlacedAndHideAfter) {
  Load();
  // Keyboard and mouse: the touch controls are off.
  auto* dropdown = world.Find("SettingsUI/Panel/InputType")->GetComponent<engine::Dropdown>();
  dropdown->setValue(1);
  world.Step(1, kDt);
  engine::SceneObject* controls = world.Find("ControlCanvas/Controls");
  ASSERT_FALSE(controls->activeInHierarchy());
  editor = world.Find("SettingsUI")->GetComponent<TouchLayoutEditor>();
  settings = world.Find("SettingsUI")->GetComponent<Tovik::Settings>();
  settings->OnOpenSettings();
  world.Step(1, kDt);
  editor->Open();
  world.Step(2, kDt);  // the stick starts now, hidden as it fades in play
  EXPECT_TRUE(controls->activeInHierarchy());
  EXPECT_TRUE(world.Find("ControlCanvas/SettingsButton")->activeInHierarchy());
  auto* stick = world.Find("ControlCanvas/Controls/Joystick")->GetComponent<Tovik::Joystick>();
  EXPECT_EQ(stick->joystick->color.a, 1.0f) << "the stick shows while it is placed";
  editor->Save();
  EXPECT_EQ(stick->joystick->color.a, 0.0f);
  EXPECT_FALSE(controls->activeInHierarchy());
  EXPECT_FALSE(world.Find("ControlCanvas/SettingsButton")->activeInHierarchy());
}

}  // namespace
