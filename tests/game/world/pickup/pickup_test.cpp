// Pick-up and inspection: world taps off while inspecting and back after the exit button, the
// object home again, the buttons bound to the object in hand only, no inspection without the
// UI holder; turning by drag; the hidden key's one-time reveal; the wheel control.
#include "world/pickup/PickupableObject.h"

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/ui.h"
#include "flow/GameManager.h"
#include "flow/UI_Manager.h"
#include "world/doors/KeyScript.h"
#include "world/pickup/RotatingObjectController.h"
#include "world/pickup/SmoothRotate.h"
#include "world/tap_world.h"

namespace {

using engine::Quaternion;
using engine::ScriptedInput;
using taptest::kDt;
using taptest::TapWorld;
using taptest::Vector2;
using taptest::Vector3;

// The middle of a 1920 x 1080 screen. The vase's home lies under it, so a tap here reaches the
// vase.
const Vector2 kCentre{960, 540};
constexpr Vector3 kVaseHome{0, 1, 1.5f};

// The rotate argument is a JSON fragment that brings its own leading comma, so it can be appended
// straight after the last component.
std::string Vase(const std::string& name, Vector3 at, const std::string& rotate) {
  return taptest::Box(name, "PickupAbleObject", at,
                      R"(,{"type": "PickupableObject"},
                         {"type": "EventName", "funnelEventName": ")" + name + R"("})" + rotate);
}

// Two things to inspect, a key beside them, and the template and spot of a key the vase may hide.
std::string Objects(const std::string& rotate = R"(,{"type": "SmoothRotate"})") {
  // Only the vase takes the caller's turning component; the jug always has a plain one. The spare
  // key is number 5 and the vase's hidden key number 2, so the tests can tell them apart. VaseKey
  // is inactive because it serves as a template to copy.
  return Vase("Vase", kVaseHome, rotate) + Vase("Jug", {1.2f, 1, 1.2f}, R"(,{"type": "SmoothRotate"})") +
         taptest::Key("Spare", 5, {-0.8f, 1, 1.2f}) +
         R"(,{"name": "VaseKey", "tag": "Key", "active": false, "components": [{"type": "BoxCollider", "size": [0.2, 0.1, 0.1]},
              {"type": "KeyScript", "keyID": 2}]},
            {"name": "KeySpot", "position": [0.3, 1, 1.5]})";
}

TEST(InspectionScreen, WorldTapsAreOffWhileInspectingAndTheExitPutsEverythingBack) {
  TapWorld w;
  ASSERT_TRUE(w.Load(Objects(), "", "")) << w.error();
  // The camera is wired by hand. It starts switched off under Eye, and Eye is also given as the
  // parent it has to return to when the inspection ends.
  engine::SceneObject* cam = w.Create("InspectionCamera", w.Find("Eye")->transform());
  cam->SetActive(false);
  auto* vase = w.Find("Vase")->GetComponent<PickupableObject>();
  vase->Camera = cam;
  vase->originalCameraParent = w.Find("Eye");
  w.Find("Vase")->transform()->setRotation(Quaternion::Euler(0, 30, 0));
  // The rotation was changed after the load, so Start is run again to record this pose as home.
  // Without it the exit would not bring back the 30 degrees checked below.
  vase->Start();  // home is the turned pose
  w.Tap(kCentre);
  ASSERT_TRUE(vase->isPickedUp);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.5f);
  EXPECT_EQ(w.Plays("clips/ItemPickup"), 1);
  // Only the depth changes, from 1.5 to 0.6; x and y stay those of the home position.
  EXPECT_EQ(w.Find("Vase")->transform()->position(), Vector3(0, 1, 0.6f)) << "held at the inspection point";
  EXPECT_TRUE(cam->activeSelf());
  // While inspecting, the camera is detached from Eye and has no parent. The exit must both switch
  // it off and attach it again.
  EXPECT_EQ(cam->transform()->parent(), nullptr);
  EXPECT_TRUE(w.Find("Screens/Inspection")->activeSelf());
  EXPECT_FALSE(w.Find("Screens/Gameplay")->activeSelf());
  EXPECT_TRUE(w.Find("Vase")->GetComponent<SmoothRotate>()->isSelected);
  // A tap on the key beside it does nothing now.
  w.TapWorldPoint({-0.8f, 1, 1.2f});
  EXPECT_FALSE(w.Inventory().Holds(5));

  w.Find("Screens/Inspection/Exit")->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_FALSE(vase->isPickedUp);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1.0f);
  EXPECT_EQ(w.Find("Vase")->transform()->position(), kVaseHome);
  EXPECT_TRUE(w.Find("Vase")->transform()->rotation() == Quaternion::Euler(0, 30, 0));
  EXPECT_FALSE(cam->activeSelf());
  EXPECT_EQ(cam->transform()->parent(), w.Find("Eye")->transform());
  EXPECT_FALSE(w.Find("Screens/Inspection")->activeSelf());
  EXPECT_FALSE(ApplicationManager::disableTouch);
  // This is the same tap that did nothing during the inspection. Its success now shows that the
  // earlier one was well aimed and failed only because world taps were off.
  w.TapWorldPoint({-0.8f, 1, 1.2f});
  EXPECT_TRUE(w.Inventory().Holds(5)) << "world taps work again";
}

TEST(InspectionScreen, TheButtonsServeOnlyTheObjectInHandAndResetTurnsItHome) {
  TapWorld w;
  ASSERT_TRUE(w.Load(Objects(), "", "")) << w.error();
  auto* exit = w.Find("Screens/Inspection/Exit")->GetComponent<engine::Button>();
  auto* reset = w.Find("Screens/Inspection/Reset")->GetComponent<engine::Button>();
  auto* vase = w.Find("Vase")->GetComponent<PickupableObject>();
  auto* jug = w.Find("Jug")->GetComponent<PickupableObject>();
  vase->PickUp();
  // A repeated pick-up that was not ignored would bind the exit button twice, which the listener
  // count of 1 rules out.
  vase->PickUp();  // a second pick-up of the same object is ignored
  EXPECT_EQ(exit->onClick.size(), 1u);
  exit->onClick.Invoke();
  jug->PickUp();
  // One listener and not two: leaving the vase removed its binding before the jug added its own.
  // Otherwise the exit would also act on the vase.
  EXPECT_EQ(exit->onClick.size(), 1u);
  EXPECT_EQ(reset->onClick.size(), 1u);
  w.Find("Jug")->transform()->setRotation(Quaternion::Euler(90, 0, 0));
  reset->onClick.Invoke();
  // The jug was placed without a rotation, so its home is the identity. Reset undoes the 90
  // degrees without ending the inspection.
  EXPECT_TRUE(w.Find("Jug")->transform()->rotation() == Quaternion::identity()) << "its home rotation";
  EXPECT_TRUE(jug->isPickedUp) << "reset keeps it in hand";
  exit->onClick.Invoke();
  EXPECT_FALSE(jug->isPickedUp);
  EXPECT_FALSE(vase->isPickedUp);
  EXPECT_EQ(exit->onClick.size(), 0u);
}

TEST(InspectionScreen, WithoutTheUIHolderAPickUpIsRefusedAndTapsStayOn) {
  TapWorld w;
  ASSERT_TRUE(w.Load(Objects(), "", "")) << w.error();
  // Without the UI holder there is no way to show the exit button, so the refusal must come before
  // taps are turned off or the volume is halved. Both are checked to be unchanged.
  GameManager::Instance->uI_Manager = nullptr;
  w.Tap(kCentre);
  EXPECT_FALSE(w.Find("Vase")->GetComponent<PickupableObject>()->isPickedUp);
  EXPECT_FALSE(ApplicationManager::disableTouch);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume, 1.0f);
  EXPECT_TRUE(w.log().Contains(engine::LogLevel::Warning, "cannot be inspected"));
}

// One pixel turns the object by one degree. A drag of (10, 4) gives -10 about the up axis and
// drops the 4; (4, 10) gives 10 about the right axis. On a tie, as with (5, 5), the vertical part
// wins.
TEST(Turning, OnlyTheLargerDirectionOfADragTurnsTheObject) {
  struct Case {
    Vector2 drag;
    Quaternion expected;
  } cases[] = {
      {{10, 4}, Quaternion::AngleAxis(-10, Vector3::up())},
      {{4, 10}, Quaternion::AngleAxis(10, Vector3::right())},
      {{5, 5}, Quaternion::AngleAxis(5, Vector3::right())},
  };
  for (const Case& c : cases) {
    TapWorld w;
    ASSERT_TRUE(w.Load(Objects(), "", "")) << w.error();
    auto* turner = w.Find("Jug")->GetComponent<SmoothRotate>();
    // Set directly, so turning is tested without going through a pick-up.
    turner->isSelected = true;
    // The touch gets a frame of its own before it moves, so the next frame sees exactly the case's
    // drag as the difference.
    ScriptedInput::TouchBegin(0, {700, 300});
    w.Step(1, kDt);
    ScriptedInput::TouchMove(0, Vector2{700, 300} + c.drag);
    w.Step(1, kDt);
    EXPECT_TRUE(w.Find("Jug")->transform()->rotation() == c.expected) << c.drag.x << "," << c.drag.y;
  }
}

// Collects the revealed copies by the number 2. The spare key, number 5, is left out, and the
// inactive template is not expected in the result: the tests require it to be empty before a
// reveal.
std::vector<engine::SceneObject*> RevealedKeys() {
  std::vector<engine::SceneObject*> out;
  for (KeyScript* k : engine::FindObjectsOfType<KeyScript>())
    if (k->keyID == 2) out.push_back(k->gameObject());
  return out;
}

TEST(KeyReveal, UpsideDownTheKeyComesAfterOneSecondAndIsFullSizeAtOneAndAHalfOnce) {
  TapWorld w;
  ASSERT_TRUE(w.Load(Objects(R"(,{"type": "SmoothRotate", "keyPrefab": {"ref": "VaseKey"}, "keySpawnPoint": {"ref": "KeySpot"}})"),
                     "", ""))
      << w.error();
  auto* vase = w.Find("Vase")->GetComponent<SmoothRotate>();
  vase->isSelected = true;
  const float dt = 0.25f;  // whole quarters: the times fall on frames
  w.Find("Vase")->transform()->setRotation(Quaternion::Euler(180, 0, 0));
  // The delay counts from this frame. Three more frames make 0.75 s, the fourth reaches 1 s and
  // brings the key, and two further ones reach 1.5 s, when it has grown to full size.
  w.Step(1, dt);  // the frame that sees it upside down
  w.Step(3, dt);
  EXPECT_EQ(RevealedKeys().size(), 0u) << "0.75 s";
  w.Step(1, dt);
  ASSERT_EQ(RevealedKeys().size(), 1u) << "1 s";
  engine::SceneObject* key = RevealedKeys().front();
  EXPECT_EQ(key->transform()->position(), Vector3(0.3f, 1, 1.5f));
  // The key has no parent, so turning the vase further does not carry it along.
  EXPECT_EQ(key->transform()->parent(), nullptr);
  EXPECT_LT(key->transform()->localScale().x, 1.0f);
  EXPECT_EQ(w.Plays("clips/KeyDrop"), 0);
  w.Step(2, dt);
  EXPECT_EQ(key->transform()->localScale(), Vector3::one()) << "1.5 s";
  // The drop sound belongs to the end of the growth and not to the key's appearance, where the
  // count was still 0.
  EXPECT_EQ(w.Plays("clips/KeyDrop"), 1);
  // Upright and over again: no second key.
  w.Find("Vase")->transform()->setRotation(Quaternion::identity());
  w.Step(1, dt);
  w.Find("Vase")->transform()->setRotation(Quaternion::Euler(180, 0, 0));
  // Twelve quarters are 3 s, twice what a full reveal takes, so a second key would have had time
  // to appear.
  w.Step(12, dt);
  EXPECT_EQ(RevealedKeys().size(), 1u);
  EXPECT_EQ(w.Plays("clips/KeyDrop"), 1);
}

TEST(KeyReveal, AKeyAlreadyHeldDoesNotComeOutAgain) {
  TapWorld w;
  ASSERT_TRUE(w.Load(Objects(R"(,{"type": "SmoothRotate", "keyPrefab": {"ref": "VaseKey"}, "keySpawnPoint": {"ref": "KeySpot"}})"),
                     "", ""))
      << w.error();
  // Holding number 2 is enough to stop the reveal; the different name does not matter. The 2 s
  // below are longer than the 1.5 s a reveal needs.
  w.Inventory().AddKeyToInventory(nullptr, nullptr, 2, "Gate key", nullptr);
  auto* vase = w.Find("Vase")->GetComponent<SmoothRotate>();
  vase->isSelected = true;
  w.Find("Vase")->transform()->setRotation(Quaternion::Euler(180, 0, 0));
  w.StepSeconds(2.0f, kDt);
  EXPECT_EQ(RevealedKeys().size(), 0u);
  EXPECT_EQ(w.Plays("clips/KeyDrop"), 0);
}

// The wheel sits at the centre of the screen; the pointer goes round it.
class Wheel : public ::testing::Test {
 protected:
  TapWorld world;
  RotatingObjectController* wheel = nullptr;
  // One event object is reused for press, drag and release, so its position and used mark carry
  // over between calls.
  engine::PointerEventData event;
  void SetUp() override {
    ASSERT_TRUE(world.Load(R"(,{"name": "Dial", "layer": "UI", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080]}],
        "children": [{"name": "Wheel", "layer": "UI", "components": [{"type": "RectTransform", "sizeDelta": [300, 300]}, {"type": "Image"},
                      {"type": "RotatingObjectController", "rotatingObject": {"ref": "Valve"}}]}]},
      {"name": "Valve"})"))
        << world.error();
    wheel = world.Find("Dial/Wheel")->GetComponent<RotatingObjectController>();
  }
  // Measuring clockwise from up puts the sine on x and the cosine on y: 0 gives (960, 640) and 90
  // gives (1060, 540). The default radius of 100 is far outside the dead zone.
  Vector2 At(float degreesClockwiseFromUp, float radius = 100) {
    const float a = degreesClockwiseFromUp * engine::Mathf::Deg2Rad;
    return Vector2{960, 540} + Vector2{std::sin(a), std::cos(a)} * radius;
  }
  // Calls the handler directly, without a raycast, then runs a frame so the wheel can act on the
  // new angle.
  void Press(Vector2 at) {
    event.position = at;
    wheel->OnPointerDown(event);
    world.Step(1, kDt);
  }
  void DragTo(Vector2 at) {
    event.position = at;
    wheel->OnDrag(event);
    world.Step(1, kDt);
  }
};

TEST_F(Wheel, AFullClockwiseCircleAddsThreeHundredAndSixtyDegrees) {
  // Steps of 10 degrees, crossing the vertical below and above the centre.
  Press(At(5));
  // From 5 to 365 there are 36 drags of 10 degrees. They step over the vertical at 180 and at 360
  // without landing on it, so a jump in the measured angle would spoil the sum. The total is 360
  // and is not wrapped back to 0.
  for (int deg = 15; deg <= 365; deg += 10) DragTo(At(static_cast<float>(deg)));
  EXPECT_NEAR(wheel->currentRotationAngle, 360.0f, 1e-2f);
  EXPECT_TRUE(event.used);
  EXPECT_TRUE(world.Find("Valve")->transform()->localRotation() == Quaternion::identity()) << "once round";
}

TEST_F(Wheel, ThePointerNearTheCentreDoesNotTurnIt) {
  Press(At(0));
  // At radius 4 the angle is remembered but the 90 degrees are not added. Had the old angle been
  // kept, the next drag would make the wheel jump.
  DragTo(At(90, 4));  // within the 5-pixel dead zone
  EXPECT_FLOAT_EQ(wheel->currentRotationAngle, 0.0f);
  DragTo(At(90));  // from 90 (the dead zone's angle was kept) to 90: still nothing
  EXPECT_FLOAT_EQ(wheel->currentRotationAngle, 0.0f);
  // The turn is measured from the last pointer angle: 120 - 90 = 30.
  DragTo(At(120));
  EXPECT_NEAR(wheel->currentRotationAngle, 30.0f, 1e-3f);
}

TEST_F(Wheel, AtOneHundredAndThirtyFiveDegreesTheOutputIsAHalfAndReleasingKeepsIt) {
  Press(At(0));
  // Nine drags of 15 degrees add up to 135. Half output at that angle means the default range is
  // 270.
  for (int deg = 15; deg <= 135; deg += 15) DragTo(At(static_cast<float>(deg)));
  world.Step(1, kDt);  // the output follows a frame behind the angle
  EXPECT_FLOAT_EQ(wheel->GetRotationInput(), 0.5f);
  EXPECT_TRUE(wheel->IsWheelPressed());
  wheel->OnPointerUp(event);
  // The button is already up, so this drag to 170 must change neither the output nor the wheel.
  DragTo(At(170));
  EXPECT_FALSE(wheel->IsWheelPressed());
  EXPECT_FLOAT_EQ(wheel->GetRotationInput(), 0.5f);
  // Turning clockwise lowers z, so 135 degrees are read back as 225.
  EXPECT_NEAR(world.Find("Dial/Wheel")->transform()->eulerAngles().z, 360.0f - 135.0f, 1e-2f);
}

TEST_F(Wheel, AWheelWithNoRangeGivesNoOutput) {
  // With a range of 0, the angle divided by the range has no meaning, so the output must be
  // exactly 0 while the angle still accumulates.
  wheel->maxRotationAngle = 0;
  Press(At(0));
  DragTo(At(90));
  world.Step(1, kDt);
  EXPECT_EQ(wheel->GetRotationInput(), 0.0f);
  EXPECT_NEAR(wheel->currentRotationAngle, 90.0f, 1e-3f) << "the wheel itself still turns";
}

}  // namespace
