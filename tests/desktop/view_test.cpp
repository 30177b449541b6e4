// The drawn picture must agree with the engine's own camera maths, or taps (ScreenPointToRay)
// would land beside what the player sees.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/view.h"
#include "engine/camera.h"
#include "engine/testing.h"

using namespace engine;
using desktop::Mat4;

namespace {

// Checks the desktop's matrices, culling and light selection against the engine's camera and
// transforms. The parameterised test sends a world point through desktop::ViewProjection and
// through the camera's WorldToViewportPoint and expects the same place on screen. The remaining
// tests take the pieces one at a time: projection depth, model and normal matrices, the frustum
// with world bounds, and the choice of lights for a box. Where a test needs engine objects it
// makes them in a World of its own, so no scene state passes between tests.
struct Pose {
  const char* name;
  Vector3 position;
  Vector3 euler;
  float fov;
  Vector3 point;
};

// gtest finds this overload by the argument's type and uses it to print the parameter; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const Pose& p, std::ostream* os) { *os << p.name; }

class ViewTest : public ::testing::TestWithParam<Pose> {
 protected:
  engine::testing::World world;
};

TEST_P(ViewTest, ProjectionLandsWhereTheCameraSaysAndDepthFitsTheClipRange) {
  const Pose& p = GetParam();
  auto* cam = world.CreateWith<Camera>("Cam");
  cam->fieldOfView = p.fov;
  cam->transform()->setPosition(p.position);
  cam->transform()->setEulerAngles(p.euler);
  cam->setAspect(16.0f / 9.0f);

  // The fourth component is 1 because this is a point: with 0 the camera's position would drop out
  // of the result.
  Vector4 clip = desktop::ViewProjection(*cam, cam->aspect()).Transform({p.point.x, p.point.y, p.point.z, 1});
  Vector3 expected = cam->WorldToViewportPoint(p.point);
  // This has to stop the test before the divisions by w below; a point at or behind the camera has
  // no meaningful screen position.
  ASSERT_GT(clip.w, 0) << p.name;
  // After the division the screen runs from -1 to 1, while the viewport runs from 0 to 1. In the
  // first pose y is 0.5 / (5 * tan 30°), about 0.173, which becomes about 0.587.
  EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f, expected.x, 1e-4f) << p.name;
  EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f, expected.y, 1e-4f) << p.name;
  EXPECT_NEAR(clip.w, expected.z, 1e-3f) << p.name;  // w is the distance in front
  EXPECT_GT(clip.z / clip.w, -1.0f) << p.name;
  EXPECT_LT(clip.z / clip.w, 1.0f) << p.name;
}

// The last argument names the cases case0, case1 and so on, because gtest allows no spaces or
// commas in a test name and the poses' own names have both.
INSTANTIATE_TEST_SUITE_P(
    Poses, ViewTest,
    ::testing::Values(Pose{"straight ahead, off centre", {0, 0, 0}, {0, 0, 0}, 60, {1, 0.5f, 5}},
                      Pose{"overhead, looking down 45", {0, 14, -16}, {45, 0, 0}, 60, {5.5f, 1, 6.5f}},
                      Pose{"turned and rolled", {2, 1.6f, 3}, {-10, 130, 15}, 75, {6, 1, -1}},
                      Pose{"narrow lens", {0, 1, 0}, {0, -90, 0}, 20, {-20, 1.5f, 0.5f}}),
    [](const ::testing::TestParamInfo<Pose>& param) { return "case" + std::to_string(param.index); });

TEST(ViewMatrices, NearAndFarPlanesMapToTheEndsOfTheDepthRange) {
  Mat4 proj = desktop::Projection(60, 1.5f, 0.3f, 1000);
  // Camera space here has +z in front, so the near and far points have positive z, unlike the
  // usual OpenGL eye space that looks along -z.
  Vector4 n = proj.Transform({0, 0, 0.3f, 1}), f = proj.Transform({0, 0, 1000, 1});
  EXPECT_NEAR(n.z / n.w, -1.0f, 1e-4f);
  EXPECT_NEAR(f.z / f.w, 1.0f, 1e-3f);
  Vector4 behind = proj.Transform({0, 0, -2, 1});
  EXPECT_LT(behind.w, 0);  // clipped away, never drawn mirrored
}

TEST(ViewMatrices, ModelMatrixCarriesParentScaleAndRotationToChildren) {
  engine::testing::World world;
  auto* parent = world.Create("Parent");
  auto* child = world.Create("Child", parent->transform());
  parent->transform()->setPosition({1, 2, 3});
  parent->transform()->setEulerAngles({0, 90, 0});
  parent->transform()->setLocalScale({2, 2, 2});
  child->transform()->setLocalPosition({0, 0, 1});

  // The child's local (0, 0, 1) is doubled by the parent's scale, turned by 90 degrees to (2, 0,
  // 0) and moved to (3, 2, 3).
  Vector3 drawn = desktop::ModelMatrix(*child->transform()).TransformPoint({0, 0, 0});
  Vector3 engineSays = child->transform()->position();
  EXPECT_NEAR(drawn.x, engineSays.x, 1e-4f);
  EXPECT_NEAR(drawn.y, engineSays.y, 1e-4f);
  EXPECT_NEAR(drawn.z, engineSays.z, 1e-4f);
  Vector3 corner = desktop::ModelMatrix(*child->transform()).TransformPoint({0.5f, 0, 0});
  EXPECT_NEAR(Vector3::Distance(corner, engineSays), 1.0f, 1e-4f);  // scaled by the parent's 2
}

TEST(ViewMatrices, NormalMatrixKeepsNormalsPerpendicularUnderUnevenScale) {
  // With no translation, TransformPoint below treats its argument as a direction. The scale alone
  // turns (1, 1, 0) into (4, 1, 0); the normal (1, -1, 0) must become (0.25, -1, 0) to stay
  // perpendicular, since 4 * 0.25 - 1 is 0. Scaling it like a point would give 16 - 1 = 15.
  Mat4 model = Mat4::TRS({0, 0, 0}, Quaternion::Euler(0, 30, 0), {4, 1, 1});
  auto n = desktop::NormalMatrix(model);
  // A surface along the direction (1, 1, 0) in local space has the normal (1, -1, 0).
  Vector3 along = model.TransformPoint({1, 1, 0});
  // The nine values are read column by column: this is the first column minus the second, the
  // matrix applied to (1, -1, 0).
  Vector3 normal{n[0] * 1 + n[3] * -1, n[1] * 1 + n[4] * -1, n[2] * 1 + n[5] * -1};
  EXPECT_NEAR(Vector3::Dot(along, normal), 0.0f, 1e-4f);
}

TEST(ViewCulling, TheViewKeepsWhatTheCameraSeesAndDropsTheRest) {
  engine::testing::World world;
  auto* cam = world.CreateWith<Camera>("Cam");
  cam->fieldOfView = 60;
  cam->farClipPlane = 100;
  cam->transform()->setPosition({0, 1.6f, 0});
  cam->transform()->setEulerAngles({0, 90, 0});  // looking along +x
  cam->setAspect(16.0f / 9.0f);
  // Taken after the camera is fully set up, because the matrix is computed from the camera as it
  // stands at this call.
  desktop::Frustum view = desktop::Frustum::FromViewProjection(desktop::ViewProjection(*cam, cam->aspect()));
  struct Case {
    const char* what;
    Vector3 position, scale;
    bool seen;
  };
  // Looking along +x, the left side is +z. The half width of the view is about 1.026 times the
  // distance, so at x = 5.5, the far side of the near boxes, it is about 5.6: a box starting at z
  // = 6.5 is outside, one starting at z = 5 reaches in. The long wall spans x from -12 to 2, so
  // its centre is behind the camera but its end is not.
  const Case cases[] = {
      {"a box ahead", {5, 1, 0}, {1, 1, 1}, true},
      {"a box behind", {-5, 1, 0}, {1, 1, 1}, false},
      {"a box far to the side", {5, 1, 30}, {1, 1, 1}, false},
      {"a long wall behind that reaches into the view", {-5, 1, 0}, {14, 2, 0.2f}, true},
      {"a box past the far plane", {150, 1, 0}, {1, 1, 1}, false},
      {"a box just outside the left edge", {5, 1, 7.0f}, {1, 1, 1}, false},
      {"its corner across the left edge", {5, 1, 5.5f}, {1, 1, 1}, true},
  };
  for (const Case& c : cases) {
    Mat4 model = Mat4::TRS(c.position, Quaternion::identity(), c.scale);
    auto box = desktop::WorldBounds(model, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(view.Sees(box), c.seen) << c.what;
  }
  // A turned box's bounds hold all its corners.
  auto turned = desktop::WorldBounds(Mat4::TRS({0, 0, 0}, Quaternion::Euler(0, 45, 0), {2, 1, 1}), {-0.5f, -0.5f, -0.5f},
                                     {0.5f, 0.5f, 0.5f});
  // The half sizes 1 and 0.5 each add their share along x, times cos 45°, which gives about 1.06;
  // extents are half sizes, not full ones.
  EXPECT_NEAR(turned.extents.x, (1.0f + 0.5f) * std::sqrt(0.5f), 1e-4f);
}

// A lamp lights a box's face only from the face's outer side, where the camera must be too to see
// it: a lamp in the next room is left out of a wall's light, never one that reaches a seen face.
TEST(ViewLights, ALightCountsForABoxOnlyWhenItIsOnTheOuterSideOfAFaceTheCameraSees) {
  struct Case {
    const char* what;
    Quaternion rotation;
    Vector3 scale, camera, light;
    bool lights;
  };
  const Quaternion none = Quaternion::identity(), turned = Quaternion::Euler(0, 90, 0);
  const Vector3 wall{0.2f, 2.8f, 8}, mirrored{-0.2f, 2.8f, 8};
  // The upright wall fills x from -0.1 to 0.1, y from 0 to 2.8 and z from -4 to 4. A lamp at (3,
  // 2.5, 1) is therefore outside the +x face alone, which a camera at x = -3 can't see. The wall
  // with no thickness has a matrix without an inverse, and there the light must be kept.
  const Case cases[] = {
      {"a lamp in the camera's room", none, wall, {-3, 1.6f, 0}, {-2, 2.5f, 1}, true},
      {"a lamp in the next room", none, wall, {-3, 1.6f, 0}, {3, 2.5f, 1}, false},
      {"both above the wall see and light its top", none, wall, {-3, 5, 0}, {3, 4.5f, 1}, true},
      {"a lamp inside the wall", none, wall, {-3, 1.6f, 0}, {0, 1.4f, 0}, false},
      {"a turned wall, the lamp beyond it", turned, wall, {0, 1.6f, -3}, {1, 2.5f, 3}, false},
      {"a turned wall, the lamp on the camera's side", turned, wall, {0, 1.6f, -3}, {1, 2.5f, -2}, true},
      {"a mirrored wall, the lamp beyond it", none, mirrored, {-3, 1.6f, 0}, {3, 2.5f, 1}, false},
      {"a mirrored wall, the lamp on the camera's side", none, mirrored, {-3, 1.6f, 0}, {-2, 2.5f, 1}, true},
      {"a wall with no thickness", none, {0, 2.8f, 8}, {-3, 1.6f, 0}, {3, 2.5f, 1}, true},
  };
  for (const Case& c : cases) {
    Mat4 model = Mat4::TRS({0, 1.4f, 0}, c.rotation, c.scale);
    EXPECT_EQ(desktop::LightsASeenFace(model, c.camera, c.light), c.lights) << c.what;
  }
  // The determinant is the product of the three scales, whatever the rotation and position: about
  // -4.48 here and 4.48 for the plain wall. The negative sign means that the triangles' winding is
  // reversed.
  EXPECT_LT(desktop::Determinant3(Mat4::TRS({1, 2, 3}, turned, mirrored)), 0) << "a mirrored wall turns inside out";
  EXPECT_GT(desktop::Determinant3(Mat4::TRS({1, 2, 3}, turned, wall)), 0);
}

}  // namespace
