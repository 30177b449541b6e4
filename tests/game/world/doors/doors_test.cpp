// Doors, locks and keys: a locked door with and without its key, the padlock's half second and
// its state after a reload, one key for two doors, closing from the clip's end or mid-run, the
// mother's door volumes, the main gate, windows, light switches, the fridge, and door leaves
// left out of the navigation mesh.
#include "world/doors/DoorScript.h"

#include <gtest/gtest.h>

#include "engine/animation.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "world/EventName.h"
#include "world/doors/DoorInventory.h"
#include "world/doors/DoorsController.h"
#include "world/tap_world.h"

namespace {

using taptest::kDt;
using taptest::TapWorld;
using taptest::Vector2;
using taptest::Vector3;

// Screen point for taps straight ahead; in these scenes it hits the door or box standing at x 0.
const Vector2 kCentre{960, 540};

// A door 1 m ahead: its own object is the volume she walks into (tapped to open), the leaf a
// child on a hinge (tapped to close). `fields` are comma-led DoorScript fields.
std::string Door(const std::string& name, int id, float x, const std::string& fields, bool padlock = true) {
  // The padlock is referred to by its full path, which starts with the door's name, so two doors
  // in one scene need different names. Without a padlock the field is left out altogether.
  const std::string lock = padlock ? R"(, "LockPrefab": {"ref": ")" + name + R"(/Hinge/Leaf/Padlock"})" : "";
  // `fields` comes last on purpose: tests repeat a key such as keySystem or doorSounds there to
  // replace the value given earlier, so the order must stay. The hinge sits 0.6 to the left and
  // the leaf 0.6 to the right of it, which centres the closed leaf on the door and lets it swing
  // about its edge.
  return R"(,{"name": ")" + name + R"(", "tag": "AnimatedObjects", "position": [)" + std::to_string(x) + R"(, 0, 1],
    "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1.1, 0], "size": [1.2, 2.2, 0.5]},
      {"type": "Animation", "playAutomatically": false, "clips": ["anim/clips/DoorOpen", "anim/clips/DoorLocked"]},
      {"type": "DoorScript", "doorID": )" + std::to_string(id) + R"(, "isDoor": true,
       "doorSounds": {"open": "clips/DoorOpen", "close": "clips/DoorClose", "closed": "clips/DoorLocked"},
       "keySystem": {"enabled": true)" + lock + "}" + fields + R"(}],
    "children": [{"name": "Hinge", "position": [-0.6, 0, 0], "children": [{"name": "Leaf", "tag": "Door",
      "position": [0.6, 1.1, 0], "components": [{"type": "BoxCollider", "size": [1.2, 2.2, 0.05]}],
      "children": [{"name": "Padlock"}]}]}]})";
}

// Builds the comma-led field that lists the doors for the registry. A door missing from this list
// still exists in the scene but isn't known to the registry.
std::string Doors(std::initializer_list<const char*> names) {
  std::string out = R"(, "doors": [)";
  bool first = true;
  for (const char* n : names) {
    out += std::string(first ? "" : ", ") + R"({"ref": ")" + n + R"("})";
    first = false;
  }
  return out + "]";
}

class DoorTest : public ::testing::Test {
 protected:
  TapWorld world;
  // Loads one door with number 3 straight ahead, already listed in the registry; `fields` can
  // override its defaults.
  void LoadDoor(const std::string& fields = "") {
    ASSERT_TRUE(world.Load(Door("Door", 3, 0, fields), "", "", Doors({"Door"}))) << world.error();
  }
  // Her body as the door volume sees it, 4 m off the door: tagged "Enemy", kinematic.
  engine::SceneObject* SpawnMother() {
    engine::SceneObject* mother = world.Create("Mother");
    mother->setTag("Enemy");
    mother->transform()->setPosition({0, 0, 4});
    mother->AddComponent<engine::CapsuleCollider>()->center = {0, 1, 0};
    mother->AddComponent<engine::Rigidbody>()->isKinematic = true;
    return mother;
  }
  DoorScript& door(const std::string& name = "Door") { return *world.Find(name)->GetComponent<DoorScript>(); }
  bool PadlockShown(const std::string& name = "Door") { return world.Find(name + "/Hinge/Leaf/Padlock")->activeSelf(); }
  // Holding a key and having it selected are separate states, and a locked door answers
  // differently to each, so selection is left to the caller.
  void Hold(int id, bool select) {
    world.Inventory().AddKeyToInventory(nullptr, nullptr, id, "Key " + std::to_string(id), nullptr);
    if (select) world.Inventory().SelectKey(id);
  }
  void TapLeaf(const std::string& name = "Door") {
    // The leaf swings with its hinge, so its position is read at the moment of the tap and not
    // kept from before.
    world.TapWorldPoint(world.Find(name + "/Hinge/Leaf")->transform()->position());
  }
  // The state is looked up as "Door_open", which differs from the path the clip is loaded from.
  engine::AnimationState* OpeningClip() { return world.Find("Door")->GetComponent<engine::Animation>()->GetState("Door_open"); }
};

TEST_F(DoorTest, TheRightKeyUnlocksSavesAndOpensHalfASecondAfterThePadlockGoes) {
  LoadDoor();
  Hold(3, true);
  world.Tap(kCentre);
  EXPECT_FALSE(world.Inventory().Holds(3)) << "the key is used up";
  // The unlocking is saved under "Door_" and the door's number, and 1 means unlocked. The other
  // tests set this entry to imitate an earlier visit.
  EXPECT_EQ(engine::Prefs::GetInt("Door_3", 0), 1);
  EXPECT_FALSE(PadlockShown());
  EXPECT_FALSE(door().Opened) << "the padlock goes first";
  // The padlock disappears with the tap and the door opens half a second later, so the checks on
  // either side of this wait must see different states.
  world.StepSeconds(0.5f, kDt);
  EXPECT_TRUE(door().Opened);
  EXPECT_EQ(world.Plays("clips/DoorOpen"), 1);
  // The opening clip runs for 1 s, so after 1.1 s the leaf stands still and can be tapped at its
  // final place.
  world.StepSeconds(1.1f, kDt);
  TapLeaf();
  EXPECT_FALSE(door().Opened) << "a tap on the leaf closes it";
  world.StepSeconds(1.0f, kDt);
  // With the lock gone there is no padlock step left, so the door is expected open right after the
  // tap, without a wait.
  world.Tap(kCentre);
  EXPECT_TRUE(door().Opened) << "free now: it opens at once";
}

TEST_F(DoorTest, AWrongKeyOrNoKeyGetsFeedbackAndTheRightText) {
  // A selected id of -1 means that nothing is selected. The first case holds the right key, 3, but
  // has 5 selected, which asks for a better choice; the other two don't hold key 3, and the text
  // says a key is needed.
  struct Case {
    std::vector<int> held;
    int selected;
    const char* text;
  } cases[] = {
      {{3, 5}, 5, "Please select correct key from inventory"},
      {{5}, 5, "You need a key!"},
      {{}, -1, "You need a key!"},
  };
  for (const Case& c : cases) {
    // Each case gets its own world, so no keys or messages carry over from the one before.
    TapWorld w;
    ASSERT_TRUE(w.Load(Door("Door", 3, 0, ""), "", "", Doors({"Door"}))) << w.error();
    for (int id : c.held) w.Inventory().AddKeyToInventory(nullptr, nullptr, id, "Key", nullptr);
    if (c.selected >= 0) w.Inventory().SelectKey(c.selected);
    // Cleared after the keys were handed out, so that the message and the sound can be put down to
    // the tap alone.
    w.trace().Clear();
    w.Tap(kCentre);
    EXPECT_FALSE(w.Find("Door")->GetComponent<DoorScript>()->Opened);
    ASSERT_FALSE(w.Messages().empty());
    EXPECT_EQ(w.Messages().back(), c.text);
    EXPECT_EQ(w.Plays("clips/DoorLocked"), 1);
  }
}

TEST_F(DoorTest, LockedFeedbackNeedsTheLockedClip) {
  TapWorld w;
  // Replaces the door's sounds with a set that lacks "closed". The locked animation is still among
  // the door's clips, yet it must not play either: both depend on that sound, while the text does
  // not.
  ASSERT_TRUE(w.Load(Door("Door", 3, 0, R"(, "doorSounds": {"open": "clips/DoorOpen"})"), "", "", Doors({"Door"}))) << w.error();
  w.Tap(kCentre);
  EXPECT_EQ(w.Plays("clips/DoorLocked"), 0);
  EXPECT_FALSE(w.Find("Door")->GetComponent<engine::Animation>()->IsPlaying("Door_locked"));
  EXPECT_EQ(w.Messages().back(), "You need a key!") << "the text still shows";
}

TEST_F(DoorTest, EnteredAgainTheUnlockedDoorOpensWithoutAKeyItsPadlockShownUntilThen) {
  // Has to be set before the load, because the saved state is read as the scene starts.
  engine::Prefs::SetInt("Door_3", 1);
  LoadDoor();
  EXPECT_TRUE(door().keySystem.isUnlock);
  EXPECT_TRUE(PadlockShown());
  // Doors found unlocked are taken off the registry's list at the start, so the list holds just
  // those still locked.
  EXPECT_TRUE(world.Find("Manager")->GetComponent<DoorInventory>()->doors.empty());
  // No key was given in this test, so the opening that follows rests on the saved state alone. The
  // padlock still goes first and the half-second wait still applies.
  world.Tap(kCentre);
  EXPECT_FALSE(PadlockShown());
  world.StepSeconds(0.5f, kDt);
  EXPECT_TRUE(door().Opened);
  EXPECT_EQ(world.Plays("clips/DoorLocked"), 0);
}

TEST_F(DoorTest, OneKeyUnlocksEveryDoorOfItsNumber) {
  // Both doors have number 3, but B stands 3 m to the side, so the tap at the centre reaches A
  // alone.
  ASSERT_TRUE(world.Load(Door("A", 3, 0, "") + Door("B", 3, 3, ""), "", "", Doors({"A", "B"}))) << world.error();
  Hold(3, true);
  world.Tap(kCentre);
  EXPECT_FALSE(world.Inventory().Holds(3));
  auto* registry = world.Find("Manager")->GetComponent<DoorInventory>();
  // A single use of the key moves both doors from the locked list to the unlocked one, which is
  // why B opens later although the key is already spent.
  EXPECT_TRUE(registry->doors.empty());
  EXPECT_EQ(registry->unlockedDoors.size(), 2u);
  EXPECT_EQ(registry->collectedKeyID, 3);
  EXPECT_TRUE(door("B").keySystem.isUnlock) << "the second door needs no key now";
  // Called directly since B isn't under the centre of the screen. It has a padlock of its own, so
  // it too needs the half second.
  door("B").PlayAnimatedObject();
  world.StepSeconds(0.5f, kDt);
  EXPECT_TRUE(door("B").Opened);
}

TEST_F(DoorTest, ClosingAFinishedOpeningStartsAtPointSixAndMidRunItTurnsBack) {
  LoadDoor(R"(, "keySystem": {"enabled": false})");
  // After 1.5 s the 1 s clip is over and closing starts from 0.6; after 0.5 s it is still running
  // and closing starts from where it is.
  struct Case {
    float openFor;  // seconds of the 1 s opening clip before the close
    float expected;
  } cases[] = {{1.5f, 0.6f}, {0.5f, 0.5f}};
  for (const Case& c : cases) {
    door().OpenDoor();
    world.StepSeconds(c.openFor, kDt);
    engine::AnimationState* clip = OpeningClip();
    // Steps don't add up to exactly half a second, so the clip is set to the mark by hand. A
    // finished clip must be left alone, since its jump to 0.6 is what is being tested.
    if (c.openFor < 1.0f) clip->setNormalizedTime(c.expected);  // exactly mid-run
    door().CloseDoor();
    EXPECT_NEAR(clip->normalizedTime(), c.expected, 1e-4f) << c.openFor;
    EXPECT_FLOAT_EQ(clip->speed, -1.3f);
    // Closing runs backwards at 1.3 times the speed: from 0.6 it takes about 0.46 s, so one second
    // is ample and the next case starts from a closed door.
    world.StepSeconds(1.0f, kDt);
    EXPECT_NEAR(clip->normalizedTime(), 0.0f, 1e-4f) << "closed";
  }
  EXPECT_EQ(world.Plays("clips/DoorClose"), 2);
}

TEST_F(DoorTest, TheMotherOpensLockedDoorsSheWalksIntoAndClosesThemBehindHer) {
  LoadDoor(R"(, "isDoor": true)");
  engine::SceneObject* mother = SpawnMother();
  // Lets the scene settle with her outside the volume, so the move that follows is seen as an
  // entry.
  world.Step(2, kDt);
  // The volume is 0.5 deep around z 1 and so ends at 1.25. Her centre stays just outside it, and
  // it is the width of her capsule that reaches in.
  mother->transform()->setPosition({0, 0, 1.3f});
  world.Step(2, kDt);
  EXPECT_TRUE(door().Opened) << "the lock does not stop her";
  EXPECT_TRUE(door().isFemaleAi);
  EXPECT_TRUE(world.Find("Door")->GetComponent<engine::BoxCollider>()->enabled()) << "her door keeps its volume";
  mother->transform()->setPosition({0, 0, 4});
  world.Step(2, kDt);
  EXPECT_FALSE(door().Opened);
  EXPECT_FALSE(door().isFemaleAi);
  EXPECT_TRUE(door().keySystem.enabled) << "still locked for the boy";
  // A door the boy opened has its volume off: she no longer moves it.
  door().keySystem.enabled = false;
  world.Tap(kCentre);
  ASSERT_TRUE(door().Opened);
  mother->transform()->setPosition({0, 0, 1.3f});
  world.Step(2, kDt);
  mother->transform()->setPosition({0, 0, 4});
  world.Step(2, kDt);
  EXPECT_TRUE(door().Opened);
  EXPECT_FALSE(door().isFemaleAi);
}

// The door's funnel step goes to analytics on every opening: each of her walks through it and
// the boy's unlock, once each.
TEST_F(DoorTest, EveryOpeningSendsTheDoorsTimerEventOnce) {
  // The services are shared between tests, so they are reset here and once more at the end.
  engine::Services::Reset();
  ASSERT_TRUE(world.Load(Door("Door", 3, 0, R"(, "isDoor": true)") +
                         R"(,{"name": "Analytics", "components": [{"type": "AnalyticsManager"}, {"type": "AnalyticsStarter"}]})",
                         "", "", Doors({"Door"})))
      << world.error();
  // The event takes its name from this component, which is added to the door after the load and
  // before anyone opens it.
  world.Find("Door")->AddComponent<EventName>()->funnelEventName = "Door3";
  engine::SceneObject* mother = SpawnMother();
  world.Step(2, kDt);
  auto timerEvents = [&] {
    int n = 0;
    // Both the event's name and the door's own label have to match, so that other analytics
    // entries don't count.
    for (const auto& e : world.trace().OfKind("analytics"))
      n += e["name"] == "TimerEvent_details" && e["params"]["Obj_type"] == "Door3";
    return n;
  };
  // Two full visits, in and out: closing the door must add no event, and the second opening must
  // add one again.
  for (int visit = 0; visit < 2; ++visit) {
    mother->transform()->setPosition({0, 0, 1.3f});
    world.Step(2, kDt);
    ASSERT_TRUE(door().Opened) << "she opens it, visit " << visit;
    mother->transform()->setPosition({0, 0, 4});
    world.Step(2, kDt);
    ASSERT_FALSE(door().Opened) << "and closes it behind her, visit " << visit;
  }
  EXPECT_EQ(timerEvents(), 2) << "one per visit of hers";
  Hold(3, true);
  world.Tap(kCentre);
  // Covers the half second between the padlock's going and the opening, since the event belongs to
  // the opening.
  world.StepSeconds(0.6f, kDt);
  ASSERT_TRUE(door().Opened);
  EXPECT_EQ(timerEvents(), 3) << "and one for his unlock";
  engine::Services::Reset();
}

TEST_F(DoorTest, ATapOnAnOpenDoorsOwnObjectDoesNothing) {
  LoadDoor(R"(, "keySystem": {"enabled": false})");
  door().OpenDoor();
  // This is the call that a tap on the door's own object leads to. It opens but doesn't close, so
  // an open door stays open and its sound isn't played a second time; closing goes through the
  // leaf.
  door().PlayAnimatedObject();
  EXPECT_TRUE(door().Opened);
  EXPECT_EQ(world.Plays("clips/DoorOpen"), 1);
}

TEST(MainGate, ItsKeyFadesAndLoadsTheEndingASecondLaterIgnoringTapsMeanwhile) {
  TapWorld w;
  ASSERT_TRUE(w.Load(taptest::Box("Gate", "AnimatedObjects", {0, 1, 1.5f},
                                  R"(,{"type": "Animation", "clips": ["anim/clips/DoorOpen"], "playAutomatically": false},
                                     {"type": "DoorScript", "doorID": 9, "isMainGate": true,
                                      "doorSounds": {"open": "clips/DoorOpen", "closed": "clips/DoorLocked"}, "keySystem": {"enabled": true}})")))
      << w.error();
  // The key is handed over but not selected, and the tap below uses it up all the same.
  w.Inventory().AddKeyToInventory(nullptr, nullptr, 9, "Gate key", nullptr);
  w.Tap(kCentre);
  EXPECT_FALSE(w.Inventory().Holds(9));
  EXPECT_TRUE(w.Find("Fade")->activeSelf());
  // Taps in the second that follows change nothing.
  w.StepSeconds(0.3f, kDt);
  w.Tap(kCentre);
  w.Tap(kCentre);
  EXPECT_EQ(w.Plays("clips/DoorLocked"), 0);
  EXPECT_EQ(w.Plays("clips/DoorOpen"), 0) << "the gate never opens";
  EXPECT_NE(engine::SceneManager::GetActiveScene().name, "EndingCutScene");
  // Adds up to 1.1 s since the first tap, just beyond the delay before the ending is loaded.
  w.StepSeconds(0.8f, kDt);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "EndingCutScene");
}

TEST(MainGate, WithoutItsKeyItStaysShutWhateverWasSaved) {
  TapWorld w;
  // The saved entry that opens an ordinary door without a key is set here on purpose; the main
  // gate must disregard it and still ask for its key.
  engine::Prefs::SetInt("Door_9", 1);
  ASSERT_TRUE(w.Load(taptest::Box("Gate", "AnimatedObjects", {0, 1, 1.5f},
                                  R"(,{"type": "DoorScript", "doorID": 9, "isMainGate": true,
                                      "doorSounds": {"closed": "clips/DoorLocked"}, "keySystem": {"enabled": true}})"),
                     "", "", R"(, "doors": [{"ref": "Gate"}])"))
      << w.error();
  w.Tap(kCentre);
  EXPECT_EQ(w.Plays("clips/DoorLocked"), 1);
  EXPECT_FALSE(w.Find("Fade")->activeSelf());
}

TEST(Window, OpensAndClosesOnAlternateTapsAndALightSwitchFollowsItsDoor) {
  TapWorld w;
  ASSERT_TRUE(w.Load(taptest::Box("Window", "AnimatedObjects", {0, 1, 1.5f},
                                  R"(,{"type": "DoorScript", "isWindow": true, "keySystem": {"enabled": true}})") +
                     taptest::Box("Switch", "AnimatedObjects", {1, 1, 1.5f},
                                  R"(,{"type": "DoorScript", "isLightSwitch": true, "RoomLight": {"ref": "Lamp"}})") +
                     R"(,{"name": "Lamp", "active": false})"))
      << w.error();
  auto* window = w.Find("Window")->GetComponent<DoorScript>();
  std::vector<bool> states;
  for (int i = 0; i < 4; ++i) {
    // Called four times in a row without stepping a frame: the state flips within the call and
    // waits for no animation. The window's lock is enabled but isn't consulted.
    window->PlayAnimatedObject();
    states.push_back(window->Opened);
  }
  EXPECT_EQ(states, (std::vector<bool>{true, false, true, false})) << "no key, though its lock is set";
  auto* lightSwitch = w.Find("Switch")->GetComponent<DoorScript>();
  lightSwitch->PlayAnimatedObject();
  EXPECT_TRUE(w.Find("Lamp")->activeSelf());
  // Switching off goes through the closing call, the counterpart of the one that turned the lamp
  // on.
  lightSwitch->ClosedDoor();
  EXPECT_FALSE(w.Find("Lamp")->activeSelf());
}

TEST(Fridge, TogglesWithItsClipsSoundsAndABlankLineASecondAfterItsText) {
  TapWorld w;
  ASSERT_TRUE(w.Load(taptest::Box("Fridge", "AnimatedObjects", {0, 1, 1.5f},
                                  R"(,{"type": "Animation", "playAutomatically": false, "clips": ["anim/clips/FridgeOpen", "anim/clips/FridgeClose"]},
                                     {"type": "DoorsController", "doorSounds": {"open": "clips/FridgeOpen", "close": "clips/FridgeClose"},
                                      "doorTexts": {"enabled": true}})") +
                     taptest::Box("Plain", "AnimatedObjects", {1, 1, 1.5f}, R"(,{"type": "DoorsController"})")))
      << w.error();
  auto* fridge = w.Find("Fridge")->GetComponent<DoorsController>();
  auto* clips = w.Find("Fridge")->GetComponent<engine::Animation>();
  w.Tap(kCentre);
  EXPECT_TRUE(fridge->isOpen);
  EXPECT_TRUE(clips->IsPlaying("OpenDoor"));
  // The blank line comes a second after the text. Waiting that long before the next tap keeps the
  // four messages in their order: text, blank, text, blank.
  w.StepSeconds(1.0f, kDt);
  w.Tap(kCentre);
  EXPECT_FALSE(fridge->isOpen);
  EXPECT_TRUE(clips->IsPlaying("CloseDoor"));
  w.StepSeconds(1.1f, kDt);
  EXPECT_EQ(w.Messages(), (std::vector<std::string>{"Fridge door is opening...", "", "Fridge door is closing...", ""}));
  EXPECT_EQ(w.Plays("clips/FridgeOpen"), 1);
  EXPECT_EQ(w.Plays("clips/FridgeClose"), 1);
  // Without a clip player a fridge ignores taps.
  auto* plain = w.Find("Plain")->GetComponent<DoorsController>();
  // With no Animation component there is nothing to play, and the state has to stay closed too.
  plain->ToggleDoor();
  EXPECT_FALSE(plain->isOpen);
}

TEST(DoorRegistry, ClearingDeletesTheSavedKeysOfTheDoorsStillListed) {
  TapWorld w;
  engine::Prefs::SetInt("Door_3", 1);
  engine::Prefs::SetInt("Door_4", 1);
  // Loads the scene without stepping it. Once the registry has started, doors with a saved unlock
  // have left its list, and ClearDoorData would pass over their entries.
  ASSERT_TRUE(w.LoadSceneJson(taptest::Stage(Door("A", 3, 0, "") + Door("B", 4, 3, ""), "", "", Doors({"A", "B"}))))
      << w.error();
  // Before the registry's first frame, while it still lists every door.
  w.Find("Manager")->GetComponent<DoorInventory>()->ClearDoorData();
  EXPECT_FALSE(engine::Prefs::HasKey("Door_3"));
  EXPECT_FALSE(engine::Prefs::HasKey("Door_4"));
}

// A floor split by a wall with a doorway; what stands in the doorway decides whether the mesh
// goes through.
TEST(DoorLeaf, ADoorsLeafLeavesTheNavigationMeshWholeWhereAPlainBoxCutsIt) {
  // The walls leave an opening 1.6 wide, from -0.8 to 0.8, and the leaf fills the middle 1.2 of
  // it. The gaps of 0.2 on either side are too narrow for an agent of radius 0.3, so a path exists
  // only if the leaf is left out of the mesh.
  const std::string room = R"({"settings": {"navigation": {"agentRadius": 0.3, "agentHeight": 1.8}}, "objects": [
    {"name": "Floor", "position": [0, -0.1, 0], "components": [{"type": "BoxCollider", "size": [10, 0.2, 10]}]},
    {"name": "WallWest", "position": [-3, 1.25, 0], "components": [{"type": "BoxCollider", "size": [4.4, 2.5, 0.2]}]},
    {"name": "WallEast", "position": [3, 1.25, 0], "components": [{"type": "BoxCollider", "size": [4.4, 2.5, 0.2]}]},
    {"name": "Doorway", "position": [-0.6, 0, 0], "components": [__DOOR__],
     "children": [{"name": "Leaf", "tag": "Door", "position": [0.6, 1.1, 0], "components": [{"type": "BoxCollider", "size": [1.2, 2.2, 0.1]}]}]}]})";
  // The two rooms differ in one component on the leaf's parent. The leaf has the same tag and
  // collider in both, so neither of those can be what keeps it out of the mesh.
  for (auto [door, through] : {std::pair{R"({"type": "DoorScript", "isDoor": true})", true}, std::pair{R"({"type": "EventName"})", false}}) {
    gametest::GameWorld w;
    std::string scene = room;
    // The placeholder __DOOR__ is 8 characters long; the replaced length has to match it or the
    // scene stops being valid JSON.
    scene.replace(scene.find("__DOOR__"), 8, door);
    ASSERT_TRUE(w.LoadSceneJson(scene)) << w.error();
    engine::NavMeshPath path;
    engine::NavMesh::CalculatePath({0, 0, -3}, {0, 0, 3}, engine::NavMesh::AllAreas, path);
    EXPECT_EQ(path.status == engine::NavMeshPathStatus::PathComplete, through) << door;
    // The leaf still stops the boy and the ray either way.
    engine::RaycastHit hit;
    // Cast along z at height 1 through the middle of the doorway, where the leaf is the first
    // thing in the way. Being left out of the mesh must not take its collider out of physics.
    EXPECT_TRUE(engine::Physics::Raycast(Vector3{0, 1, -2}, Vector3{0, 0, 1}, hit, 5.0f));
    EXPECT_EQ(hit.collider->gameObject()->name(), "Leaf");
  }
}

}  // namespace
