// Shapes behind nearer walls are left out of the frame; one left out wrongly would vanish from
// the player's view, so a shape may be called hidden only when it truly is.
#include <gtest/gtest.h>

#include "desktop/occlusion.h"
#include "engine/camera.h"
#include "engine/testing.h"

using namespace engine;
using desktop::Mat4;

namespace {

struct Box {
  Vector3 position, scale;
  Vector3 euler{0, 0, 0};
  Mat4 Model() const { return Mat4::TRS(position, Quaternion::Euler(euler.x, euler.y, euler.z), scale); }
  desktop::Bounds Bounds() const { return desktop::WorldBounds(Model(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}); }
};

class OcclusionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cam = world.CreateWith<Camera>("Cam");
    cam->fieldOfView = 60;
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = 100;
    cam->transform()->setPosition({0, 1.6f, 0});
    cam->transform()->setEulerAngles({0, 90, 0});  // looking along +x
    cam->setAspect(16.0f / 9.0f);
    buffer.Reset(desktop::ViewProjection(*cam, cam->aspect()), cam->transform()->position());
  }
  void Add(const Box& b) { buffer.AddBox(b.Model(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}); }

  engine::testing::World world;
  Camera* cam = nullptr;
  desktop::OcclusionBuffer buffer;
};

TEST_F(OcclusionTest, OnlyWhatTheWallsWhollyCoverIsHidden) {
  // Two walls across the view, 5 m ahead, with a doorway a metre wide between them at z 0..1;
  // the left one ends 4 m to the side, inside the view.
  Add({{5, 1.5f, -2}, {0.2f, 3, 4}});
  Add({{5, 1.5f, 6}, {0.2f, 3, 10}});
  struct Case {
    const char* what;
    Box box;
    bool hidden;
  };
  const Case cases[] = {
      {"a box behind the wall", {{8, 1, -2}, {1, 1, 1}}, true},
      {"a long box behind the wall", {{10, 1, -3}, {1, 1, 4}}, true},
      {"a box behind the other wall", {{9, 2, 5}, {1, 1, 1}}, true},
      {"a box before the wall", {{3, 1, -2}, {1, 1, 1}}, false},
      {"a box in the wall's own place, its near face in front", {{5, 1, -3}, {0.6f, 1, 1}}, false},
      {"a box seen through the doorway", {{8, 1, 0.5f}, {0.5f, 0.5f, 0.5f}}, false},
      {"a box behind the wall's edge, a sliver in the doorway", {{8, 1, -0.2f}, {0.5f, 0.5f, 0.5f}}, false},
      {"a box above the wall's top", {{8, 5, -2}, {1, 1, 1}}, false},
      {"a box reaching over the top", {{8, 3.8f, -2}, {1, 1, 1}}, false},
      {"a box seen past the wall's end", {{12, 1, -11}, {1, 1, 1}}, false},
      {"a box at the camera", {{0.2f, 1.6f, 0}, {1, 1, 1}}, false},
      {"a beam from behind him to past the wall", {{0, 1, -2}, {20, 0.3f, 0.3f}}, false},
      {"a box behind the camera", {{-8, 1, 0}, {1, 1, 1}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(buffer.Hidden(c.box.Bounds()), c.hidden) << c.what;
}

TEST_F(OcclusionTest, ABoxPeekingPastAWallsEdgeByAnyAmountStaysInView) {
  // The wall's face 4.9 m ahead from z -4 to 0.3, 3 m high. Small boxes whose near faces stand
  // 7.9 m ahead, pushed out past each of its edges as the eye sees them, from a hair to a good
  // part of a patch of the screen.
  Add({{5, 1.5f, -1.85f}, {0.2f, 3, 4.3f}});
  const float scale = 7.9f / 4.9f;  // from the wall's face out to the boxes' near faces
  const float size = 0.2f, x = 7.9f + size / 2;
  const float doorway = 0.3f * scale, farEnd = -4 * scale, top = 1.6f + 1.4f * scale;
  for (float d = 0.002f; d < 0.3f; d += 0.007f) {
    const Box pastTheDoorway{{x, 1.6f, doorway + d - size / 2}, {size, size, size}};
    const Box pastTheFarEnd{{x, 1.6f, farEnd - d + size / 2}, {size, size, size}};
    const Box overTheTop{{x, top + d - size / 2, -2}, {size, size, size}};
    EXPECT_FALSE(buffer.Hidden(pastTheDoorway.Bounds())) << "past the doorway side by " << d;
    EXPECT_FALSE(buffer.Hidden(pastTheFarEnd.Bounds())) << "past the far end by " << d;
    EXPECT_FALSE(buffer.Hidden(overTheTop.Bounds())) << "over the top by " << d;
  }
  // Well inside each edge, the same boxes are hidden.
  EXPECT_TRUE(buffer.Hidden(Box{{x, 1.6f, doorway - 0.5f}, {size, size, size}}.Bounds()));
  EXPECT_TRUE(buffer.Hidden(Box{{x, 1.6f, farEnd + 0.5f}, {size, size, size}}.Bounds()));
  EXPECT_TRUE(buffer.Hidden(Box{{x, top - 0.5f, -2}, {size, size, size}}.Bounds()));
}

TEST_F(OcclusionTest, AWallReachingBehindTheEyeHidesOnlyWhatIsBehindItsSeenPart) {
  // A long side wall on his left, from behind him to far ahead: the view cuts it at the near
  // plane, and what is left still hides the room beyond it.
  Add({{0, 1.5f, 1.5f}, {40, 3, 0.2f}});
  EXPECT_TRUE(buffer.Hidden(Box{{6, 1.5f, 3}, {1, 1, 1}}.Bounds())) << "a box in the next room";
  EXPECT_FALSE(buffer.Hidden(Box{{6, 1.5f, -1}, {1, 1, 1}}.Bounds())) << "a box on his side of the wall";
  EXPECT_FALSE(buffer.Hidden(Box{{30, 1.5f, -0.5f}, {1, 1, 1}}.Bounds())) << "a box far down the corridor";
}

TEST_F(OcclusionTest, AWallBehindHisBackHidesNothingAhead) {
  Add({{-3, 1.5f, 0}, {0.2f, 3, 10}});
  Add({{-10, 1.5f, 1.5f}, {19.2f, 3, 0.2f}});  // a side wall that ends right behind his head
  EXPECT_FALSE(buffer.Hidden(Box{{6, 1.5f, 0}, {1, 1, 1}}.Bounds()));
  EXPECT_FALSE(buffer.Hidden(Box{{6, 1.5f, 3}, {1, 1, 1}}.Bounds()));
}

TEST_F(OcclusionTest, ALowBoxOnTheFloorFarAheadStaysInView) {
  // The floor runs from his feet to the horizon: far off, one patch of it spans a metre of depth.
  Add({{10, -0.1f, 0}, {40, 0.2f, 20}});
  EXPECT_FALSE(buffer.Hidden(Box{{10, 0.01f, 0}, {0.02f, 0.02f, 0.02f}}.Bounds())) << "a pebble";
  EXPECT_FALSE(buffer.Hidden(Box{{10, 0.05f, 0}, {1, 0.1f, 1}}.Bounds())) << "a mat";
  EXPECT_TRUE(buffer.Hidden(Box{{10, -1, 0}, {1, 1, 1}}.Bounds())) << "a box under the floor";
}

TEST_F(OcclusionTest, TurnedAndMirroredWallsHideAlike) {
  // The wall's faces the camera sees are found in the box's own space, whatever its placement.
  const Box walls[] = {
      {{5, 1.5f, 0}, {0.2f, 3, 10}},
      {{5, 1.5f, 0}, {10, 3, 0.2f}, {0, 90, 0}},
      {{5, 1.5f, 0}, {-0.2f, 3, 10}},
      {{5, 1.5f, 0}, {10, 3, -0.2f}, {0, -90, 0}},
  };
  for (const Box& wall : walls) {
    buffer.Reset(desktop::ViewProjection(*cam, cam->aspect()), cam->transform()->position());
    Add(wall);
    EXPECT_TRUE(buffer.Hidden(Box{{8, 1, 1}, {1, 1, 1}}.Bounds())) << wall.scale.x << " " << wall.euler.y;
    EXPECT_FALSE(buffer.Hidden(Box{{4, 1, 1}, {1, 1, 1}}.Bounds())) << wall.scale.x << " " << wall.euler.y;
  }
}

TEST_F(OcclusionTest, ANewFrameForgetsTheLastOnesWalls) {
  Add({{5, 1.5f, 0}, {0.2f, 3, 10}});
  const Box behind{{8, 1, 1}, {1, 1, 1}};
  ASSERT_TRUE(buffer.Hidden(behind.Bounds()));
  cam->transform()->setPosition({7, 1.6f, 0});  // he walked through the wall's place
  buffer.Reset(desktop::ViewProjection(*cam, cam->aspect()), cam->transform()->position());
  EXPECT_FALSE(buffer.Hidden(behind.Bounds()));
}

}  // namespace
