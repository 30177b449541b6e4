// The crate's buttons: where a throw comes down (open floor, short of a wall, on a lower floor,
// nowhere when he faces a wall), which buttons show when, and the keys that press them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/input.h"
#include "engine/time.h"
#include "game_world.h"
#include "tasks/PlayerManager.h"
#include "world/house/CarryButtons.h"

namespace {

using engine::Vector3;

// A floor at y 0 for z < 6 and a lower one at y -1 beyond it, a wall across x = 3, the boy at
// the origin looking along +z, the crate on the floor 1 m ahead of him, the buttons.
const char* const kScene = R"({"settings": {"navigation": false}, "objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 12]}]},
  {"name": "Lower", "position": [0, -1.5, 12], "components": [{"type": "BoxCollider", "size": [20, 1, 12]}]},
  {"name": "Wall", "position": [3, 1.5, 0], "components": [{"type": "BoxCollider", "size": [0.2, 3, 20]}]},
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
    {"type": "SoundManager", "audioSource": {"ref": "Sound"}, "loopAudioSource": {"ref": "Sound"}}]},
  {"name": "Boy", "layer": "Player", "tag": "Player", "components": [{"type": "CharacterController", "center": [0, 1, 0]}],
   "children": [{"name": "Camera", "position": [0, 1.7, 0], "children": [{"name": "Hands", "position": [0, -0.55, 0.8]}]}]},
  {"name": "Crate", "position": [0, 0.25, 1], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Rigidbody"}, {"type": "Package"}]},
  {"name": "Carrying", "components": [{"type": "PlayerManager", "PickupPoint": {"ref": "Boy/Camera/Hands"}},
    {"type": "CarryButtons", "playerManager": {"ref": "Carrying"}, "package": {"ref": "Crate"}, "view": {"ref": "Boy/Camera"},
     "carryButton": {"ref": "Carry"}, "dropButton": {"ref": "Drop"}, "throwButton": {"ref": "Throw"}, "controls": {"ref": "Controls"},
     "landSound": "clips/KeyDrop"}]},
  {"name": "Controls"},
  {"name": "Carry", "active": false, "components": [{"type": "Button", "onClick": [{"target": {"ref": "Carrying", "component": "CarryButtons"}, "method": "Carry"}]},
    {"type": "ButtonShortcut", "key": "F"}]},
  {"name": "Drop", "active": false, "components": [{"type": "Button", "onClick": [{"target": {"ref": "Carrying", "component": "CarryButtons"}, "method": "Drop"}]},
    {"type": "ButtonShortcut", "key": "G"}]},
  {"name": "Throw", "active": false, "components": [{"type": "Button", "onClick": [{"target": {"ref": "Carrying", "component": "CarryButtons"}, "method": "Throw"}]},
    {"type": "ButtonShortcut", "key": "T"}]},
  {"name": "Odd", "components": [{"type": "Button"}, {"type": "ButtonShortcut", "key": "Enter"}]}]})";

class CarryButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Key state is static and outlives a world, so it is reset both before the scene loads and
    // after the test.
    engine::Input::Reset();
    ASSERT_TRUE(w.LoadSceneJson(kScene)) << w.error();
    w.Step(2);
    buttons = w.Find("Carrying")->GetComponent<CarryButtons>();
    carrier = buttons->playerManager.get();
  }
  void TearDown() override {
    // The time scale is shared by the whole process; left at 0 it would freeze the tests that run
    // afterwards.
    engine::Time::timeScale = 1;
    engine::Input::Reset();
  }
  // Holds the key for one frame and releases it in the next, so that a later press of the same key
  // is again a change from up to down. The second frame also gives the buttons time to follow the
  // new state.
  void Press(engine::KeyCode key) {
    engine::ScriptedInput::KeyDown(key);
    w.Step(1);
    engine::ScriptedInput::KeyUp(key);
    w.Step(1);
  }
  bool Shown(const char* name) { return w.Find(name)->activeSelf(); }
  gametest::GameWorld w;
  CarryButtons* buttons = nullptr;
  PlayerManager* carrier = nullptr;
};

// One case of the landing table. Where `lands` is false the position isn't read, so those rows
// leave it at its default.
struct Throw {
  const char* name;
  Vector3 ahead;
  bool lands;
  Vector3 at;  // the crate's centre where it lands
};
// Picked up by GoogleTest when it prints a case, giving the name in place of the raw bytes of the
// struct.
void PrintTo(const Throw& t, std::ostream* os) { *os << t.name; }

TEST_F(CarryButtonsTest, AThrowComesDownOnTheFloorShortOfWalls) {
  // A throw reaches 4 m ahead, and the crate's centre rests 0.25 above the floor. At the wall, 3
  // less 0.1 of half thickness, 0.25 of half crate and a 0.05 gap gives x 2.6. From z 4 the throw
  // passes the edge at z 6 and ends on the lower floor, at -1 + 0.25 = -0.75. Starting at x 2.5,
  // just 0.1 m is left before that same 2.6, and the throw is refused.
  const Throw throws[] = {
      {"open floor ahead", {0, 0, 1}, true, {0, 0.25f, 4}},
      {"looking down at the floor: the way he faces counts", {0, -0.8f, 0.6f}, true, {0, 0.25f, 4}},
      {"at the wall 3 m off", {1, 0, 0}, true, {3 - 0.1f - 0.25f - 0.05f, 0.25f, 0}},
      {"over the edge to the lower floor", {0, 0, 1}, true, {0, -0.75f, 8}},
      {"straight up: no way ahead", {0, 1, 0}, false, {}},
      {"facing the wall from close by", {1, 0, 0}, false, {}},
  };
  // Runs parallel to the table above and is matched by index, so a new case needs an entry in
  // both.
  const Vector3 starts[] = {{0, 1.15f, 0}, {0, 1.15f, 0}, {0, 1.15f, 0}, {0, 1.15f, 4}, {0, 1.15f, 0}, {2.5f, 1.15f, 0}};
  for (size_t i = 0; i < std::size(throws); ++i) {
    const Throw& t = throws[i];
    Vector3 landing;
    // Asserted because the landing has a meaning only when the call reports one.
    ASSERT_EQ(buttons->LandingPoint(starts[i], t.ahead, 0.25f, 0.25f, landing), t.lands) << t.name;
    if (!t.lands) continue;
    EXPECT_NEAR(landing.x, t.at.x, 0.01f) << t.name;
    EXPECT_NEAR(landing.y, t.at.y, 0.01f) << t.name;
    EXPECT_NEAR(landing.z, t.at.z, 0.01f) << t.name;
  }
}

// Carry beside the crate, Drop and Throw while it is in his hands, nothing while it flies or his
// controls are away; the keys press whatever shows, and nothing while the game is paused.
TEST_F(CarryButtonsTest, TheButtonsShowAsTheCrateGoesFromTheFloorToHisHandsAndThroughTheAir) {
  EXPECT_TRUE(Shown("Carry")) << "the crate is 1 m from him";
  EXPECT_FALSE(Shown("Drop") || Shown("Throw"));
  // A time scale of 0 is what counts as paused; frames are still stepped, so the key press does
  // reach the shortcut.
  engine::Time::timeScale = 0;
  Press(engine::KeyCode::F);
  EXPECT_FALSE(carrier->HoldingSomthing) << "paused: the key does nothing";
  engine::Time::timeScale = 1;
  Press(engine::KeyCode::F);
  ASSERT_TRUE(carrier->HoldingSomthing);
  // Gives the crate the half second it needs to come into his hands, so the throw below starts
  // from there.
  w.StepSeconds(0.5f, 1.0f / 60);
  EXPECT_FALSE(Shown("Carry"));
  EXPECT_TRUE(Shown("Drop") && Shown("Throw"));
  // Hiding the controls takes the buttons away but leaves the crate in his hands, so showing them
  // again brings Drop and Throw back and T works once more.
  w.Find("Controls")->SetActive(false);  // caught with it in his hands
  w.Step(1);
  EXPECT_FALSE(Shown("Drop") || Shown("Throw")) << "no controls, no crate buttons";
  Press(engine::KeyCode::T);
  EXPECT_TRUE(carrier->HoldingSomthing) << "nor their keys";
  w.Find("Controls")->SetActive(true);
  w.Step(1);
  Press(engine::KeyCode::T);
  EXPECT_FALSE(carrier->HoldingSomthing);
  EXPECT_TRUE(carrier->PackageInFlight());
  EXPECT_FALSE(Shown("Carry") || Shown("Drop") || Shown("Throw")) << "in the air";
  // Long enough for the flight to end, so that the crate is read where it came down.
  w.StepSeconds(0.9f, 1.0f / 60);
  EXPECT_FALSE(carrier->PackageInFlight());
  const Vector3 at = w.Find("Crate")->transform()->position();
  EXPECT_NEAR(at.z, 4.0f, 0.05f) << "4 m ahead of him";
  EXPECT_NEAR(at.y, 0.25f, 0.05f) << "on the floor";
  // Counted over the whole run; the throw is the one landing so far, and picking up or pressing
  // keys must not add to it.
  int thuds = 0;
  for (const auto& e : w.trace().OfKind("sound")) thuds += e["clip"] == "clips/KeyDrop";
  EXPECT_EQ(thuds, 1) << "one sound as it lands";
  EXPECT_FALSE(Shown("Carry")) << "out of his reach now";
  Press(engine::KeyCode::F);
  EXPECT_FALSE(carrier->HoldingSomthing) << "a crate out of reach is not picked up";
  // Puts him 1 m from the crate again, the same distance at which Carry showed at the start.
  w.Find("Boy")->transform()->setPosition({0, 0, 3});
  w.Step(2);
  EXPECT_TRUE(Shown("Carry")) << "he walked up to it";
  Press(engine::KeyCode::F);
  EXPECT_TRUE(carrier->HoldingSomthing);
  Press(engine::KeyCode::G);
  EXPECT_FALSE(carrier->HoldingSomthing) << "dropped";
  // The object named Odd has a shortcut set to "Enter". It is reported as a warning, and the
  // letter keys of the other buttons go on working.
  EXPECT_TRUE(w.log().Contains(engine::LogLevel::Warning, "key \"Enter\" is not a letter"));
}

}  // namespace
