/*
 * Runs small scenes through the off-screen indicator system and checks which marker a target gets:
 * a box at its projected point when the camera sees it, an arrow on an inset border when it does
 * not. A test places targets, steps the world so that the indicator list is rebuilt, then looks up
 * the entry by target. The list and the screen size are static state, so a lookup reflects the
 * last step plus any explicit hide since then.
 */
#include "engine/indicator.h"

#include <gtest/gtest.h>

#include "engine/testing.h"

namespace engine {
namespace {

using testing::World;

// A 1920x1080 screen and a main camera at the origin looking along +Z.
class IndicatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Screen settings are static and outlive a test, so they are reset here and again in TearDown.
    // The pixel values expected below depend on the default size.
    Screen::Reset();
    SceneObject* cam = w.Create("PlayerCamera");
    // The indicators find their camera through this tag; a later test removes it and expects an
    // empty list.
    cam->setTag("MainCamera");
    camera = cam->AddComponent<Camera>();
  }
  void TearDown() override { Screen::Reset(); }

  Target* TargetAt(const std::string& name, Vector3 p) {
    Target* t = w.CreateWith<Target>(name);
    t->transform()->setPosition(p);
    return t;
  }

  World w;
  Camera* camera = nullptr;
};

TEST_F(IndicatorTest, TargetOnScreenGetsABoxAtItsScreenPoint) {
  Target* key = TargetAt("Key", {2, 1, 10});
  w.Step();
  const Indicator* ind = OffScreenIndicator::Find(key);
  ASSERT_NE(ind, nullptr);
  EXPECT_EQ(ind->kind, IndicatorKind::Box);
  Vector3 sp = camera->WorldToScreenPoint({2, 1, 10});
  EXPECT_GT(sp.x, 960.0f);
  EXPECT_EQ(ind->screenPosition, Vector2(sp.x, sp.y));
  EXPECT_NEAR(ind->distance, Vector3(2, 1, 10).magnitude(), 1e-4);
}

TEST_F(IndicatorTest, ArrowsSitAtTheEdgePointingTowardsTheTarget) {
  // Edges with the default margin: 10% of each half screen.
  const float right = 960 + 864, left = 960 - 864, top = 540 + 486, bottom = 540 - 486;
  // Angles are degrees counter-clockwise from screen right: 0 right, 90 up, 180 left, -90 down. A
  // target straight behind has no sideways direction, and the bottom edge is the agreed answer for
  // it. BesideTheCamera has depth 0, where a plain perspective divide has no result.
  struct Case {
    const char* name;
    Vector3 position;
    Vector2 edge;
    float angle;
  };
  const Case cases[] = {
      {"BehindRight", {5, 0, -10}, {right, 540}, 0},
      {"BehindLeft", {-5, 0, -10}, {left, 540}, 180},
      {"BehindAbove", {0, 3, -10}, {960, top}, 90},
      {"StraightBehind", {0, 0, -10}, {960, bottom}, -90},
      {"FarLeft", {-100, 0, 10}, {left, 540}, 180},
      {"FarBelow", {0, -100, 10}, {960, bottom}, -90},
      {"BesideTheCamera", {3, 0, 0}, {right, 540}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Target* t = TargetAt(c.name, c.position);
    w.Step();
    const Indicator* ind = OffScreenIndicator::Find(t);
    ASSERT_NE(ind, nullptr);
    EXPECT_EQ(ind->kind, IndicatorKind::Arrow);
    EXPECT_NEAR(ind->screenPosition.x, c.edge.x, 0.01f);
    EXPECT_NEAR(ind->screenPosition.y, c.edge.y, 0.01f);
    EXPECT_NEAR(ind->angleDegrees, c.angle, 0.01f);
    t->setEnabled(false);
  }
}

TEST_F(IndicatorTest, BehindAndOffCornerArrowStaysOnTheTargetsSide) {
  // Behind, to the right and up: the plain projection would land bottom left.
  Target* t = TargetAt("Door", {8, 2, -4});
  w.Step();
  const Indicator* ind = OffScreenIndicator::Find(t);
  ASSERT_NE(ind, nullptr);
  EXPECT_EQ(ind->kind, IndicatorKind::Arrow);
  EXPECT_GT(ind->screenPosition.x, 960.0f);
  EXPECT_GT(ind->screenPosition.y, 540.0f);
  EXPECT_GT(ind->angleDegrees, 0.0f);
  EXPECT_LT(ind->angleDegrees, 90.0f);
  // On the border of the inner rectangle.
  bool onVertical = std::fabs(ind->screenPosition.x - 1824.0f) < 0.01f;
  // 1824 and 1026 are the right and top edges, 960 + 0.9 * 960 and 540 + 0.9 * 540. One match is
  // enough, since a slanted arrow meets just one side unless it hits the corner exactly.
  bool onHorizontal = std::fabs(ind->screenPosition.y - 1026.0f) < 0.01f;
  EXPECT_TRUE(onVertical || onHorizontal);
}

TEST_F(IndicatorTest, SwitchesActivityAndCameraDecideWhatShows) {
  Target* onScreen = TargetAt("Vase", {0, 0, 5});
  Target* behind = TargetAt("Gate", {0, 0, -5});
  onScreen->NeedBoxIndicator = false;  // on screen, box off: nothing, even with the arrow on
  behind->NeedArrowIndicator = false;  // off screen, arrow off: nothing, even with the box on
  w.Step();
  EXPECT_TRUE(OffScreenIndicator::indicators().empty());

  onScreen->NeedBoxIndicator = true;
  behind->NeedArrowIndicator = true;
  w.Step();
  ASSERT_EQ(OffScreenIndicator::indicators().size(), 2u);
  EXPECT_EQ(OffScreenIndicator::indicators()[0].target.get(), onScreen);  // creation order

  // Hiding drops the current entry but does not switch the target off, so the next step brings the
  // box back, as checked further down.
  OffScreenIndicator::Hide(onScreen);  // a reached objective loses its box at once
  EXPECT_EQ(OffScreenIndicator::Find(onScreen), nullptr);
  EXPECT_NE(OffScreenIndicator::Find(behind), nullptr);

  behind->gameObject()->SetActive(false);
  w.Step();
  EXPECT_NE(OffScreenIndicator::Find(onScreen), nullptr);
  EXPECT_EQ(OffScreenIndicator::Find(behind), nullptr);

  camera->gameObject()->setTag("Untagged");  // no main camera: nothing to draw from
  w.Step();
  EXPECT_TRUE(OffScreenIndicator::indicators().empty());

  // With the camera tagged again the list must still stay empty: this target is destroyed and the
  // other is still inactive.
  Destroy(onScreen->gameObject());
  camera->gameObject()->setTag("MainCamera");
  w.Step(2);
  EXPECT_TRUE(OffScreenIndicator::indicators().empty());
}

TEST_F(IndicatorTest, SceneFilesSetTheSwitches) {
  ASSERT_TRUE(w.LoadSceneJson(R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Key_3", "position": [0, 0, 4],
     "components": [{"type": "Target", "NeedBoxIndicator": true, "NeedArrowIndicator": false}]}
  ]})")) << w.error();
  w.Step();
  auto* key = w.Find("Key_3")->GetComponent<Target>();
  ASSERT_NE(key, nullptr);
  // The switch test above relies on the arrow being on by default, so false here shows that the
  // value came from the scene text.
  EXPECT_FALSE(key->NeedArrowIndicator);
  const Indicator* ind = OffScreenIndicator::Find(key);
  ASSERT_NE(ind, nullptr);
  EXPECT_EQ(ind->kind, IndicatorKind::Box);
  EXPECT_EQ(ind->screenPosition, Vector2(960, 540));
}

}  // namespace
}  // namespace engine
