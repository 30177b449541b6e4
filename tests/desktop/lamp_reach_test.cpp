// A lamp lights a room's surfaces but not the next room's through the wall between; a shape it
// is wrongly denied goes dark in the player's view.
#include <gtest/gtest.h>

#include "desktop/lamp_reach.h"
#include "engine/physics.h"
#include "engine/testing.h"

using namespace engine;
using desktop::Mat4;

namespace {

// Two rooms side by side along x, split by a wall at x = 0 from z -5 to 5, 2.8 m high, with a
// doorway at z 3..4. The lamp hangs in the west room.
class LampReachTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Wall({0, 1.4f, -1}, {0.2f, 2.8f, 8});     // z -5..3
    Wall({0, 1.4f, 4.5f}, {0.2f, 2.8f, 1});   // z 4..5
    Wall({0, 2.45f, 3.5f}, {0.2f, 0.7f, 1});  // over the doorway
  }
  void Wall(Vector3 at, Vector3 size) {
    auto* w = world.CreateWith<BoxCollider>("Wall");
    w->transform()->setPosition(at);
    w->size = size;
  }
  bool Lit(Vector3 at, Vector3 size, Vector3 camera, const SceneObject* self = nullptr) {
    return desktop::LampReachesASeenFace(lamp, camera, Mat4::TRS(at, Quaternion::identity(), size),
                                         {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, self);
  }

  engine::testing::World world;
  Vector3 lamp{-1, 2.5f, 3.5f};  // a metre from the doorway
};

TEST_F(LampReachTest, TheLampLightsItsOwnRoomAndWhatItSeesThroughTheDoorway) {
  const Vector3 west{-4, 1.7f, -3}, east{4, 1.7f, -3};
  struct Case {
    const char* what;
    Vector3 at, size, camera;
    bool lit;
  };
  const Case cases[] = {
      {"a box in the lamp's room", {-3, 0.5f, -2}, {1, 1, 1}, west, true},
      {"the lamp's room's floor", {-2.5f, -0.1f, 0}, {5, 0.2f, 10}, west, true},
      {"a box in the next room", {3, 0.5f, -2}, {1, 1, 1}, east, false},
      {"the next room's floor, seen from there: part of it through the doorway", {2.5f, -0.1f, 0}, {5, 0.2f, 10}, east,
       true},
      {"the next room's far corner of floor, out of the doorway's light", {4, -0.1f, -3.5f}, {2, 0.2f, 3}, east, false},
      {"the next room's ceiling, over the wall's top", {2.5f, 2.85f, 0}, {5, 0.1f, 10}, east, false},
      {"the west face of the wall, from the lamp's room", {-0.2f, 1.4f, -1}, {0.2f, 2.8f, 8}, west, true},
      {"a box in the lamp's room seen only from its dark side", {-3, 0.5f, -2}, {1, 1, 1}, {-3, 0.2f, -4}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Lit(c.at, c.size, c.camera), c.lit) << c.what;
}

TEST_F(LampReachTest, ItsOwnBodyDoesNotShadeAShape) {
  // Her figure's parts are inside the body collider of the object above them.
  auto* body = world.CreateWith<CapsuleCollider>("Mother");
  body->transform()->setPosition({-3, 0, -2});
  body->center = {0, 0.9f, 0};
  body->radius = 0.4f;
  body->height = 1.8f;
  SceneObject* dress = world.Create("Dress", body->transform());
  EXPECT_TRUE(Lit({-3, 0.8f, -2}, {0.5f, 0.5f, 0.4f}, {-4, 1.7f, -3}, dress));
  EXPECT_FALSE(Lit({-3, 0.8f, -2}, {0.5f, 0.5f, 0.4f}, {-4, 1.7f, -3})) << "anyone else's body does";
}

}  // namespace
