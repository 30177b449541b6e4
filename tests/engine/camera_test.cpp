// Camera projection: screen rays, world to screen and back, points behind the camera, the
// main camera, and tapping a collider through the screen.
#include "engine/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics.h"
#include "engine/testing.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  testing::World world;
  Camera* cam = nullptr;
  void SetUp() override {
    Screen::SetResolution(1600, 900);
    cam = world.CreateWith<Camera>("Eye");
    cam->gameObject()->setTag("MainCamera");
    cam->transform()->setPosition({1, 2, 3});
    cam->transform()->setEulerAngles({0, 90, 0});  // looking along +x
  }
  void TearDown() override { Screen::Reset(); }
};

TEST_F(CameraTest, RayThroughTheCentreIsTheViewDirection) {
  Ray r = cam->ScreenPointToRay({800, 450, 0});
  EXPECT_EQ(r.origin, (Vector3{1, 2, 3}));
  EXPECT_NEAR(r.direction.x, 1.0f, 1e-5f);
  EXPECT_NEAR(r.direction.y, 0.0f, 1e-5f);
  EXPECT_NEAR(r.direction.z, 0.0f, 1e-5f);
}

TEST_F(CameraTest, RaysThroughTheCornersFollowFieldOfViewAndAspect) {
  struct Case {
    float fov;
    Vector3 pixel;
    float sx, sy;  // expected sign of the right and up components
  };
  const Case cases[] = {{60, {1600, 900, 0}, 1, 1}, {60, {0, 0, 0}, -1, -1}, {40, {0, 900, 0}, -1, 1}};
  for (const Case& c : cases) {
    cam->fieldOfView = c.fov;
    Ray r = cam->ScreenPointToRay(c.pixel);
    Vector3 local = Quaternion::Inverse(cam->transform()->rotation()) * r.direction;
    float t = std::tan(c.fov * 0.5f * Mathf::Deg2Rad);
    EXPECT_NEAR(local.y / local.z, c.sy * t, 1e-4f) << c.fov;
    EXPECT_NEAR(local.x / local.z, c.sx * t * 1600.0f / 900.0f, 1e-4f) << c.fov;
    EXPECT_NEAR(r.direction.magnitude(), 1.0f, 1e-5f);
  }
  // The right edge of the screen is the camera's right.
  Ray right = cam->ScreenPointToRay({1600, 450, 0});
  EXPECT_GT(Vector3::Dot(right.direction, cam->transform()->right()), 0.5f);
}

TEST_F(CameraTest, WorldToScreenAndBack) {
  Vector3 p{6, 2.5f, 4};  // 5 ahead, a bit up and to the left (the camera's right is -z)
  Vector3 s = cam->WorldToScreenPoint(p);
  EXPECT_NEAR(s.z, 5.0f, 1e-4f);
  EXPECT_LT(s.x, 800);
  EXPECT_GT(s.y, 450);
  Vector3 back = cam->ScreenToWorldPoint(s);
  EXPECT_NEAR((back - p).magnitude(), 0.0f, 1e-4f);
  Vector3 v = cam->WorldToViewportPoint(p);
  EXPECT_NEAR(v.x * 1600, s.x, 1e-2f);
  EXPECT_NEAR((cam->ViewportToWorldPoint(v) - p).magnitude(), 0.0f, 1e-4f);
  // The ray through the point's pixel passes through the point.
  Ray r = cam->ScreenPointToRay(s);
  EXPECT_NEAR((r.GetPoint((p - r.origin).magnitude()) - p).magnitude(), 0.0f, 1e-3f);
}

TEST_F(CameraTest, PointBehindTheCameraHasNegativeDepth) {
  Vector3 s = cam->WorldToScreenPoint({-4, 2, 3});
  EXPECT_NEAR(s.z, -5.0f, 1e-4f);
  EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
  // Exactly on the camera plane stays finite too.
  Vector3 side = cam->WorldToScreenPoint({1, 2, 5});
  EXPECT_TRUE(std::isfinite(side.x) && std::isfinite(side.y));
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
  EXPECT_EQ(Camera::main(), cam);
  Camera* other = world.CreateWith<Camera>("Other");
  EXPECT_EQ(Camera::main(), cam);
  other->gameObject()->setTag("MainCamera");
  cam->setEnabled(false);
  EXPECT_EQ(Camera::main(), other);
  other->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  cam->setEnabled(true);
  EXPECT_EQ(Camera::main(), cam);
  Destroy(cam->gameObject());
  world.Step();
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, TapRayHitsTheColliderUnderThePixel) {
  BoxCollider* key = world.CreateWith<BoxCollider>("Key");
  key->size = {0.2f, 0.2f, 0.2f};
  key->transform()->setPosition({2.5f, 2.3f, 2.6f});
  Vector3 pixel = cam->WorldToScreenPoint(key->transform()->position());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(cam->ScreenPointToRay(pixel), hit, 2.0f));
  EXPECT_EQ(hit.collider, key);
  // A tap 150 pixels off to the side (about 0.3 at that depth) misses it.
  EXPECT_FALSE(Physics::Raycast(cam->ScreenPointToRay(pixel + Vector3{150, 0, 0}), hit, 2.0f));
}

TEST(Screen, HeadlessDefaultsAndRefusedSizes) {
  testing::World world;
  Screen::Reset();
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_EQ(Screen::height(), 1080);
  EXPECT_EQ(Screen::currentRefreshRate(), 60);
  Screen::SetResolution(0, 500);
  EXPECT_EQ(Screen::width(), 1920);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "not a size"));
  Screen::SetRefreshRate(30);
  EXPECT_EQ(Screen::currentRefreshRate(), 30);
  Screen::Reset();
}

}  // namespace
}  // namespace engine
