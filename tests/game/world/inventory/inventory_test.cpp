// The key inventory: selection, the button grid, removal, a key picked up twice, the message
// line's timing, and the saved record rebuilt on every scene entry.
#include "world/inventory/InventoryManager.h"

#include <gtest/gtest.h>

#include "engine/content.h"
#include "engine/json.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "flow/GameManager.h"
#include "flow/UI_Manager.h"
#include "world/tap_world.h"
#include "audio/ApplicationManager.h"

namespace {

using taptest::kDt;
using taptest::TapWorld;
using taptest::Vector2;

// Looks the id up first, so asking twice for the same name gives back the same asset and not a
// duplicate. A new sprite is handed to the asset database, which owns it from then on; callers
// hold only a plain pointer. If the id already belongs to an asset of another type, the cast
// returns null.
engine::Sprite* MakeSprite(const std::string& id) {
  if (auto* s = engine::AssetDatabase::Find(id)) return dynamic_cast<engine::Sprite*>(s);
  auto s = std::make_unique<engine::Sprite>();
  s->id = id;
  s->size = {80, 80};
  return static_cast<engine::Sprite*>(engine::AssetDatabase::Add(std::move(s)));
}

class InventoryTest : public ::testing::Test {
 protected:
  TapWorld world;
  // Each test starts with Red, number 1, and Blue, number 2, lying in the world. A failed load
  // here is fatal, so the test body does not run on a half-built scene.
  void SetUp() override { ASSERT_TRUE(world.Load(taptest::Key("Red", 1, {0, 1, 3}) + taptest::Key("Blue", 2, {1, 1, 3}))) << world.error(); }
  InventoryManager& inv() { return world.Inventory(); }
  // Both picture ids are derived from the name: "Red" gives sprites/test_Red and
  // sprites/test_Red_on. The tests can therefore read from a button's picture whether it is drawn
  // as selected. A null object means there is nothing in the world to hide.
  void Add(int id, const std::string& name, engine::SceneObject* obj = nullptr) {
    inv().AddKeyToInventory(MakeSprite("sprites/test_" + name), MakeSprite("sprites/test_" + name + "_on"), id, name, obj);
  }
  // Buttons are looked up by key number and not by position, so this works in any pick-up order.
  engine::SceneObject* Button(int id) { return world.Find("Inventory/Strip/Key_" + std::to_string(id)); }
  engine::Sprite* Picture(int id) { return Button(id)->GetComponent<engine::Image>()->sprite.get(); }
  // The trace accumulates, so this is a running total of writes to the inventory's record. Compare
  // two readings to learn what one action saved.
  int Saves() {
    int n = 0;
    for (const auto& e : world.trace().OfKind("prefs")) n += e["key"] == InventoryManager::kPrefsKey;
    return n;
  }
};

TEST_F(InventoryTest, TheFirstKeyIsSelectedAndNamedTheSecondIsAddedUnselected) {
  Add(1, "Red", world.Find("Red"));
  Add(2, "Blue", world.Find("Blue"));
  EXPECT_EQ(inv().selectedKeyID, 1);
  EXPECT_EQ(Picture(1)->id, "sprites/test_Red_on");
  EXPECT_EQ(Picture(2)->id, "sprites/test_Blue");
  EXPECT_FALSE(world.Find("Red")->activeSelf());
  EXPECT_EQ(world.Messages(), (std::vector<std::string>{"Red"}));
  // The two extra frames carry the clock clearly past 1.5 s, so the check does not depend on which
  // frame notices the end.
  world.StepSeconds(1.5f + 2 * kDt, kDt);
  EXPECT_EQ(world.Messages(), (std::vector<std::string>{"Red", ""})) << "the name shows for 1.5 s";
  // Selecting by the button: the old one gets its normal picture back.
  Button(2)->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_EQ(inv().selectedKeyID, 2);
  EXPECT_EQ(Picture(1)->id, "sprites/test_Red");
  EXPECT_EQ(Picture(2)->id, "sprites/test_Blue_on");
}

TEST_F(InventoryTest, ButtonsFillRowsOfTheStripLeftToRightThenDown) {
  for (int id = 1; id <= 4; ++id) Add(id, "K" + std::to_string(id));
  // The pitch is 100, so a 300 wide strip holds three buttons. The fourth wraps to x 0 and y -100,
  // since rows grow downwards.
  const Vector2 expected[] = {{0, 0}, {100, 0}, {200, 0}, {0, -100}};  // 300 wide, 80 + 20 pitch
  for (int id = 1; id <= 4; ++id)
    EXPECT_EQ(Button(id)->GetComponent<engine::RectTransform>()->anchoredPosition(), expected[id - 1]) << id;
  // Removing the second closes the gap; a strip too narrow for one button keeps one row.
  inv().RemoveKeyFromInventory(2);
  // With key 2 gone, key 4 moves from the fourth place to the third, back onto the first row at 2
  // x 100 = 200.
  world.Step(1, kDt);
  EXPECT_EQ(Button(4)->GetComponent<engine::RectTransform>()->anchoredPosition(), Vector2(200, 0));
  // A width of 50 is less than one pitch of 100, so no whole column fits. The layout must still
  // count at least one row's worth and leave keys 3 and 4 at 100 and 200.
  inv().inventoryParent->setSizeDelta({50, 100});
  inv().UpdateInventoryLayout();
  EXPECT_EQ(Button(4)->GetComponent<engine::RectTransform>()->anchoredPosition(), Vector2(200, 0));
  EXPECT_EQ(Button(3)->GetComponent<engine::RectTransform>()->anchoredPosition(), Vector2(100, 0));
  // A template with a negative width (bad content) leaves the pitch at nothing: still one row.
  inv().inventoryButtonPrefab->GetComponent<engine::RectTransform>()->setSizeDelta({-20, 80});
  inv().UpdateInventoryLayout();
  EXPECT_EQ(Button(4)->GetComponent<engine::RectTransform>()->anchoredPosition(), Vector2(0, 0));
}

TEST_F(InventoryTest, RemovingTheSelectedKeyLeavesNoneRemovingAnotherKeepsIt) {
  // Key 1 is selected because it was added first, so removing it gives -1, while removing key 2
  // leaves 1 selected. Each pair gets a world of its own, and the null pictures show that neither
  // selection nor removal needs them.
  for (auto [removed, after] : {std::pair{1, -1}, std::pair{2, 1}}) {
    TapWorld w;
    ASSERT_TRUE(w.Load("")) << w.error();
    w.Inventory().AddKeyToInventory(nullptr, nullptr, 1, "Red", nullptr);
    w.Inventory().AddKeyToInventory(nullptr, nullptr, 2, "Blue", nullptr);
    w.Inventory().RemoveKeyFromInventory(removed);
    EXPECT_EQ(w.Inventory().selectedKeyID, after) << "removed " << removed;
    EXPECT_FALSE(w.Inventory().Holds(removed));
    EXPECT_EQ(w.Inventory().inventoryButtons.size(), 1u);
  }
}

TEST_F(InventoryTest, AKeyAlreadyHeldIsHiddenButNotAddedTwice) {
  Add(1, "Red", nullptr);
  // The baseline is taken after the first add, which has its own write. That add passed no object,
  // so Red is still visible and only the second add can be what hides it.
  const int saves = Saves();
  Add(1, "Red", world.Find("Red"));
  EXPECT_FALSE(world.Find("Red")->activeSelf());
  EXPECT_EQ(inv().inventoryButtons.size(), 1u);
  EXPECT_EQ(Saves(), saves) << "nothing new to save";
}

// "first" would end at 1.5 s and "second", shown at 1.0 s, at 2.5 s. The check at 2.0 s falls
// between the two, where a leftover end of the first message would show as a blank text.
TEST_F(InventoryTest, AMessageShownASecondAfterAnotherGetsItsOwnFullTime) {
  inv().ShowMessage("first");
  world.StepSeconds(1.0f, kDt);
  inv().ShowMessage("second");
  world.StepSeconds(1.0f, kDt);
  EXPECT_EQ(inv().animatedObjectText->text(), "second") << "the first one's end does not blank it";
  world.StepSeconds(0.5f + 2 * kDt, kDt);
  EXPECT_EQ(inv().animatedObjectText->text(), "");
  EXPECT_EQ(world.Messages(), (std::vector<std::string>{"first", "second", ""}));
}

TEST_F(InventoryTest, TheRecordHoldsStableNamesAndComesBackInSavedOrder) {
  Add(2, "Blue", world.Find("Blue"));
  Add(1, "Red", world.Find("Red"));
  // Items stand in pick-up order, with pictures stored by asset id and the hidden object by name,
  // so the record means the same after the scene's objects have been recreated. The comparison is
  // exact: renaming or reordering a member fails here.
  EXPECT_EQ(engine::Prefs::GetString(InventoryManager::kPrefsKey),
            R"({"items":[{"keyID":2,"keyName":"Blue","normalSprite":"sprites/test_Blue","selectedSprite":"sprites/test_Blue_on","objectToHide":"Blue"},)"
            R"({"keyID":1,"keyName":"Red","normalSprite":"sprites/test_Red","selectedSprite":"sprites/test_Red_on","objectToHide":"Red"}]})");
  // Entering the scene again: the same buttons in saved order, the first selected and named.
  inv().SelectKey(1);
  world.trace().Clear();
  // Key 1 was selected before this load although key 2 comes first in the record. That is why
  // Blue's button shows its normal picture below.
  ASSERT_TRUE(world.Load(taptest::Key("Red", 1, {0, 1, 3}) + taptest::Key("Blue", 2, {1, 1, 3}))) << world.error();
  ASSERT_EQ(inv().inventoryButtons.size(), 2u);
  EXPECT_EQ(inv().inventoryButtons[0]->name(), "Key_2");
  EXPECT_EQ(inv().inventoryButtons[1]->name(), "Key_1");
  EXPECT_EQ(Picture(2)->id, "sprites/test_Blue");
  EXPECT_FALSE(world.Find("Red")->activeSelf());
  EXPECT_FALSE(world.Find("Blue")->activeSelf());
  EXPECT_EQ(inv().selectedKeyID, 1) << "a selection still held is kept";
}

TEST_F(InventoryTest, ARecordDeletedOutsideReallyEmptiesTheInventoryOnTheNextEntry) {
  Add(1, "Red", world.Find("Red"));
  engine::Prefs::DeleteKey(InventoryManager::kPrefsKey);  // a cutscene's clear, an ending's wipe
  EXPECT_TRUE(inv().Holds(1)) << "memory is untouched until the scene is entered";
  // Entry rebuilds the list from the stored record alone. With no record, the keys still in memory
  // are dropped and the selection returns to -1.
  ASSERT_TRUE(world.Load(taptest::Key("Red", 1, {0, 1, 3}))) << world.error();
  EXPECT_FALSE(inv().Holds(1));
  EXPECT_TRUE(inv().inventoryButtons.empty());
  EXPECT_EQ(inv().selectedKeyID, -1);
  EXPECT_TRUE(world.Find("Red")->activeSelf()) << "the key lies in the world again";
}

TEST_F(InventoryTest, HeldKeysAreHiddenByNumberWhereverTheyLie) {
  // Two separate rules hide objects after the load: Elsewhere matches the held number 2, and the
  // new Blue, number 8, matches the saved object name.
  Add(2, "Blue", world.Find("Blue"));
  // The next scene has the same key at another place and a different key with the same name.
  ASSERT_TRUE(world.Load(taptest::Key("Elsewhere", 2, {0, 1, 3}) + taptest::Key("Blue", 8, {1, 1, 3}))) << world.error();
  EXPECT_FALSE(world.Find("Elsewhere")->activeSelf());
  EXPECT_TRUE(inv().Holds(2));
  // The object the record named is hidden too: it was saved by path.
  EXPECT_FALSE(world.Find("Blue")->activeSelf());
}

TEST_F(InventoryTest, ABadRecordStartsEmptyAndAMissingPictureLeavesAButtonWithout) {
  struct Case {
    const char* what;
    std::string record;
    size_t buttons;
  } cases[] = {
      {"not JSON", "{\"items\":[", 0},
      {"a wrong member type", R"({"items":[{"keyID":"one"}]})", 0},
      {"a picture gone", R"({"items":[{"keyID":3,"keyName":"Old","normalSprite":"sprites/no_such","selectedSprite":"","objectToHide":"Gone/Key"}]})", 1},
  };
  for (const Case& c : cases) {
    TapWorld w;
    // The record has to be in place before the load, because it is read on scene entry. The first
    // two cases give no buttons at all; in the third only the picture fails to resolve, so key 3
    // is still held.
    engine::Prefs::SetString(InventoryManager::kPrefsKey, c.record);
    ASSERT_TRUE(w.Load("")) << w.error();
    EXPECT_EQ(w.Inventory().inventoryButtons.size(), c.buttons) << c.what;
    if (c.buttons) EXPECT_EQ(w.Find("Inventory/Strip/Key_3")->GetComponent<engine::Image>()->sprite.get(), nullptr);
  }
}

TEST_F(InventoryTest, AfterTheSceneIsEnteredAgainAnInspectionStillHidesTheSurvivingStrip) {
  // SetUp has already loaded a scene, so this is the second entry. The inventory from the first
  // one lives on, and the UI holder must point to that survivor for the two calls below to hide
  // and show the right strip.
  ASSERT_TRUE(world.Load("")) << world.error();
  UI_Manager* ui = GameManager::Instance->uI_Manager.get();
  ASSERT_EQ(ui->InventoryCanvas.get(), inv().inventoryParent->gameObject()) << "the scene's own copy removed itself";
  ui->EnablePickupCanvas();
  EXPECT_FALSE(inv().inventoryParent->gameObject()->activeSelf());
  ui->DisablePickupCanvas();
  EXPECT_TRUE(inv().inventoryParent->gameObject()->activeSelf());
}

TEST_F(InventoryTest, AKeyUsedUpOnASavedDoorNoLongerLiesInTheWorld) {
  // The saved door number is the number of the key that opens it, so Blue, key 2, is hidden
  // although it is not held. Red stays because no Door_1 is saved.
  engine::Prefs::SetInt("Door_2", 1);  // opened with key 2 in an earlier run
  ASSERT_TRUE(world.Load(taptest::Key("Red", 1, {0, 1, 3}) + taptest::Key("Blue", 2, {1, 1, 3}))) << world.error();
  EXPECT_FALSE(world.Find("Blue")->activeSelf());
  EXPECT_TRUE(world.Find("Red")->activeSelf());
  EXPECT_FALSE(inv().Holds(2));
}

TEST(InventoryEntry, AfterACutsceneTheClearedRecordEmptiesItWhereverTheClearerStands) {
  // The leading comma lets this fragment follow the key in the scene's object list.
  const std::string clearer = R"(,{"name": "Clearer", "components": [{"type": "StringArrayClearer", "_TargetIndicatorManager": {"ref": "Manager"}}]})";
  const std::string saved = R"({"items":[{"keyID":1,"keyName":"Red","normalSprite":"","selectedSprite":"","objectToHide":"Red"}]})";
  for (bool clearerFirst : {true, false}) {
    TapWorld w;
    engine::Prefs::SetString(InventoryManager::kPrefsKey, saved);
    // The flag is static and does not belong to the world, so it must be raised before the load
    // that is meant to consume it.
    ApplicationManager::isDeleteData = true;  // raised by the cutscene
    std::string scene = taptest::Stage(taptest::Key("Red", 1, {0, 1, 3}) + clearer);
    if (clearerFirst) {
      // The clearer at the top of the file, before the inventory wakes.
      scene.replace(scene.find(clearer), clearer.size(), "");
      // The first bracket opens the object list. The fragment goes in right behind it without its
      // leading comma and with one at the end, which keeps the JSON valid.
      scene.replace(scene.find("[") + 1, 0, clearer.substr(1) + ",");
    }
    ASSERT_TRUE(w.LoadSceneJson(scene)) << w.error();
    w.Step(2, kDt);
    EXPECT_FALSE(w.Inventory().Holds(1)) << (clearerFirst ? "clearer first" : "clearer last");
    // Red has to be visible in both orders, even when the inventory came before the clearer in the
    // file and the saved record named Red as an object to hide.
    EXPECT_TRUE(w.Find("Red")->activeSelf());
  }
}

}  // namespace
