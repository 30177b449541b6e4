// The house's scripted props: the carpet and its key, hidden and self-disabling objects, the
// mother's trigger animation, the room volumes, the scrolling picture, the blinking lamp, the
// two-state object and the clear of saved progress after a cutscene.
#include <gtest/gtest.h>

#include "analytics/AnalyticsManager.h"
#include "audio/ApplicationManager.h"
#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/services.h"
#include "game_world.h"
#include "world/TargetIndicatorManager.h"
#include "world/props/AreaDetection.h"
#include "world/props/BlinkLight.h"
#include "world/props/CarpetAnimation.h"
#include "world/props/MaterialOffsetControllerX.h"
#include "world/props/ObjectDisabler.h"
#include "world/props/ObjectsToHide.h"
#include "world/props/PlayTriggerAnimation.h"
#include "world/props/StringArrayClearer.h"
#include "world/props/ToggleObject.h"

using engine::Prefs;

namespace {

// Location events as the analytics SDK receives them.
struct LocationSdk : engine::EventAnalyticsSdk {
  // The list belongs to the test. The SDK object itself is handed over to the services, so this
  // pointer is how the test still sees what was sent, and the list must outlive the SDK.
  std::vector<std::string>* sublocations;
  explicit LocationSdk(std::vector<std::string>* out) : sublocations(out) {}
  void Initialize() override {}
  // Ready from the start, so no event has to wait for an initialisation to finish.
  bool IsInitialized() const override { return true; }
  void SendCustomEvent(const std::string& name, const engine::EventParams& params) override {
    // Other events are ignored. A location event without a sublocation makes the lookup throw, so
    // it cannot pass unnoticed.
    if (name == "Location_details") sublocations->push_back(params.at("sublocation"));
  }
  void RecordAdEvent(engine::AdType, const std::string&, const std::string&, double) override {}
};

// Error lines with exactly this text.
int Lines(const engine::LogCapture& log, const std::string& text) {
  int n = 0;
  for (const auto& e : log.entries())
    if (e.level == engine::LogLevel::Error && e.text == text) ++n;
  return n;
}

class PropsTest : public ::testing::Test {
 protected:
  // The application state is static and outlives a test. Resetting it on both sides keeps a
  // remembered room or a pending clear request from leaking in or out.
  void SetUp() override { ApplicationManager::ResetForTests(); }
  void TearDown() override { ApplicationManager::ResetForTests(); }
  gametest::GameWorld world;
};

TEST_F(PropsTest, CarpetFoldsOnceAndShowsItsKey) {
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "Flat"}, {"name": "Folded"}, {"name": "RoomKey"},
    {"name": "Carpet", "components": [{"type": "CarpetAnimation", "mainCarpet": {"ref": "Flat"},
      "foldedCarpet": {"ref": "Folded"}, "LockerKey": {"ref": "RoomKey"}}]}]})"))
      << world.error();
  // The first frame puts the carpet in its starting state, with the folded form and the key
  // hidden. Before it, all three objects are still active as loaded.
  world.Step();
  auto* carpet = world.Find("Carpet")->GetComponent<CarpetAnimation>();
  auto shown = [&](const char* name) { return world.Find(name)->activeSelf(); };
  EXPECT_TRUE(shown("Flat"));
  EXPECT_FALSE(shown("Folded"));
  EXPECT_FALSE(shown("RoomKey")) << "the key lies under the flat carpet";

  // Both rounds make the same checks, because folding goes one way: a second tap neither unfolds
  // the carpet nor hides the key again.
  for (int tap = 1; tap <= 2; ++tap) {
    carpet->FoldCarpet();
    world.Step();
    EXPECT_TRUE(carpet->isFolded) << "tap " << tap;
    EXPECT_FALSE(shown("Flat")) << "tap " << tap;
    EXPECT_TRUE(shown("Folded")) << "tap " << tap;
    EXPECT_TRUE(shown("RoomKey")) << "tap " << tap << ": the fold leaves the key reachable";
  }
  int folds = 0;
  // Counts the recorded changes of the fold flag. Two taps leave one entry, so the second tap
  // stopped before writing the flag.
  for (const auto& e : world.trace().OfKind("state"))
    if (e["field"] == "isFolded") ++folds;
  EXPECT_EQ(folds, 1) << "the second tap changes nothing";
}

TEST_F(PropsTest, CarpetWithoutItsPartsFoldsWithoutThem) {
  // All three references are null here. Each must be skipped on its own, and the carpet still
  // counts as folded.
  auto* carpet = world.CreateWith<CarpetAnimation>("Carpet");
  world.Step();
  carpet->FoldCarpet();
  EXPECT_TRUE(carpet->isFolded);
}

TEST_F(PropsTest, ObjectsToHideFollowTheComponentsSwitch) {
  auto* a = world.Create("A");
  auto* b = world.Create("B");
  auto* hider = world.Create("Hider")->AddComponent<ObjectsToHide>();
  // The component is switched off before its list is filled, so that the switch on below is the
  // moment it acts on these objects. The null entry has to be passed over in both directions.
  hider->setEnabled(false);
  hider->Objects = {a, b, nullptr};
  hider->setEnabled(true);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  hider->setEnabled(false);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
}

TEST_F(PropsTest, ObjectDisablerRestartsItsDelayAtEachEnabling) {
  auto* obj = world.Create("Flash");
  // The object is off while the component is added and its time set, so the delay first starts
  // with the 1 s given here when the object is switched on.
  obj->SetActive(false);
  obj->AddComponent<ObjectDisabler>()->Time = 1.0f;
  obj->SetActive(true);
  // 0.9 s lies before the end of the delay, and the 0.2 s that follow bring it to 1.1 s, just
  // after.
  world.StepSeconds(0.9f);
  EXPECT_TRUE(obj->activeSelf());
  world.StepSeconds(0.2f);
  EXPECT_FALSE(obj->activeSelf()) << "off once its second has passed";
  obj->SetActive(true);
  // The delay starts again in full at each enabling. If any elapsed time were carried over, the
  // object would already be off at this check.
  world.StepSeconds(0.9f);
  EXPECT_TRUE(obj->activeSelf()) << "a new second from the new enabling";
  world.StepSeconds(0.2f);
  EXPECT_FALSE(obj->activeSelf());
}

TEST_F(PropsTest, TriggerAnimationPlaysOnTheEnteringMotherOnly) {
  // The boy has the same controller as the mother, so he could play the animation. His tag is all
  // that keeps him out. The stranger has the right tag but no Animator.
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "Sink", "components": [{"type": "BoxCollider", "isTrigger": true},
      {"type": "PlayTriggerAnimation", "TriggerEnterAnim": "Washing", "TriggerExitAnim": "Idle"}]},
    {"name": "Mother", "tag": "Enemy", "components": [{"type": "BoxCollider"},
      {"type": "Animator", "controller": "anim/mother"}]},
    {"name": "Stranger", "tag": "Enemy", "components": [{"type": "BoxCollider"}]},
    {"name": "Boy", "tag": "Player", "components": [{"type": "BoxCollider"},
      {"type": "Animator", "controller": "anim/mother"}]}]})"))
      << world.error();
  world.Step();
  auto* volume = world.Find("Sink")->GetComponent<PlayTriggerAnimation>();
  auto* mother = world.Find("Mother")->GetComponent<engine::Animator>();
  auto* boy = world.Find("Boy")->GetComponent<engine::Animator>();
  // The boy's state is read beforehand and compared later, so the test does not rely on the name
  // of the controller's first state.
  const std::string boyState = boy->GetCurrentStateName();

  // The trigger handlers are called directly with a collider, so nobody has to be moved through
  // the volume.
  volume->OnTriggerEnter(*world.Find("Boy")->GetComponent<engine::Collider>());
  EXPECT_EQ(boy->GetCurrentStateName(), boyState) << "only the Enemy tag counts";
  EXPECT_EQ(volume->animator.get(), nullptr);

  volume->OnTriggerEnter(*world.Find("Mother")->GetComponent<engine::Collider>());
  EXPECT_EQ(mother->GetCurrentStateName(), "Washing");
  // Entering stores the Animator that was found, and leaving plays the exit animation.
  EXPECT_EQ(volume->animator.get(), mother);
  volume->OnTriggerExit(*world.Find("Mother")->GetComponent<engine::Collider>());
  EXPECT_EQ(mother->GetCurrentStateName(), "Idle");

  volume->OnTriggerEnter(*world.Find("Stranger")->GetComponent<engine::Collider>());
  // The stranger's entry replaces the mother's Animator with null. Keeping the old one would make
  // a later exit play on the mother, although someone else was in the volume.
  EXPECT_EQ(volume->animator.get(), nullptr) << "an Enemy without a controller plays nothing";
  EXPECT_EQ(mother->GetCurrentStateName(), "Idle");
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "has no Animator"));
}

// Two rooms side by side along x; the boy (a kinematic body tagged Player) walks between them.
TEST_F(PropsTest, WalkingAToBToASendsThreeLocationEvents) {
  std::vector<std::string> sent;
  // The SDK is installed before the scene loads, so the analytics manager finds it when it starts.
  engine::Services::SetAnalytics(std::make_unique<LocationSdk>(&sent));
  // Each room is 4 wide, so the kitchen covers x from -2 to 2 and the hall from 2 to 6. The boy
  // reaches 0.2 to each side, which keeps him wholly in the kitchen at 0.8 and -0.8.
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "Analytics", "components": [{"type": "AnalyticsManager"}]},
    {"name": "Kitchen", "position": [0, 0, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [4, 3, 4]}, {"type": "AreaDetection", "areaName": "PlayerIn_Kitchen"}]},
    {"name": "Hall", "position": [4, 0, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [4, 3, 4]}, {"type": "AreaDetection", "areaName": "PlayerIn_Hall"}]},
    {"name": "Boy", "tag": "Player", "position": [0, 0, 0], "components": [
      {"type": "BoxCollider", "size": [0.4, 1, 0.4]}, {"type": "Rigidbody", "isKinematic": true}]}]})"))
      << world.error();
  auto* boy = world.Find("Boy")->transform();
  // The boy is placed at the new x in one jump. Three frames then give the physics time to report
  // which volumes he left and entered.
  auto walkTo = [&](float x) {
    boy->setPosition({x, 0, 0});
    world.Step(3);
  };
  // The boy starts inside the kitchen, and these frames deliver his first entry. It is the first
  // of the three events expected at the end.
  world.Step(3);
  walkTo(0.8f);   // about inside A: nothing new
  walkTo(-0.8f);
  walkTo(4.0f);   // B
  walkTo(0.0f);   // A again
  walkTo(0.5f);
  // Five moves and the start give only three events, as one is sent when the room changes and not
  // for a move within it. Going back to the kitchen counts as a change, so its name appears twice.
  EXPECT_EQ(sent, (std::vector<std::string>{"PlayerIn_Kitchen", "PlayerIn_Hall", "PlayerIn_Kitchen"}));
  EXPECT_EQ(ApplicationManager::LastStayArea, "PlayerIn_Kitchen");
  // Drops the SDK while the list it points to still exists.
  engine::Services::Reset();
}

TEST_F(PropsTest, AreaRemembersTheRoomWithoutAnalytics) {
  auto* area = world.CreateWith<AreaDetection>("Garden");
  area->areaName = "PlayerIn_Garden";
  auto* boy = world.Create("Boy");
  boy->setTag("Player");
  // There is no analytics manager in this world. The room must be remembered regardless, since
  // that does not depend on an event being sent.
  area->OnTriggerEnter(*boy->AddComponent<engine::BoxCollider>());
  EXPECT_EQ(ApplicationManager::LastStayArea, "PlayerIn_Garden");
}

TEST_F(PropsTest, PictureScrollsTowardsNegativeXFromItsStartOffset) {
  auto* tv = world.Create("TV");
  auto* screen = tv->AddComponent<engine::MeshRenderer>();
  screen->material()->mainTextureOffset = {0.3f, 0.7f};
  auto* scroll = tv->AddComponent<MaterialOffsetControllerX>();
  scroll->targetRenderer = screen;
  scroll->offsetSpeedX = 0.5f;
  // This start offset replaces the material's own x of 0.3, while the y of 0.7 is taken over from
  // the material.
  scroll->initialOffsetX = 1.0f;
  world.Step(1, 0.1f);  // Start applies (1.0, 0.7); this frame's Update then scrolls 0.05
  EXPECT_NEAR(screen->material()->mainTextureOffset.x, 0.95f, 1e-5f);
  EXPECT_NEAR(screen->material()->mainTextureOffset.y, 0.7f, 1e-6f) << "y is kept";
  // Ten frames of 0.1 s at a speed of 0.5 take off another 0.5, from 0.95 to 0.45. The tolerance
  // is wider here because the rounding of ten steps adds up.
  world.Step(10, 0.1f);
  EXPECT_NEAR(screen->material()->mainTextureOffset.x, 0.45f, 1e-4f);
  // Sets the offset outright and at once: the value is checked without running a frame.
  scroll->SetXOffset(0.25f);
  EXPECT_NEAR(screen->material()->mainTextureOffset.x, 0.25f, 1e-6f);
  EXPECT_EQ(screen->drawnMaterial(), screen->material()) << "the renderer draws the scrolled material";
}

TEST_F(PropsTest, PictureWithoutRendererStaysIdle) {
  auto* scroll = world.CreateWith<MaterialOffsetControllerX>("TV");
  scroll->offsetSpeedX = 1.0f;
  // Three frames pass, yet the error is expected once, so the missing renderer is not reported on
  // each frame. The offset call afterwards must leave the stored offset at 0 and log nothing more.
  world.Step(3);
  scroll->SetXOffset(2.0f);
  EXPECT_EQ(scroll->currentOffset.x, 0.0f);
  EXPECT_EQ(Lines(world.log(), "Target Renderer is not assigned."), 1);
}

// Light on during [0, 1), off during [1, 2), on during [2, 3) at the default interval.
TEST_F(PropsTest, LampBlinksOneIntervalOnOneOff) {
  auto* lamp = world.Create("HallLamp");
  auto* light = lamp->AddComponent<engine::Light>();
  lamp->AddComponent<BlinkLight>();
  struct Phase {
    float at;
    bool on;
  };
  float now = 0;
  // The times are absolute, so each round advances only by the difference to the last one. Each
  // check lies 0.1 s, two frames, away from the nearest switch, which keeps frame rounding from
  // deciding the result.
  for (Phase p : {Phase{0.1f, true}, Phase{0.9f, true}, Phase{1.1f, false}, Phase{1.9f, false},
                  Phase{2.1f, true}, Phase{3.1f, false}, Phase{4.1f, true}}) {
    world.StepSeconds(p.at - now, 0.05f);
    now = p.at;
    EXPECT_EQ(light->isOn(), p.on) << "at " << p.at << " s";
  }
}

TEST_F(PropsTest, LampStopsOnAndTakesANewIntervalAtItsNextWait) {
  auto* lamp = world.Create("HallLamp");
  auto* light = lamp->AddComponent<engine::Light>();
  auto* blink = lamp->AddComponent<BlinkLight>();
  // At 1.1 s the lamp is in its first off phase, so the light coming on below can only be the work
  // of the stop.
  world.StepSeconds(1.1f, 0.05f);
  ASSERT_FALSE(light->isOn());
  blink->StopBlinking();
  EXPECT_TRUE(light->isOn());
  // Three seconds would hold several phases, so a wait that was still running would have switched
  // the light by then.
  world.StepSeconds(3.0f, 0.05f);
  EXPECT_TRUE(light->isOn()) << "stopped for good";

  blink->SetBlinkInterval(0.5f);
  blink->StartBlinking();  // stopped in an off phase: the flip makes it an on phase
  EXPECT_TRUE(light->isOn());
  // 0.6 s is past the new half second but short of the default interval of 1 s. The light being
  // off shows that the new value was used.
  world.StepSeconds(0.6f, 0.05f);
  EXPECT_FALSE(light->isOn()) << "off after the new half second";
  EXPECT_EQ(world.trace().OfKind("state").back()["field"], "light");
}

TEST_F(PropsTest, LampWithoutLightSaysSo) {
  // The lamp has no Light on it and none assigned. Over three frames this is reported once.
  world.CreateWith<BlinkLight>("Lamp");
  world.Step(3);
  EXPECT_EQ(Lines(world.log(), "No Light component found on the GameObject or assigned!"), 1);
}

TEST_F(PropsTest, ToggleObjectPlaysTheOtherStateEachTime) {
  // The drawer refers to its own Animator. Its key system is on but has no padlock prefab, which
  // earns a warning and does not stop the direct calls below from toggling it.
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "Drawer", "components": [{"type": "Animator", "controller": "anim/mother"},
      {"type": "ToggleObject", "objectAnimator": {"ref": "Drawer"}, "openAnimationName": "Washing",
       "closeAnimationName": "Idle", "keySystem": {"enabled": true}}]}]})"))
      << world.error();
  world.Step();
  EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "Drawer: you can set a padlock prefab if you want."));
  auto* drawer = world.Find("Drawer")->GetComponent<ToggleObject>();
  auto* animator = world.Find("Drawer")->GetComponent<engine::Animator>();
  // The drawer starts closed, so the first call plays the opening state, here "Washing", and the
  // second plays "Idle". The flag and the animation must change together.
  drawer->ToggleFucntionality();
  EXPECT_EQ(animator->GetCurrentStateName(), "Washing");
  EXPECT_TRUE(drawer->isOpen);
  drawer->ToggleFucntionality();
  EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
  EXPECT_FALSE(drawer->isOpen);
}

// The clearer of a gameplay scene: it acts as the scene is created, before the guidance's
// first frame, while every objective is still listed, wherever the file puts it.
const char* kClearer = R"({"name": "Clearer", "components": [{"type": "StringArrayClearer",
  "_TargetIndicatorManager": {"ref": "Guidance"}, "_DoorInventory": {"ref": "Doors"}}]})";
// Without its door registry set it finds the scene's.
const char* kClearerOnItsOwn = R"({"name": "Clearer", "components": [{"type": "StringArrayClearer",
  "_TargetIndicatorManager": {"ref": "Guidance"}}]})";
// The names here match the saved entries: the targets Key and Gate go with Target_Key and
// Target_Gate, and door number 1 with Door_1. The fragment has no outer commas, so it can stand
// before or after the clearer.
const char* kGuidance = R"({"name": "Key", "components": [{"type": "Target"}]},
  {"name": "Gate", "components": [{"type": "Target"}]},
  {"name": "RoomDoor", "components": [{"type": "DoorScript", "doorID": 1, "keySystem": {"enabled": true}}]},
  {"name": "Doors", "components": [{"type": "DoorInventory", "doors": [{"ref": "RoomDoor"}]}]},
  {"name": "Guidance", "components": [{"type": "TargetIndicatorManager",
    "targets": [{"ref": "Key"}, {"ref": "Gate"}]}]})";

// Joins the two fragments in either order with a comma between them, so both scenes hold the same
// objects and differ only in which comes first.
std::string ClearedScene(bool clearerFirst, const char* clearer) {
  return std::string(R"({"objects": [)") + (clearerFirst ? clearer : kGuidance) + ", " +
         (clearerFirst ? kGuidance : clearer) + "]}";
}

// Writes seven entries of progress and one preference, music_enabled. The preference is there to
// show that the clear is selective and does not wipe the whole store.
void SaveProgress() {
  Prefs::SetInt("Door_1", 1);
  Prefs::SetInt("Target_Key", 1);
  Prefs::SetInt("Target_Gate", 1);
  Prefs::SetString("SavedLevelString", "107");
  Prefs::SetFloat("SavedTimer", 12.5f);
  Prefs::SetString("InventoryData", "{\"keys\":[1]}");
  Prefs::SetString("DogStateData", "{\"isEating\":true}");
  Prefs::SetInt("music_enabled", 0);
}

TEST_F(PropsTest, EnteringAfterACutsceneClearsProgressOnceOnly) {
  struct Case {
    const char* what;
    bool afterCutscene;
    bool clearerFirst;
    const char* clearer;
    bool cleared;
  };
  for (Case c : {Case{"after the opening cutscene", true, true, kClearer, true},
                 Case{"after the cutscene, the clearer last in the file", true, false, kClearer, true},
                 Case{"after the cutscene, the clearer finding the doors", true, true, kClearerOnItsOwn, true},
                 Case{"after the cutscene, finding the doors from the end of the file", true, false, kClearerOnItsOwn, true},
                 Case{"a plain re-entry", false, true, kClearer, false}}) {
    // Each case runs in a world of its own, and the static state is reset before the case sets its
    // flag. In the other order the reset would withdraw the request.
    gametest::GameWorld run;
    ApplicationManager::ResetForTests();
    SaveProgress();
    // The saved entries and the request are both in place before the load, since the clearer acts
    // while the scene is being created.
    ApplicationManager::isDeleteData = c.afterCutscene;
    ASSERT_TRUE(run.LoadSceneJson(ClearedScene(c.clearerFirst, c.clearer))) << run.error();
    run.Step();
    auto* guidance = run.Find("Guidance")->GetComponent<TargetIndicatorManager>();
    // When the clear comes in time, the guidance finds no finished targets and keeps both.
    // Otherwise the two saved marks take both off the list, leaving 0.
    EXPECT_EQ(guidance->targets.size(), c.cleared ? 2u : 0u) << c.what;
    // After a clear the level is back at its starting value of 101; without one the saved 107 is
    // restored.
    EXPECT_EQ(guidance->LevelString, c.cleared ? "101" : "107") << c.what;
    for (const char* key :
         {"Door_1", "Target_Key", "Target_Gate", "SavedLevelString", "SavedTimer", "InventoryData", "DogStateData"})
      EXPECT_EQ(Prefs::HasKey(key), !c.cleared) << c.what << ": " << key;
    EXPECT_TRUE(Prefs::HasKey("music_enabled")) << c.what << ": preferences are not progress";
    // The flag is down in every case, whether it was used up by the clear or never raised.
    EXPECT_FALSE(ApplicationManager::isDeleteData) << c.what;
    // The helper counts only error lines, so this message is logged at that level, once for a
    // clear and not at all for a plain entry.
    EXPECT_EQ(Lines(run.log(), "All Data Cleaned"), c.cleared ? 1 : 0) << c.what;

    // Loading the scene once more in the same run clears nothing: the request was used up.
    SaveProgress();
    // The progress was written again just before this load. It survives because the first load
    // lowered the flag; if the flag stayed up, each later entry would wipe the game.
    ASSERT_TRUE(run.LoadSceneJson(ClearedScene(c.clearerFirst, c.clearer))) << run.error();
    run.Step();
    EXPECT_TRUE(Prefs::HasKey("Target_Key")) << c.what << ", then again";
  }
}

}  // namespace
