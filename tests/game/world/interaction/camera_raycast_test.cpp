// The interaction ray: which presses and releases make a tap, what the UI lets through, the
// reach, the tag dispatch with its guidance check, and the key pickup.
#include "world/interaction/CameraRaycast.h"

#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "flow/UI_Manager.h"
#include "world/doors/DoorScript.h"
#include "world/doors/DoorsController.h"
#include "world/tap_world.h"

namespace {

using engine::ScriptedInput;
using taptest::kDt;
using taptest::TapWorld;
using taptest::Vector2;
using taptest::Vector3;

// Taps at this point aim straight at whatever stands at kAhead. A key there has its near face
// about 1.35 from the eye, well inside the reach of two units.
const Vector2 kCentre{960, 540};
constexpr Vector3 kAhead{0, 1, 1.5f};

// A UI image over the screen rectangle [x0, x0 + w] x [y0, y0 + h] on `layer`, with `sorting`.
std::string Overlay(const std::string& name, const std::string& layer, float x0, float y0, float w, float h,
                    int sorting = 10) {
  // The result starts with a comma because it is appended after other objects in the scene's list.
  // Anchors and pivot at zero together with ConstantPixelSize make the position and size plain
  // screen pixels, so the tests can compare them directly with touch coordinates.
  auto n = [](float v) { return std::to_string(v); };
  return R"(,{"name": ")" + name + R"(", "layer": ")" + layer + R"(", "components": [{"type": "Canvas", "sortingOrder": )" +
         std::to_string(sorting) + R"(, "uiScaleMode": "ConstantPixelSize"}],
     "children": [{"name": "Image", "layer": ")" + layer + R"(", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [)" +
         n(x0) + "," + n(y0) + R"(], "sizeDelta": [)" + n(w) + "," + n(h) + R"(]}, {"type": "Image"}]}]})";
}

// Counts every dialogue event in the trace, which is how a ring of the bell shows up. The count
// runs from the start of the world, so tests compare totals and not differences.
int Rings(TapWorld& w) { return static_cast<int>(w.trace().OfKind("dialogue").size()); }

TEST(TapDetector, APressAndReleaseUnderFivePixelsApartTapAndFiveOrMoreDrag) {
  struct Case {
    bool mouse;
    Vector2 offset;
    bool taps;
  } cases[] = {
      {false, {4.9f, 0}, true}, {false, {5.0f, 0}, false}, {false, {3, 4}, false},  // 3-4-5 is exactly 5
      {false, {0, -4.9f}, true}, {true, {4.9f, 0}, true},  {true, {5.0f, 0}, false},
  };
  // The limit is strict and measured along the straight line: 4.9 taps and 5.0 does not. The
  // offset (3, 4) would pass a check made on each axis alone, but its length is 5, so it counts as
  // a drag. A new world for each case starts with an empty inventory.
  for (const Case& c : cases) {
    TapWorld w;
    ASSERT_TRUE(w.Load(taptest::Key("Key", 1, kAhead))) << w.error();
    if (c.mouse) w.Click(kCentre, kCentre + c.offset);
    else w.Tap(kCentre, kCentre + c.offset);
    EXPECT_EQ(w.Inventory().Holds(1), c.taps) << (c.mouse ? "mouse " : "touch ") << c.offset.x << "," << c.offset.y;
  }
}

TEST(TapDetector, TheReachIsTwoUnits) {
  // The reach is measured to the surface that is hit, not to the object's centre. For 1.9 the
  // key's centre lies at 2.05, already beyond two units, and the key is still taken.
  for (auto [distance, reached] : {std::pair{1.9f, true}, std::pair{2.5f, false}}) {
    TapWorld w;
    // The key's near face is `distance` from the eye.
    ASSERT_TRUE(w.Load(taptest::Key("Key", 1, {0, 1, distance + 0.15f}))) << w.error();
    w.Tap(kCentre);
    EXPECT_EQ(w.Inventory().Holds(1), reached) << distance;
  }
}

TEST(TapDetector, WhatTheUserInterfaceLetsThrough) {
  // The key fills the middle of the view; a strip of UI covers x >= 961 at the centre row.
  struct Case {
    const char* what;
    std::string overlays;
    bool reaches;
  } cases[] = {
      {"a touch ending over the UI layer", Overlay("Panel", "UI", 961, 500, 200, 80), false},
      {"a pass-through layer alone", Overlay("Look", "WorkTouch", 961, 500, 200, 80), true},
      {"another layer alone", Overlay("Other", "Default", 961, 500, 200, 80), false},
      {"the UI layer over a pass-through one",
       Overlay("Look", "WorkTouch", 961, 500, 200, 80, 1) + Overlay("Panel", "UI", 961, 500, 200, 80, 10), false},
      {"a pass-through layer over the UI one",
       Overlay("Panel", "UI", 961, 500, 200, 80, 1) + Overlay("Look", "WorkTouch", 961, 500, 200, 80, 10), true},
  };
  // The touch moves from x = 958 to 962, four pixels, so it is short enough to be a tap and only
  // the UI rule can refuse it. The strip starts at 961, which puts just the release over it. Where
  // two strips overlap, the one with the higher sorting order decides: swapping 1 and 10 swaps the
  // result.
  for (const Case& c : cases) {
    TapWorld w;
    ASSERT_TRUE(w.Load(taptest::Key("Key", 1, kAhead) + c.overlays, R"(, "workTouchLayer": 65536)")) << w.error();
    // Begun in the open world, ended over the strip.
    w.Tap({958, 540}, {962, 540});
    EXPECT_EQ(w.Inventory().Holds(1), c.reaches) << c.what;
  }
}

TEST(TapDetector, AClickBegunInTheWorldActsWhenReleasedOverTheUserInterface) {
  TapWorld w;
  ASSERT_TRUE(w.Load(taptest::Key("Key", 1, kAhead) + Overlay("Panel", "UI", 961, 500, 200, 80))) << w.error();
  // The same movement over the same panel is refused for a touch in the previous test. For the
  // mouse, only the place of the press matters, not that of the release.
  w.Click({958, 540}, {962, 540});
  EXPECT_TRUE(w.Inventory().Holds(1));
}

TEST(TapDetector, APressRefusedOverTheUserInterfaceNeverBecomesAWorldTapLater) {
  const std::string bell = taptest::Box("Bell", "DoorBell", kAhead, R"(,{"type": "DoorBell"},{"type": "EventName"})");
  const std::string panel = Overlay("Panel", "UI", 961, 500, 200, 80);
  {
    TapWorld w;  // the mouse: a click in the world, then a press and release on a button beside it
    ASSERT_TRUE(w.Load(bell + panel)) << w.error();
    // This first click leaves 958 as the last accepted press. If it were kept, the later release
    // at 962 would be only four pixels away and would pass as a tap, since a mouse release over
    // the UI is not refused. Hence the press refused on the button must not fall back on it.
    w.Click({958, 540}, {958, 540});
    ASSERT_EQ(Rings(w), 1);
    w.Click({962, 540}, {962, 540});
    EXPECT_EQ(Rings(w), 1) << "the button's click must not ring the bell behind it";
  }
  {
    TapWorld w;  // a finger: a tap in the world, then a touch begun on the UI that slides off
    ASSERT_TRUE(w.Load(bell + panel)) << w.error();
    w.Tap({958, 540});
    ASSERT_EQ(Rings(w), 1);
    // Here the release is over the open world, so the UI check at the end of the touch lets it
    // through. Only the refused press can stop the ring. Each event gets a frame of its own so
    // that the ray sees begin, move and end separately.
    ScriptedInput::TouchBegin(0, {962, 540});
    w.Step(1, kDt);
    ScriptedInput::TouchMove(0, {958, 540});
    w.Step(1, kDt);
    ScriptedInput::TouchEnd(0, {958, 540});
    w.Step(1, kDt);
    EXPECT_EQ(Rings(w), 1);
  }
}

TEST(TapDetector, OnlyTheFirstFingerCountsAndTheMouseWaitsForEveryFinger) {
  TapWorld w;
  ASSERT_TRUE(w.Load(taptest::Key("Key", 1, kAhead))) << w.error();
  // Finger 0 stays down through both refusals below, away from the key. The same click on the key
  // is then repeated after it lifts, which shows that the resting finger was the reason and not
  // the aim.
  ScriptedInput::TouchBegin(0, {100, 100});  // resting on empty sky
  w.Step(1, kDt);
  ScriptedInput::TouchBegin(1, kCentre);
  w.Step(1, kDt);
  ScriptedInput::TouchEnd(1, kCentre);
  w.Step(2, kDt);
  EXPECT_FALSE(w.Inventory().Holds(1)) << "the second finger's tap";
  w.Click(kCentre, kCentre);
  EXPECT_FALSE(w.Inventory().Holds(1)) << "a click while a finger is down";
  ScriptedInput::TouchEnd(0, {100, 100});
  w.Step(2, kDt);
  w.Click(kCentre, kCentre);
  EXPECT_TRUE(w.Inventory().Holds(1)) << "the mouse once no finger is down";
}

TEST(TapDetector, WhileTapsAreLockedNothingIsRecordedEither) {
  TapWorld w;
  ASSERT_TRUE(w.Load(taptest::Key("Key", 1, kAhead))) << w.error();
  CameraRaycast* ray = CameraRaycast::instance.get();
  // The lock is a static flag, so it holds until it is cleared below. A press made under it must
  // not be remembered: inputStartPosition stays at zero, the value that stands for no press, and
  // the later release has nothing to be compared with.
  ApplicationManager::disableTouch = true;
  w.Tap(kCentre);
  EXPECT_FALSE(w.Inventory().Holds(1));
  // Pressed while locked, released once unlocked: there is no press to judge.
  ScriptedInput::TouchBegin(0, kCentre);
  w.Step(1, kDt);
  ApplicationManager::disableTouch = false;
  ScriptedInput::TouchEnd(0, kCentre);
  w.Step(1, kDt);
  EXPECT_FALSE(w.Inventory().Holds(1));
  EXPECT_EQ(ray->inputStartPosition, Vector3::zero());
  w.Tap(kCentre);
  EXPECT_TRUE(w.Inventory().Holds(1));
}

// A guidance objective on each tagged box; the tap marks "Target_<name>" only when the tag has
// a handler that accepted the tap.
TEST(TagDispatch, TheGuidanceCheckFollowsTheHandler) {
  struct Case {
    const char* what;
    std::string objects;
    bool reached;
  } cases[] = {
      {"a vase: no action but the check", taptest::Box("Thing", "Vase", kAhead, R"(,{"type": "Target"})"), true},
      {"a tag with no handler", taptest::Box("Thing", "Untagged", kAhead, R"(,{"type": "Target"})"), false},
      {"a tagged object without its component", taptest::Box("Thing", "PickupAbleObject", kAhead, R"(,{"type": "Target"})"),
       true},
      {"a key without its funnel name is still taken",
       taptest::Box("Thing", "Key", kAhead, R"(,{"type": "Target"},{"type": "KeyScript", "keyID": 4})"), true},
  };
  // The saved "Target_Thing" entry shows whether the guidance check ran. It follows the tag and
  // not the action: a tag with a handler reaches it even if the expected component is absent,
  // while an untagged box never does, although its Target is listed as an objective.
  for (const Case& c : cases) {
    TapWorld w;
    ASSERT_TRUE(w.Load(c.objects, "", R"(, "targets": [{"ref": "Thing"}])")) << w.error();
    w.Tap(kCentre);
    EXPECT_EQ(engine::Prefs::GetInt("Target_Thing", 0), c.reached ? 1 : 0) << c.what;
  }
}

// A door or the gate that stays shut (locked, its key not selected) refuses the tap: its
// objective stays open, so tapping a locked door early does not mark it done out of turn.
TEST(TagDispatch, ALockThatStaysShutLeavesItsObjectiveOpen) {
  // The text stops inside the DoorScript object on purpose: each case's kind adds its own fields
  // and the closing brace. With doorID 3, a selected key 3 fits and key 4 does not.
  const std::string door = R"(,{"type": "Animation"},{"type": "Target"},{"type": "DoorScript", "doorID": 3, )";
  struct Case {
    const char* what;
    std::string kind;
    int selected;  // the key selected in the inventory, 0 for none
    bool reached;
  } cases[] = {
      {"a locked door, no key", R"("isDoor": true, "keySystem": {"enabled": true}})", 0, false},
      {"a locked door, another key", R"("isDoor": true, "keySystem": {"enabled": true}})", 4, false},
      {"a locked door, its key", R"("isDoor": true, "keySystem": {"enabled": true}})", 3, true},
      {"a door unlocked before", R"("isDoor": true, "keySystem": {"enabled": true, "isUnlock": true}})", 0, true},
      {"a door without a lock", R"("isDoor": true})", 0, true},
      {"the gate, no key", R"("isMainGate": true, "keySystem": {"enabled": true}})", 0, false},
      {"the gate, its key", R"("isMainGate": true, "keySystem": {"enabled": true}})", 3, true},
      {"a window", R"("isWindow": true})", 0, true},
  };
  // The objective is saved only if the tap was accepted. A door with isUnlock set, one without a
  // key system and a window all accept it with no key selected, while an enabled lock needs key 3,
  // for the gate as for a door.
  for (const Case& c : cases) {
    TapWorld w;
    ASSERT_TRUE(w.Load(taptest::Box("Thing", "AnimatedObjects", kAhead, door + c.kind), "", R"(, "targets": [{"ref": "Thing"}])"))
        << w.error();
    if (c.selected) {
      w.Inventory().AddKeyToInventory(nullptr, nullptr, c.selected, "Key", nullptr);
      w.Inventory().SelectKey(c.selected);
    }
    w.Tap(kCentre);
    EXPECT_EQ(engine::Prefs::GetInt("Target_Thing", 0), c.reached ? 1 : 0) << c.what;
  }
}

// The funnel name is not needed for the pickup itself: the key enters the inventory and its object
// is switched off, and the absent EventName only leads to a warning.
TEST(KeyPickup, AKeyWithoutItsFunnelNameIsTakenWithAWarning) {
  TapWorld w;
  ASSERT_TRUE(w.Load(taptest::Key("Plain", 4, kAhead, /*withEventName=*/false))) << w.error();
  w.Tap(kCentre);
  EXPECT_TRUE(w.Inventory().Holds(4));
  EXPECT_FALSE(w.Find("Plain")->activeSelf()) << "hidden once taken";
  EXPECT_TRUE(w.log().Contains(engine::LogLevel::Warning, "carries no EventName"));
}

TEST(KeyPickup, AFullInventoryRefusesTheKeyWithItsSoundAndLeavesTheObjectiveOpen) {
  TapWorld w;
  const std::string spare = taptest::Box(
      "Spare", "Key", kAhead,
      R"(,{"type": "KeyScript", "keyID": 5},{"type": "EventName", "funnelEventName": "Spare"},{"type": "Target"})");
  ASSERT_TRUE(w.Load(spare, "", R"(, "targets": [{"ref": "Spare"}])")) << w.error();
  // One slot, filled at once by key 1, leaves no room for key 5. The refusal must then leave both
  // the object in the scene and the objective's saved mark unchanged, so the player can come back
  // for it.
  w.Inventory().MaxInventorySlots = 1;
  w.Inventory().AddKeyToInventory(nullptr, nullptr, 1, "Held", nullptr);
  w.Tap(kCentre);
  EXPECT_FALSE(w.Inventory().Holds(5));
  EXPECT_TRUE(w.Find("Spare")->activeSelf()) << "the key stays in the world";
  EXPECT_EQ(w.Plays("clips/InventoryPickup"), 1) << "the pickup still sounds";
  EXPECT_TRUE(w.log().Contains(engine::LogLevel::Info, "Inventory full! Cannot pick up more items."));
  EXPECT_EQ(engine::Prefs::GetInt("Target_Spare", 0), 0);
}

TEST(TagDispatch, AnAnimatedObjectWithADoorAndAFridgeRunsBoth) {
  TapWorld w;
  // Both components sit on one tagged object, so the handler must not stop after the first it
  // finds. The door part is a window, which opens without a key, so no lock can get in the way.
  ASSERT_TRUE(w.Load(taptest::Box("Both", "AnimatedObjects", kAhead,
                                  R"(,{"type": "Animation"},{"type": "DoorScript", "isWindow": true},{"type": "DoorsController"})")))
      << w.error();
  w.Tap(kCentre);
  EXPECT_TRUE(w.Find("Both")->GetComponent<DoorScript>()->Opened);
  EXPECT_TRUE(w.Find("Both")->GetComponent<DoorsController>()->isOpen);
}

TEST(TagDispatch, ASecondRayInTheSceneRemovesItself) {
  TapWorld w;
  ASSERT_TRUE(w.Load(R"(,{"name": "Second", "components": [{"type": "CameraRaycast"}]})")) << w.error();
  // The ray on the Eye object keeps the shared instance. The newcomer goes together with its whole
  // object, so Find no longer returns Second.
  EXPECT_EQ(CameraRaycast::instance.get(), w.Find("Eye")->GetComponent<CameraRaycast>());
  EXPECT_FALSE(w.Find("Second"));
}

TEST(TagDispatch, TheSceneEnteredAgainHasItsOwnRay) {
  TapWorld w;
  ASSERT_TRUE(w.Load(taptest::Key("Key", 1, kAhead))) << w.error();
  // The second Load replaces the scene while the static instance is still in use. The new ray must
  // not take the old one for a rival and remove itself, so the instance has to be the one on the
  // new Eye, and the last tap checks that it really works.
  ASSERT_TRUE(w.Load(taptest::Key("Key", 1, kAhead))) << w.error();
  ASSERT_TRUE(CameraRaycast::instance);
  EXPECT_EQ(CameraRaycast::instance.get(), w.Find("Eye")->GetComponent<CameraRaycast>());
  w.Tap(kCentre);
  EXPECT_TRUE(w.Inventory().Holds(1));
}

}  // namespace
