// The dig button's glue: shown only while the boy stands in the volume, only with the required
// item selected and only while his controls show; gone again when he leaves, picks another item
// or loses his controls (caught, or inspecting something).
#include <gtest/gtest.h>

#include <string>

#include "engine/physics.h"
#include "game_world.h"
#include "world/house/ShowWhilePlayerInside.h"
#include "world/inventory/InventoryManager.h"

namespace {

// A floor, the volume at x 4..6 with the button it shows and a Player-tagged stranger in it, the boy at x = 0.
std::string Scene(int item) {
  return R"({"settings": {"navigation": false}, "objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"name": "Inventory", "components": [{"type": "InventoryManager"}]},
    {"name": "DigButton", "components": [{"type": "Button"}]},
    {"name": "Controls"},
    {"name": "Site", "position": [5, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 6]},
      {"type": "ShowWhilePlayerInside", "target": {"ref": "DigButton"}, "controls": {"ref": "Controls"}, "requiredItemID": )" + std::to_string(item) + R"(}]},
    {"name": "Stranger", "tag": "Player", "position": [5, 0.1, 2.2], "components": [{"type": "CharacterController"}]},
    {"name": "Boy", "tag": "Player", "position": [0, 0.1, 0], "components": [{"type": "CharacterController"}, {"type": "Player"}]}]})";
}

class ShowWhileInsideTest : public ::testing::Test {
 protected:
  void Load(int item) {
    ASSERT_TRUE(w.LoadSceneJson(Scene(item))) << w.error();
    w.Step(2);
    boy = w.Find("Boy")->GetComponent<engine::CharacterController>();
  }
  void WalkTo(float x) {
    for (int i = 0; i < 200 && std::abs(boy->transform()->position().x - x) > 0.05f; ++i) {
      boy->Move({x > boy->transform()->position().x ? 0.05f : -0.05f, -0.05f, 0});
      w.Step(1);
    }
    w.Step(2);
  }
  bool Shown() { return w.Find("DigButton")->activeSelf(); }
  gametest::GameWorld w;
  engine::CharacterController* boy = nullptr;
};

TEST_F(ShowWhileInsideTest, ShownOnlyWhileHeIsInsideWithTheItemSelected) {
  Load(8);
  EXPECT_FALSE(Shown()) << "hidden before he comes";
  auto* inventory = InventoryManager::Instance.get();
  ASSERT_NE(inventory, nullptr);
  struct Step {
    float x;
    int selected;
    bool controls;
    bool shown;
  } steps[] = {{0, 8, true, false},   // the shovel in hand, but away from the site
               {5, 8, true, true},    // at the site with it
               {5, 7, true, false},   // the meat selected instead
               {5, -1, true, false},
               {5, 8, false, false},  // caught there: his controls are gone
               {5, 8, true, true},
               {9, 8, true, false}};  // he walks off
  for (const Step& s : steps) {
    inventory->selectedKeyID = s.selected;
    w.Find("Controls")->SetActive(s.controls);
    WalkTo(s.x);
    EXPECT_EQ(Shown(), s.shown) << "at x " << s.x << " with item " << s.selected << (s.controls ? "" : ", no controls");
  }
}

TEST_F(ShowWhileInsideTest, WithoutAnItemNumberHeNeedsOnlyToStandThere) {
  Load(-1);
  EXPECT_FALSE(Shown()) << "the other Player-tagged collider inside is not the boy";
  WalkTo(5);
  EXPECT_TRUE(Shown());
  WalkTo(0);
  EXPECT_FALSE(Shown());
}

}  // namespace
