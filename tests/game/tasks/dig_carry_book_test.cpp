// The dig site, the carried package and the throw, the book in front of the camera, the study book.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/scene.h"
#include "game_world.h"
#include "tasks/BookFollower.h"
#include "tasks/GroundDigging.h"
#include "tasks/Package.h"
#include "tasks/PlayerManager.h"
#include "tasks/StartBookTrigger.h"

namespace {

using engine::Vector3;

// Compares component by component, so a failure names the axis that is off. The default tolerance
// of a millimetre absorbs the rounding of rotations and tweens.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(GroundDiggingTest, TheSiteIsDugOnceTheSecondDigChangesNothing) {
  gametest::GameWorld world;
  // Ground starts hidden and the other three shown, the reverse of an undug site, so the checks
  // after the first frame prove that the component sets the state itself.
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "Ground", "active": false}, {"name": "Hole"}, {"name": "Box"}, {"name": "Dust"},
    {"name": "Site", "components": [{"type": "GroundDigging", "main": {"ref": "Ground"}, "Child": {"ref": "Hole"},
                                     "Box": {"ref": "Box"}, "Particle": {"ref": "Dust"}}]},
    {"name": "Bare", "components": [{"type": "GroundDigging"}]}]})"))
      << world.error();
  world.Step(1);
  auto shown = [&](const char* n) { return world.Find(n)->activeSelf(); };
  EXPECT_TRUE(shown("Ground"));
  EXPECT_FALSE(shown("Hole") || shown("Box") || shown("Dust"));
  auto* site = world.Find("Site")->GetComponent<GroundDigging>();
  site->StartGroundDigging();
  EXPECT_TRUE(site->isDigging);
  EXPECT_FALSE(shown("Ground"));
  EXPECT_TRUE(shown("Hole") && shown("Box") && shown("Dust"));
  // The dust has settled; a second dig must not raise it again.
  world.Find("Dust")->SetActive(false);
  // Emptied after the dust was hidden by hand, so that whatever the trace holds afterwards comes
  // from the second dig.
  world.trace().Clear();
  site->StartGroundDigging();
  EXPECT_FALSE(shown("Dust"));
  EXPECT_TRUE(world.trace().OfKind("ui").empty());
  // A site with nothing configured digs without harm.
  world.Find("Bare")->GetComponent<GroundDigging>()->StartGroundDigging();
  EXPECT_TRUE(world.Find("Bare")->GetComponent<GroundDigging>()->isDigging);
}

class CarryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hands hang at world (0, 1.3, 0.6): 1.6 up for the view, less 0.3, and 0.6 ahead. Crate
    // is turned by 40 degrees so that it starts out of line with them. Rock has a Rigidbody but no
    // Package and Sign a Package but no Rigidbody, one object for each half of the pick-up
    // condition.
    ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
      {"name": "Player", "position": [0, 0, 0], "components": [{"type": "PlayerManager", "PickupPoint": {"ref": "Player/View/Hands"}}],
       "children": [{"name": "View", "position": [0, 1.6, 0], "children": [{"name": "Hands", "position": [0, -0.3, 0.6]}]}]},
      {"name": "Crate", "position": [2, 0.25, 3], "rotation": [0, 40, 0], "components": [
        {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Rigidbody"}, {"type": "Package"}]},
      {"name": "Crate2", "position": [-2, 0.25, 3], "components": [
        {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Rigidbody"}, {"type": "Package"}]},
      {"name": "Rock", "position": [4, 0.25, 0], "components": [{"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"type": "Rigidbody"}]},
      {"name": "Sign", "position": [5, 0.25, 0], "components": [{"type": "Package"}]}]})"))
        << world.error();
    carrier = world.Find("Player")->GetComponent<PlayerManager>();
    crate = world.Find("Crate");
    world.Step(1);
  }
  engine::Rigidbody* Body(engine::SceneObject* o) { return o->GetComponent<engine::Rigidbody>(); }
  engine::Collider* Shape(engine::SceneObject* o) { return o->GetComponent<engine::Collider>(); }

  gametest::GameWorld world;
  PlayerManager* carrier = nullptr;
  engine::SceneObject* crate = nullptr;
};

TEST_F(CarryTest, APickedUpPackageComesIntoTheHandsInHalfASecondAndIsDroppedWhereItIs) {
  // The flags, the body, the collider and the parent change at once within the call; the position
  // alone takes time, as a tween towards the hands. That is why the checks before the first step
  // leave the position out.
  carrier->PickUpPackage(crate);
  EXPECT_TRUE(carrier->HoldingSomthing);
  EXPECT_EQ(carrier->package.get(), crate->GetComponent<Package>());
  EXPECT_TRUE(Body(crate)->isKinematic);
  EXPECT_FALSE(Shape(crate)->enabled());
  EXPECT_EQ(crate->transform()->parent(), world.Find("Player/View/Hands")->transform());
  world.StepSeconds(0.5f, 0.05f);
  ExpectNear(crate->transform()->localPosition(), Vector3::zero());
  ExpectNear(crate->transform()->position(), {0, 1.3f, 0.6f});
  // Carried along as he walks.
  world.Find("Player")->transform()->setPosition({1, 0, 1});
  ExpectNear(crate->transform()->position(), {1, 1.3f, 1.6f});
  carrier->DropPackage();
  EXPECT_FALSE(carrier->HoldingSomthing);
  EXPECT_FALSE(carrier->package);
  EXPECT_EQ(crate->transform()->parent(), nullptr);
  // Detaching keeps the world position, so the crate is let go at hand height and falls from there
  // under physics.
  ExpectNear(crate->transform()->position(), {1, 1.3f, 1.6f});
  EXPECT_FALSE(Body(crate)->isKinematic);
  EXPECT_TRUE(Shape(crate)->enabled());
}

TEST_F(CarryTest, DroppingWhileItIsStillComingIntoTheHandsLeavesItWhereItWas) {
  carrier->PickUpPackage(crate);
  // 0.2 s is well inside the half-second tween, so the crate is let go on its way.
  world.StepSeconds(0.2f, 0.05f);
  const Vector3 at = crate->transform()->position();
  carrier->DropPackage();
  world.StepSeconds(0.1f, 0.05f);
  // The crate may fall a few centimetres in 0.1 s, which the limit allows for. A tween still
  // running would show: the whole way is about 3.3 units in 0.5 s, on average 0.66 in each 0.1 s.
  EXPECT_LT(Vector3::Distance(crate->transform()->position(), at), 0.2f) << "no longer pulled by the carry tween";
}

TEST_F(CarryTest, DropWithNothingCarriedPickUpWhileCarryingAndNonPackagesAreRefused) {
  carrier->DropPackage();  // nothing carried: nothing happens
  EXPECT_FALSE(carrier->HoldingSomthing);
  carrier->PickUpPackage(crate);
  engine::SceneObject* other = world.Find("Crate2");
  carrier->PickUpPackage(other);  // hands full: ignored
  EXPECT_EQ(carrier->package.get(), crate->GetComponent<Package>());
  // A refused pick-up must leave the second crate untouched, so its body and parent are checked as
  // well as the carrier's own reference.
  EXPECT_FALSE(Body(other)->isKinematic);
  EXPECT_EQ(other->transform()->parent(), nullptr);
  carrier->DropPackage();
  for (const char* name : {"Rock", "Sign"}) {
    // Cleared for each object; otherwise the warning about Rock would satisfy the check for Sign.
    world.log().Clear();
    carrier->PickUpPackage(world.Find(name));
    EXPECT_FALSE(carrier->HoldingSomthing) << name;
    EXPECT_EQ(world.Find(name)->transform()->parent(), nullptr) << name;
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Warning, "a package needs a Rigidbody and a Package component")) << name;
  }
}

TEST_F(CarryTest, TheThrowPeaksOneUnitAboveTheMidpointHalfwayAndLandsOnTheTarget) {
  engine::SceneObject* rock = world.Find("Rock");
  // With a simulated body, gravity would pull against the animated path, so the rock is made
  // kinematic first. AnimateProjectile is called directly here, without the pick-up that does this
  // for a package.
  Body(rock)->isKinematic = true;
  carrier->AnimateProjectile(rock, {4, 0.25f, 6}, 1.0f);
  world.StepSeconds(0.25f, 0.05f);
  const float quarter = rock->transform()->position().y;
  world.StepSeconds(0.25f, 0.05f);
  // Start and target are 6 units apart in z at the same height, so halfway through the second the
  // rock is at z 3 and 1 above their middle height: 0.25 + 1 = 1.25.
  ExpectNear(rock->transform()->position(), {4, 1.25f, 3});
  // An even rise would be at exactly 0.75 after half of the climb. Out-quad has covered 1 - 0.5 *
  // 0.5 = 0.75 of the height by then, which puts the rock near y 1.0.
  EXPECT_GT(quarter, 0.25f + 0.5f) << "out-quad rises fast at first";
  world.StepSeconds(0.5f, 0.05f);
  ExpectNear(rock->transform()->position(), {4, 0.25f, 6});
}

// Thrown from the hands: in the air it passes through nothing and is nobody's; where it comes
// down it is a crate under physics again, and the landing is told once.
TEST_F(CarryTest, AThrownPackageFliesFreeOfPhysicsAndIsAnOrdinaryCrateWhereItLands) {
  carrier->PickUpPackage(crate);
  // The throw starts from wherever the crate is, so the carry tween has to finish first for the
  // numbers below to hold.
  world.StepSeconds(0.5f, 0.05f);
  int landings = 0;
  carrier->ThrowPackage({0, 0.25f, 4}, 0.8f, [&] { ++landings; });
  EXPECT_FALSE(carrier->HoldingSomthing);
  EXPECT_FALSE(carrier->package);
  EXPECT_TRUE(carrier->PackageInFlight());
  EXPECT_EQ(crate->transform()->parent(), nullptr);
  world.StepSeconds(0.4f, 0.05f);
  // Half of the 0.8 s flight. From (0, 1.3, 0.6) to (0, 0.25, 4) the middle is y 0.775 and z 2.3,
  // and the peak lies 1 above it, at y 1.775.
  ExpectNear(crate->transform()->position(), {0, (1.3f + 0.25f) / 2 + 1, (0.6f + 4) / 2}, 0.01f);
  EXPECT_TRUE(Body(crate)->isKinematic) << "in the air";
  EXPECT_FALSE(Shape(crate)->enabled()) << "in the air";
  EXPECT_EQ(landings, 0);
  // Brings the total to 0.85 s, one step beyond the flight time, so that the landing has been
  // handled whatever the rounding of the steps.
  world.StepSeconds(0.45f, 0.05f);
  EXPECT_FALSE(carrier->PackageInFlight());
  EXPECT_EQ(landings, 1);
  EXPECT_FALSE(Body(crate)->isKinematic);
  EXPECT_TRUE(Shape(crate)->enabled());
  auto states = world.trace().OfKind("state");
  std::vector<std::string> told;
  // Other objects may report state too, so the crate's entries alone are kept, as "field=value" in
  // the order they were written.
  for (const auto& e : states)
    if (e["object"] == "Crate") told.push_back(e["field"].get<std::string>() + "=" + e["value"].dump());
  // Exactly three entries: picked up, thrown, landed. The size is asserted first because the lines
  // below index into the list.
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0], "carried=true");
  // rfind with position 0 matches at the very start or not at all, which makes it a prefix test.
  // The landing is compared just as far as its opening bracket, because its coordinates aren't
  // fixed here.
  EXPECT_EQ(told[1].rfind("thrown=[0.0,0.25,4.0]", 0), 0u) << told[1];
  EXPECT_EQ(told[2].rfind("landed=[", 0), 0u) << told[2];
  // Nothing in the hands: a second throw does nothing.
  carrier->ThrowPackage({3, 0.25f, 3}, 0.8f, [&] { ++landings; });
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_EQ(landings, 1);
}

TEST_F(CarryTest, CaughtOutOfTheAirTheThrowEndsInHisHands) {
  carrier->PickUpPackage(crate);
  world.StepSeconds(0.5f, 0.05f);
  int landings = 0;
  carrier->ThrowPackage({0, 0.25f, 4}, 0.8f, [&] { ++landings; });
  world.StepSeconds(0.2f, 0.05f);
  // The crate is caught 0.2 s into a 0.8 s flight. Picking it up has to end the throw, or two
  // animations would move the same object and the landing would give it back to physics while it
  // is held.
  carrier->PickUpPackage(crate);
  EXPECT_FALSE(carrier->PackageInFlight());
  // A second covers both the 0.6 s left of the flight and the 0.5 s carry tween, so a landing that
  // had not been called off would have been counted by now.
  world.StepSeconds(1.0f, 0.05f);
  EXPECT_EQ(landings, 0);
  EXPECT_TRUE(carrier->HoldingSomthing);
  ExpectNear(crate->transform()->position(), {0, 1.3f, 0.6f});
  EXPECT_TRUE(Body(crate)->isKinematic);
}

TEST(BookFollowerTest, TheBookStaysCentredInFrontOfTheCameraFacingItsWay) {
  gametest::GameWorld world;
  // The camera is both pitched and turned, so a book that followed the yaw alone would miss the
  // expected position. Lost has no camera set and must stay where it was placed.
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "Cam", "position": [1, 1.6, 2], "rotation": [-20, 90, 0]},
    {"name": "Book", "components": [{"type": "BookFollower", "cameraTransform": {"ref": "Cam"}, "distanceFromCamera": 2, "offset": [0, -0.2, 0]}]},
    {"name": "Lost", "position": [7, 7, 7], "components": [{"type": "BookFollower"}]}]})"))
      << world.error();
  world.Step(1);
  engine::Transform* cam = world.Find("Cam")->transform();
  engine::Transform* book = world.Find("Book")->transform();
  // The distance runs along the camera's forward axis, but the offset is added in world axes: the
  // book sits 0.2 lower in y however the camera is tilted.
  ExpectNear(book->position(), cam->position() + cam->forward() * 2 + Vector3{0, -0.2f, 0});
  ExpectNear(book->forward(), cam->forward());
  ExpectNear(book->up(), cam->up());
  // A second pose with the opposite pitch shows that the book is placed again as the camera moves
  // and not just at the start.
  cam->setEulerAngles({10, -45, 0});
  world.Step(1);
  ExpectNear(book->position(), cam->position() + cam->forward() * 2 + Vector3{0, -0.2f, 0});
  ExpectNear(book->forward(), cam->forward());
  ExpectNear(world.Find("Lost")->transform()->position(), {7, 7, 7});
}

class StudyBookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Boy stands at the origin, inside the 2 unit volume around the desk, so the first step
    // already counts as his arrival and opens the book.
    ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
      {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
        {"type": "SoundManager", "audioSource": {"ref": "Sound"}, "loopAudioSource": {"ref": "Sound"}}]},
      {"name": "Manager", "components": [{"type": "GameManager", "SoundData": "data/SoundsData"}]},
      {"name": "Open"}, {"name": "Closing"},
      {"name": "Desk", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
        {"type": "StartBookTrigger", "OpeningBook": {"ref": "Open"}, "ClosingBook": {"ref": "Closing"}}]},
      {"name": "Boy", "tag": "Player", "position": [0, 0, 0], "components": [
        {"type": "CharacterController", "center": [0, 1, 0]}]}]})"))
        << world.error();
    world.Step(1, 0.02f);
  }
  void Boy(Vector3 p) { world.Find("Boy")->transform()->setPosition(p); }
  bool Shown(const char* n) { return world.Find(n)->activeSelf(); }
  std::vector<std::string> Sounds() {
    std::vector<std::string> out;
    for (const auto& e : world.trace().OfKind("sound")) out.push_back(e["clip"]);
    return out;
  }
  gametest::GameWorld world;
};

TEST_F(StudyBookTest, TheBookOpensAtTheStartClosesWhenHeLeavesAndItsCloseStepStillRunsAfterAQuickReturn) {
  EXPECT_EQ(Sounds(), std::vector<std::string>{"clips/BookOpen"});
  EXPECT_TRUE(Shown("Open"));
  EXPECT_FALSE(Shown("Closing"));
  // Drops the opening sound of the start, so the sounds checked later belong to leaving and coming
  // back.
  world.trace().Clear();
  Boy({10, 0, 0});
  world.Step(1, 0.02f);
  EXPECT_FALSE(Shown("Open"));
  EXPECT_TRUE(Shown("Closing"));
  // Five steps and the one after his return make 0.12 s, less than the 0.3 s after which the close
  // step runs. Returning shows the open book again but doesn't cancel that step.
  world.Step(5, 0.02f);  // back within 0.3 s
  Boy({0, 0, 0});
  world.Step(1, 0.02f);
  EXPECT_TRUE(Shown("Open"));
  EXPECT_FALSE(Shown("Closing"));
  EXPECT_EQ(Sounds(), std::vector<std::string>{"clips/BookOpen"});
  // Now 0.42 s have passed since he left, so the pending step must have run.
  world.StepSeconds(0.3f, 0.02f);
  // The pending close: its sound, and the closing book hidden; the open book stays.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"clips/BookOpen", "clips/BookClosed"}));
  EXPECT_TRUE(Shown("Open"));
  EXPECT_FALSE(Shown("Closing"));
}

TEST_F(StudyBookTest, OnlyThePlayerOpensTheBook) {
  Boy({10, 0, 0});
  // Lets the delayed close play its sound before the trace is cleared; otherwise that sound would
  // turn up in the list expected to be empty.
  world.StepSeconds(0.5f, 0.02f);
  world.trace().Clear();
  // The same body walks into the same volume, so the tag is the one thing that differs from an
  // arrival that opens the book.
  world.Find("Boy")->setTag("Untagged");
  Boy({0, 0, 0});
  world.Step(3, 0.02f);
  EXPECT_FALSE(Shown("Open"));
  EXPECT_TRUE(Sounds().empty());
}

}  // namespace
