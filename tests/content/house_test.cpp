// The house as content: the boy's capsule walks through every doorway of the house (its door
// opened, so the swung leaf must leave room), and the mother's places lie on one connected
// navigation mesh that the door leaves do not cut.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "engine/navigation.h"
#include "engine/physics.h"
#include "game/game_world.h"
#include "audio/Music.h"
#include "enemy/FemaleAI.h"
#include "flow/UI_Manager.h"
#include "tasks/PlayerManager.h"
#include "world/doors/DoorScript.h"
#include "world/house/CarryButtons.h"

namespace {

using engine::Vector3;

struct Walk {
  const char* doorway;
  Vector3 from, to;
  const char* door;  // the door in the way, opened first (unlocked as by its key); null for none
};
void PrintTo(const Walk& walk, std::ostream* os) { *os << walk.doorway; }

// Walks as the player does: a step sideways and a little down each frame, so the capsule
// stays on the floor and steps up where it may.
class HouseTest : public ::testing::TestWithParam<Walk> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.LoadScene("GamePlay")) << w.error();
    w.Step(2);
  }
  gametest::GameWorld w;
};

TEST_P(HouseTest, TheBoyWalksThroughTheDoorway) {
  const Walk& walk = GetParam();
  engine::SceneObject* boy = w.Find("Player");
  ASSERT_NE(boy, nullptr);
  auto* cc = boy->GetComponent<engine::CharacterController>();
  if (walk.door) {
    engine::SceneObject* d = w.Find(walk.door);
    ASSERT_NE(d, nullptr) << walk.door;
    auto* door = d->GetComponent<DoorScript>();
    ASSERT_NE(door, nullptr) << walk.door;
    door->Unlock();
    door->PlayAnimatedObject();
    w.Step(90);  // the half-second padlock delay and the swing
  }
  boy->transform()->setPosition(walk.from);
  Vector3 flat = walk.to - walk.from;
  flat.y = 0;
  const float length = flat.magnitude();
  const Vector3 step = flat.normalized() * 0.05f;
  for (int i = 0; i * 0.05f < length + 0.5f; ++i) {
    cc->Move(step + Vector3{0, -0.05f, 0});
    Vector3 at = boy->transform()->position() - walk.from;
    at.y = 0;
    if (at.magnitude() >= length) break;
  }
  Vector3 end = boy->transform()->position();
  EXPECT_NEAR(end.x, walk.to.x, 0.1) << walk.doorway;
  EXPECT_NEAR(end.z, walk.to.z, 0.1) << walk.doorway;
  EXPECT_LT(end.y, 0.2) << walk.doorway << ": stayed on the floor";
}

INSTANTIATE_TEST_SUITE_P(
    Doorways, HouseTest,
    ::testing::Values(Walk{"door 1, his room to the hall", {6.5f, 0.1f, 4.0f}, {1.0f, 0, 4.0f}, "House/BoyRoom/Door1"},
                      Walk{"the kitchen doorway", {0, 0.1f, 3.5f}, {-5.0f, 0, 3.5f}, nullptr},
                      Walk{"the back door", {-6.0f, 0.1f, 3.5f}, {-12.0f, 0, 3.5f}, "House/Kitchen/BackDoor"},
                      Walk{"door 2, the store room", {0, 0.1f, -3.5f}, {-5.0f, 0, -3.5f}, "House/StoreRoom/Door2"},
                      Walk{"the living-room doorway", {0, 0.1f, -3.0f}, {5.0f, 0, -3.0f}, nullptr},
                      Walk{"the front door to the porch", {0, 0.1f, -5.0f}, {0, 0, -9.5f}, "House/Hall/FrontDoor"}),
    [](const ::testing::TestParamInfo<Walk>& info) {
      std::string name;
      for (const char* c = info.param.doorway; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

TEST(HouseNavigationTest, HerPlacesAreOnOneMeshAndConnected) {
  gametest::GameWorld w;
  ASSERT_TRUE(w.LoadScene("GamePlay")) << w.error();
  w.Step(1);
  ASSERT_TRUE(engine::NavMesh::HasMesh());
  const char* places[] = {"House/Kitchen/MomPlace", "House/BoyRoom/RoomPoint", "House/Porch/OutsidePoint",
                          "House/Garden/MeatPoint", "House/Garden/DigSite"};
  Vector3 sink = w.Find(places[0])->transform()->position();
  for (const char* place : places) {
    engine::SceneObject* o = w.Find(place);
    ASSERT_NE(o, nullptr) << place;
    engine::NavMeshHit hit;
    ASSERT_TRUE(engine::NavMesh::SamplePosition(o->transform()->position(), hit, 0.3f, engine::NavMesh::AllAreas)) << place;
    engine::NavMeshPath path;
    engine::NavMesh::CalculatePath(sink, o->transform()->position(), engine::NavMesh::AllAreas, path);
    EXPECT_EQ(path.status, engine::NavMeshPathStatus::PathComplete) << "from her sink to " << place;
  }
}

// The zones of the house as he goes through it: the gameplay track indoors, the kitchen's own
// sound in the kitchen, birds outside, and his room known to her only while he is in it.
TEST(HouseZonesTest, MusicAndHisRoomFollowWhereHeIs) {
  gametest::GameWorld w;
  ASSERT_TRUE(w.LoadScene("GamePlay")) << w.error();
  w.Step(2);
  engine::SceneObject* boy = w.Find("Player");
  auto* mother = w.Find("Mother")->GetComponent<FemaleAI>();
  struct Place {
    const char* where;
    Vector3 at;
    Music::Type track;
    bool inHisRoom;
  } places[] = {{"his room", {6.5f, 0.1f, 4.0f}, Music::Type::GameplaySound, true},
                {"the hall", {0, 0.1f, 0}, Music::Type::GameplaySound, false},
                {"the kitchen", {-6.0f, 0.1f, 2.0f}, Music::Type::KitchenSound, false},
                {"the hall again", {0, 0.1f, 3.0f}, Music::Type::GameplaySound, false},
                {"the garden", {14.0f, 0.1f, 0}, Music::Type::BirdsSound, false},
                {"the living room", {6.0f, 0.1f, -4.0f}, Music::Type::GameplaySound, false},
                {"the porch", {0, 0.1f, -8.3f}, Music::Type::BirdsSound, false},
                {"his room again", {7.0f, 0.1f, 5.0f}, Music::Type::GameplaySound, true}};
  for (const Place& p : places) {
    boy->transform()->setPosition(p.at);
    w.Step(60);  // the switch fades for half a second
    ASSERT_NE(Music::instance.get(), nullptr);
    EXPECT_EQ(Music::instance->currentTrack(), p.track) << p.where;
    EXPECT_EQ(mother->isPlayerInRoom, p.inHisRoom) << p.where;
  }
}

// The package crate in the store room: Carry shows beside it, takes it into his hands, and
// Drop, shown while he carries it, lets it fall in the hall.
TEST(HousePackageTest, HeCarriesTheCrateOutAndDropsIt) {
  gametest::GameWorld w;
  ASSERT_TRUE(w.LoadScene("GamePlay")) << w.error();
  w.Step(2);
  engine::SceneObject* boy = w.Find("Player");
  engine::SceneObject* crate = w.Find("House/StoreRoom/Package");
  engine::SceneObject* carry = w.Find("UI/CarryButton");
  engine::SceneObject* drop = w.Find("UI/DropButton");
  auto* buttons = w.Find("Carrying")->GetComponent<CarryButtons>();
  ASSERT_TRUE(boy && crate && carry && drop && buttons);
  EXPECT_FALSE(carry->activeSelf());
  boy->transform()->setPosition({-7.0f, 0.1f, -1.5f});  // beside the crate
  w.Step(10);
  EXPECT_TRUE(carry->activeSelf()) << "Carry shows beside the crate";
  EXPECT_FALSE(drop->activeSelf());
  buttons->Carry();
  w.Step(40);  // the half-second move into his hands
  EXPECT_TRUE(buttons->playerManager->HoldingSomthing);
  EXPECT_TRUE(drop->activeSelf()) << "Drop shows while he carries it";
  EXPECT_LT(engine::Vector3::Distance(crate->transform()->position(), w.Find("Player/Camera/CarryPoint")->transform()->position()), 0.05f);
  boy->transform()->setPosition({0.0f, 0.1f, -2.0f});  // in the hall
  w.Step(10);
  buttons->Drop();
  w.Step(120);
  EXPECT_FALSE(buttons->playerManager->HoldingSomthing);
  EXPECT_FALSE(drop->activeSelf());
  const Vector3 at = crate->transform()->position();
  EXPECT_NEAR(at.x, 0.0f, 1.0f) << "dropped in the hall";
  EXPECT_LT(at.y, 0.5f) << "fell to the floor";
  EXPECT_GT(at.y, -0.1f) << "and stays on it";
}

// Thrown across the hall: he throws it west from the east side of the hall; it lands with a
// thud on the hall's floor 4 m on. Carry shows again once he walks up to it; thrown again from
// there it comes down short of the store room's wall, still in the hall.
TEST(HousePackageTest, HeThrowsTheCrateAcrossTheHall) {
  gametest::GameWorld w;
  ASSERT_TRUE(w.LoadScene("GamePlay")) << w.error();
  w.Step(2);
  engine::SceneObject* boy = w.Find("Player");
  engine::SceneObject* crate = w.Find("House/StoreRoom/Package");
  auto* buttons = w.Find("Carrying")->GetComponent<CarryButtons>();
  ASSERT_TRUE(boy && crate && buttons);
  auto thuds = [&] {
    int n = 0;
    for (const auto& e : w.trace().OfKind("sound")) n += e["clip"] == "clips/CrateLand";
    return n;
  };
  auto carryFrom = [&](Vector3 at) {
    boy->transform()->setPosition(at);
    w.Step(10);
    ASSERT_TRUE(w.Find("UI/CarryButton")->activeSelf()) << "Carry shows beside the crate";
    buttons->Carry();
    w.Step(40);
    ASSERT_TRUE(buttons->playerManager->HoldingSomthing);
  };
  carryFrom({-7.0f, 0.1f, -1.5f});
  boy->transform()->setPosition({2.5f, 0.1f, -1.5f});  // the east side of the hall, facing west as he started
  w.Step(10);
  EXPECT_TRUE(w.Find("UI/ThrowButton")->activeSelf()) << "Throw shows while he carries it";
  // Looking at something in his hands, his controls are away, and the crate's buttons with them.
  auto* screens = w.Find("UI")->GetComponent<UI_Manager>();
  screens->EnablePickupCanvas();
  w.Step(1);
  EXPECT_FALSE(w.Find("UI/ThrowButton")->activeSelf() || w.Find("UI/DropButton")->activeSelf());
  screens->DisablePickupCanvas();
  w.Step(1);
  ASSERT_TRUE(w.Find("UI/ThrowButton")->activeSelf());
  buttons->Throw();
  w.Step(1);
  EXPECT_FALSE(w.Find("UI/ThrowButton")->activeSelf() || w.Find("UI/DropButton")->activeSelf()) << "nothing in his hands";
  w.Step(120);
  Vector3 at = crate->transform()->position();
  EXPECT_NEAR(at.x, -1.5f, 0.3f) << "4 m on";
  EXPECT_NEAR(at.z, -1.5f, 0.3f) << "straight ahead";
  EXPECT_NEAR(at.y, 0.25f, 0.05f) << "on the floor";
  EXPECT_EQ(thuds(), 1);
  EXPECT_FALSE(w.Find("UI/CarryButton")->activeSelf()) << "too far off to pick up";

  carryFrom({-0.5f, 0.1f, -1.5f});
  buttons->Throw();
  w.Step(120);
  at = crate->transform()->position();
  EXPECT_GT(at.x, -3.0f + 0.2f) << "short of the wall, in the hall";
  EXPECT_LT(at.x, -2.3f) << "as far as the wall lets it";
  EXPECT_NEAR(at.y, 0.25f, 0.05f) << "on the floor";
  EXPECT_EQ(thuds(), 2);
}

}  // namespace
