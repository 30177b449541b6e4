// The stand-alone helpers: the simple controller's unnormalized diagonal and its crouch, the
// camera collision's settling, and the sit/stand toggle's reversal.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "game_world.h"
#include "player/simple/CameraCollision.h"
#include "player/simple/FirstPersonController.h"
#include "player/simple/SitStandToggle.h"

namespace {

using engine::ScriptedInput;
using engine::Vector3;

// Every step in these tests uses this frame time, and the expected distances and easing factors
// are worked out from it, so 30 frames are half a second.
constexpr float kDt = 1.0f / 60.0f;

// Each test starts with the body at rest on a floor whose top is y = 0 (centre -0.5, height 1),
// with the camera parented to the body so that its local height can be checked.
class SimpleControllerTest : public ::testing::Test {
 protected:
  gametest::GameWorld world;
  FirstPersonController* fpc = nullptr;
  engine::CharacterController* capsule = nullptr;
  engine::SceneObject* cam = nullptr;

  void SetUp() override {
    auto* floor = world.CreateWith<engine::BoxCollider>("Floor");
    floor->size = {100, 1, 100};
    floor->transform()->setPosition({0, -0.5f, 0});
    engine::SceneObject* body = world.Create("Body");
    body->transform()->setPosition({0, 0.1f, 0});
    capsule = body->AddComponent<engine::CharacterController>();
    capsule->center = {0, 1, 0};
    cam = world.Create("Eyes", body->transform());
    cam->transform()->setLocalPosition({0, 1, 0});
    fpc = body->AddComponent<FirstPersonController>();
    fpc->playerCamera = cam;
    // The body was placed 0.1 above the floor, so these frames let it land before a test measures
    // anything.
    world.Step(30, kDt);
  }
  // Horizontal distance covered in `frames` frames with the keys held (axes fully up).
  float Walk(std::initializer_list<engine::KeyCode> keys, int frames) {
    for (auto k : keys) ScriptedInput::KeyDown(k);
    world.Step(120, kDt);  // the smoothed axes reach 1
    Vector3 start = fpc->transform()->position();
    world.Step(frames, kDt);
    Vector3 end = fpc->transform()->position();
    for (auto k : keys) ScriptedInput::KeyUp(k);
    // With the keys up, the smoothed axes run back down, so the next call does not begin with
    // leftover movement.
    world.Step(120, kDt);
    // Height is left out so that only travel along the floor counts.
    return Vector3(end.x - start.x, 0, end.z - start.z).magnitude();
  }
};

TEST_F(SimpleControllerTest, DiagonalIsRootTwoFasterThanStraight) {
  EXPECT_EQ(engine::Cursor::lockState, engine::CursorLockMode::Locked);
  float straight = Walk({engine::KeyCode::W}, 30);
  float diagonal = Walk({engine::KeyCode::W, engine::KeyCode::D}, 30);
  EXPECT_NEAR(straight, fpc->walkSpeed * 30 * kDt, 0.02f);
  // Forward and sideways input are added without normalizing: two full axes give a vector of
  // length sqrt(1 + 1), about 1.414 times the straight walk.
  EXPECT_NEAR(diagonal / straight, std::sqrt(2.0f), 0.01f);
}

TEST_F(SimpleControllerTest, CrouchingTwiceReversesFromWhereverItGot) {
  ScriptedInput::KeyDown(engine::KeyCode::C);
  // Five frames are enough to start the crouch but not to finish it, which the two bounds below
  // confirm.
  world.Step(5, kDt);
  float midway = capsule->height;
  EXPECT_LT(midway, fpc->standHeight);
  EXPECT_GT(midway, fpc->crouchHeight);
  ScriptedInput::KeyUp(engine::KeyCode::C);
  // The key has to be seen up for a frame, or the second KeyDown would not count as a new press.
  world.Step(1, kDt);
  ScriptedInput::KeyDown(engine::KeyCode::C);
  world.Step(1, kDt);
  // The flag flips on the press itself, while the height is still on its way.
  EXPECT_FALSE(fpc->isCrouching);
  float h = capsule->height;
  world.Step(1, kDt);
  EXPECT_GT(capsule->height, h) << "heading back up from part way down";
  world.Step(120, kDt);
  EXPECT_NEAR(capsule->height, fpc->standHeight, 1e-3f);
  EXPECT_NEAR(cam->transform()->localPosition().y, fpc->standHeight / 2, 1e-3f);
}

TEST(CameraCollisionTest, NothingInTheWaySettlesBackAtTheStartOffsetAtTheSmoothingRate) {
  gametest::GameWorld world;
  engine::SceneObject* target = world.Create("Target");
  engine::SceneObject* camObj = world.Create("Camera");
  camObj->transform()->setPosition({0, 2, -4});
  auto* follow = camObj->AddComponent<CameraCollision>();
  follow->player = target;
  follow->collisionLayers = 1 << 14;
  world.Step(1, kDt);
  // The offset is taken from where the camera stood relative to the player; with the player at the
  // origin it equals the camera's own position.
  EXPECT_EQ(follow->defaultOffset, Vector3(0, 2, -4));

  // Pulled in by a wall, then the wall goes and the camera eases back out.
  auto* wall = world.CreateWith<engine::BoxCollider>("Wall");
  wall->gameObject()->setLayer(14);
  wall->size = {4, 4, 0.2f};
  // This is the midpoint of the line from the player (0, 0, 0) to the camera's resting place (0,
  // 2, -4), so the wall blocks it squarely.
  wall->transform()->setPosition({0, 1, -2});
  world.Step(120, kDt);
  EXPECT_GT(camObj->transform()->position().z, -4.0f + 0.1f);
  engine::Destroy(wall->gameObject());
  world.Step(1, kDt);
  Vector3 p = camObj->transform()->position();
  Vector3 desired(0, 2, -4);
  // Each frame closes 10/60, a sixth, of the remaining gap. The loop repeats that sum from one
  // sampled position, so an error in the rate would build up over the five frames.
  float f = 10 * kDt;
  for (int i = 0; i < 5; ++i) {
    world.Step(1, kDt);
    p = p + (desired - p) * f;
    EXPECT_NEAR((camObj->transform()->position() - p).magnitude(), 0, 1e-3f);
  }
  world.Step(300, kDt);
  EXPECT_NEAR((camObj->transform()->position() - desired).magnitude(), 0, 1e-3f);
}

TEST(CameraCollisionTest, AWallInTheWayKeepsTheCameraOnThePlayersSideOfIt) {
  struct Case {
    float wallZ;      // the wall's near face is 0.1 closer to the player
    float settledZ;   // minDistance (0.5) short of the face, never past the player
  };
  // First case: the face is at -1.9, and 0.5 towards the player gives -1.4. Second case: the face
  // is at -0.4, the same step would give 0.1, behind the player, so the result is held at 0.
  for (const Case& c : {Case{-2.0f, -1.4f}, Case{-0.5f, 0.0f}}) {
    SCOPED_TRACE(c.wallZ);
    gametest::GameWorld world;
    engine::SceneObject* target = world.Create("Target");
    engine::SceneObject* camObj = world.Create("Camera");
    camObj->transform()->setPosition({0, 0, -4});
    auto* follow = camObj->AddComponent<CameraCollision>();
    follow->player = target;
    follow->collisionLayers = 1 << 14;
    auto* wall = world.CreateWith<engine::BoxCollider>("Wall");
    wall->gameObject()->setLayer(14);
    wall->size = {4, 4, 0.2f};
    wall->transform()->setPosition({0, 0, c.wallZ});
    world.Step(300, kDt);
    const Vector3 p = camObj->transform()->position();
    EXPECT_NEAR(p.z, c.settledZ, 1e-3f);
    EXPECT_GT(p.z, c.wallZ + 0.1f) << "in front of the wall";
    EXPECT_LE(p.z, 0.0f) << "not behind the player";
  }
}

TEST(SitStandToggleTest, PressedWhileSlidingItReversesFromTheCurrentHeight) {
  gametest::GameWorld world;
  engine::SceneObject* character = world.Create("Character");
  engine::SceneObject* books = world.Create("Books");
  // The x and z differ from the character's so that the checks can show the books follow in height
  // only.
  books->transform()->setPosition({3, 0, 1});
  auto* toggle = world.CreateWith<SitStandToggle>("Toggle");
  toggle->character = character;
  toggle->Books = books;
  world.Step(1, kDt);
  EXPECT_TRUE(toggle->isSitting);
  toggle->ToggleSitStand();  // stand
  world.Step(10, kDt);
  float midway = character->transform()->position().y;
  EXPECT_GT(midway, 0.1f);
  EXPECT_LT(midway, 1.9f);
  EXPECT_FLOAT_EQ(books->transform()->position().y, midway);
  EXPECT_FLOAT_EQ(books->transform()->position().x, 3);
  toggle->ToggleSitStand();  // sit again, from part way up
  world.Step(1, kDt);
  float y = character->transform()->position().y;
  // One frame covers 2/60 of what is left to the sitting height 0, measured from the current
  // height: from 0.6 it would go to 0.58. A restart from the full standing height would miss this
  // value.
  EXPECT_NEAR(y, midway + (0 - midway) * (kDt * 2), 1e-4f);
  world.Step(600, kDt);
  EXPECT_NEAR(character->transform()->position().y, 0, 1e-3f);
}

}  // namespace
