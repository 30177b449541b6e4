/*
 * Checks how renderers share and copy materials, how line points are stored and placed, and how
 * scene JSON fills lights, meshes and lines. Objects are built in a World, either directly with
 * CreateWith or from JSON text, and then inspected through their components. Assets live in a
 * static database, so the fixture clears it around each test. Calling material() has a side
 * effect, since it gives the renderer its own copy, whereas drawnMaterial() only looks; the order
 * of those calls therefore matters.
 */
#include "engine/render.h"

#include <gtest/gtest.h>

#include "engine/testing.h"

namespace engine {
namespace {

using testing::World;

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override { AssetDatabase::Clear(); }
  void TearDown() override { AssetDatabase::Clear(); }
};

TEST_F(RenderTest, EachRendererChangesOnlyItsOwnMaterial) {
  World w;
  auto shared = std::make_unique<Material>();
  shared->id = "materials/Carpet";
  shared->color = Color::red();
  shared->mainTextureOffset = {0, 0.25f};
  // The database takes ownership through the moved pointer and hands back a plain one, which stays
  // usable until the database is cleared in TearDown.
  auto* carpet = static_cast<Material*>(AssetDatabase::Add(std::move(shared)));
  auto* a = w.CreateWith<MeshRenderer>("CarpetA");
  auto* b = w.CreateWith<MeshRenderer>("CarpetB");
  a->sharedMaterial = carpet;
  b->sharedMaterial = carpet;

  // The first call copies the shared material, with its colour and offset; later calls return the
  // same copy.
  Material* own = a->material();
  ASSERT_NE(own, carpet);
  EXPECT_EQ(a->material(), own);  // made once
  EXPECT_EQ(own->color, Color::red());
  EXPECT_EQ(own->mainTextureOffset, Vector2(0, 0.25f));
  own->SetTextureOffset("_MainTex", {-0.5f, own->mainTextureOffset.y});
  own->color = Color::blue();

  EXPECT_EQ(a->drawnMaterial()->mainTextureOffset, Vector2(-0.5f, 0.25f));
  // The second renderer has not asked for its own material yet, so it still draws the shared one.
  EXPECT_EQ(b->drawnMaterial(), carpet);
  EXPECT_EQ(carpet->mainTextureOffset, Vector2(0, 0.25f));
  EXPECT_EQ(carpet->color, Color::red());
  // This call makes the second copy. It starts from the untouched shared values, not from the
  // first renderer's edits.
  EXPECT_NE(b->material(), own);
  EXPECT_EQ(b->material()->mainTextureOffset, Vector2(0, 0.25f));
  // Other texture properties keep their own offsets.
  own->SetTextureOffset("_DetailTex", {1, 1});
  EXPECT_EQ(own->GetTextureOffset("_DetailTex"), Vector2(1, 1));
  EXPECT_EQ(own->GetTextureOffset("_MainTex"), Vector2(-0.5f, 0.25f));
}

TEST_F(RenderTest, RendererWithoutSharedMaterialGetsAPlainOne) {
  World w;
  auto* r = w.CreateWith<MeshRenderer>("Wall");
  // This has to be checked before material() is called, because that call creates the plain white
  // one.
  EXPECT_EQ(r->drawnMaterial(), nullptr);
  EXPECT_EQ(r->material()->color, Color::white());
  EXPECT_TRUE(r->hasOwnMaterial());
}

TEST_F(RenderTest, LinePointsAreSetOneByOneAfterTheCount) {
  World w;
  auto* line = w.CreateWith<LineRenderer>("Path");
  line->setPositionCount(3);
  // New points start at zero, so a point that has not been set can still be read.
  EXPECT_EQ(line->GetPosition(2), Vector3::zero());
  line->SetPosition(0, {0, 0, 0});
  line->SetPosition(1, {1, 0, 2});
  line->SetPosition(2, {3, 0, 2});
  EXPECT_EQ(line->GetPosition(1), Vector3(1, 0, 2));
  // With three points the valid indices are 0 to 2. The call logs an error and does not grow the
  // line.
  line->SetPosition(3, {9, 9, 9});  // out of range: refused
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "out of range"));
  EXPECT_EQ(line->positionCount(), 3);
  line->setPositionCount(2);  // drops from the end
  EXPECT_EQ(line->GetPositions(), (std::vector<Vector3>{{0, 0, 0}, {1, 0, 2}}));
  line->setPositionCount(0);
  EXPECT_EQ(line->positionCount(), 0);
  // Setting the whole list also sets the count, here from 0 to 4.
  line->SetPositions({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
  EXPECT_EQ(line->positionCount(), 4);
  EXPECT_EQ(line->GetPosition(3), Vector3(4, 4, 4));
}

TEST_F(RenderTest, LocalSpaceLinesFollowTheirObject) {
  World w;
  auto* line = w.CreateWith<LineRenderer>("Rope");
  line->gameObject()->transform()->setPosition({10, 0, 0});
  line->useWorldSpace = false;
  line->SetPositions({{0, 1, 0}});
  // The local point (0, 1, 0) is shifted by the object's position (10, 0, 0), giving (10, 1, 0).
  EXPECT_EQ(line->WorldPositions()[0], Vector3(10, 1, 0));
}

TEST_F(RenderTest, SceneFilesDescribeRenderersLightsAndLines) {
  World w;
  ASSERT_TRUE(w.LoadSceneJson(R"({"objects": [
    {"name": "Lamp", "components": [
      {"type": "Light", "lightType": "Spot", "color": [1, 0.5, 0], "intensity": 2, "range": 4}]},
    {"name": "Floor", "components": [{"type": "MeshFilter", "mesh": "Plane"}, {"type": "MeshRenderer"}]},
    {"name": "Path", "components": [
      {"type": "LineRenderer", "positions": [[0, 0, 0], [1, 0, 1]], "startWidth": 0.2, "useWorldSpace": true}]}
  ]})")) << w.error();
  auto* lamp = w.Find("Lamp")->GetComponent<Light>();
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->type, LightType::Spot);
  EXPECT_FLOAT_EQ(lamp->intensity, 2.0f);
  // The JSON gives three colour channels, and the missing alpha becomes 1.
  EXPECT_EQ(lamp->color, Color(1, 0.5f, 0, 1));
  EXPECT_TRUE(lamp->isOn());
  lamp->setEnabled(false);
  EXPECT_FALSE(lamp->isOn());
  lamp->setEnabled(true);
  // The light must be enabled again first; otherwise the next check would pass without testing the
  // inactive object.
  lamp->gameObject()->SetActive(false);  // a light switch may switch the whole object
  EXPECT_FALSE(lamp->isOn());
  auto* floor = w.Find("Floor")->GetComponent<MeshFilter>();
  ASSERT_NE(floor, nullptr);
  EXPECT_TRUE(floor->isPrimitive());
  auto* path = w.Find("Path")->GetComponent<LineRenderer>();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->positionCount(), 2);
  EXPECT_EQ(path->GetPosition(1), Vector3(1, 0, 1));
  EXPECT_FLOAT_EQ(path->startWidth, 0.2f);
}

}  // namespace
}  // namespace engine
