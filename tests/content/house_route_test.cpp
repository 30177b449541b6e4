// The intended route through the real house, step by step as its taps would call the house's
// own objects: the carpet gives the room key, the key opens door 1, the vase turned over gives
// the store key, the fridge gives the meat, the store key opens door 2, the shovel, the meat in
// the box feeds the dog, the shovel digs up the gate key at the dig site, and the gate key opens
// the main gate to the ending. The wiring of each step (key numbers, revealed objects, the
// buttons) is the house's content; the taps themselves are tested with the interaction ray.
#include <gtest/gtest.h>

#include "engine/prefs.h"
#include "engine/scene.h"
#include "game/game_world.h"
#include "tasks/DogController.h"
#include "tasks/GroundDigging.h"
#include "tasks/MeatBox.h"
#include "world/doors/DoorScript.h"
#include "world/doors/DoorsController.h"
#include "world/doors/KeyScript.h"
#include "world/inventory/InventoryManager.h"
#include "world/pickup/PickupableObject.h"
#include "world/pickup/SmoothRotate.h"
#include "world/props/CarpetAnimation.h"

namespace {

class HouseRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.LoadScene("GamePlay")) << w.error();
    w.Step(2);
    inventory = InventoryManager::Instance.get();
    ASSERT_NE(inventory, nullptr);
  }
  // Picks the key up as its tap does, and selects it in the strip.
  void Take(const std::string& path) {
    engine::SceneObject* o = w.Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path << " is not there to take";
    auto* key = o->GetComponent<KeyScript>();
    ASSERT_NE(key, nullptr) << path;
    inventory->AddKeyToInventory(nullptr, nullptr, key->keyID, key->keyName, o);
    inventory->SelectKey(key->keyID);
  }
  void Open(const std::string& path) {
    auto* door = w.Find(path)->GetComponent<DoorScript>();
    ASSERT_NE(door, nullptr) << path;
    door->PlayAnimatedObject();
    w.Step(60);  // the padlock's half second
  }
  gametest::GameWorld w;
  InventoryManager* inventory = nullptr;
};

TEST_F(HouseRouteTest, TheKeysOfTheRouteOpenTheWayToTheGate) {
  // 1-2: the carpet and door 1.
  w.Find("House/BoyRoom/Carpet")->GetComponent<CarpetAnimation>()->FoldCarpet();
  Take("House/BoyRoom/RoomKey");
  Open("House/BoyRoom/Door1");
  EXPECT_EQ(engine::Prefs::GetInt("Door_1", 0), 1) << "door 1 opens with the room key";
  // 3: the vase, turned upside down while inspected, lets the store key drop out.
  engine::SceneObject* vase = w.Find("House/Hall/Vase");
  vase->GetComponent<PickupableObject>()->PickUp();
  w.Step(2);
  vase->GetComponent<SmoothRotate>()->Turn({0, 180});
  w.Step(120);
  ASSERT_TRUE(vase->GetComponent<SmoothRotate>()->hasKeyDropped);
  engine::SceneObject* storeKey = nullptr;
  for (engine::SceneObject* o : engine::Runtime::Get().objects())
    if (o && o->activeInHierarchy())
      if (auto* k = o->GetComponent<KeyScript>(); k && k->keyID == 2) storeKey = o;
  ASSERT_NE(storeKey, nullptr) << "the store key came out of the vase";
  vase->GetComponent<PickupableObject>()->ResetObject();
  inventory->AddKeyToInventory(nullptr, nullptr, 2, "Store key", storeKey);
  // 4: the fridge and the meat.
  w.Find("House/Kitchen/FridgeDoor")->GetComponent<DoorsController>()->ToggleDoor();
  w.Step(40);
  Take("House/Kitchen/Meat");
  // 5-6: door 2 with the store key, the shovel.
  inventory->SelectKey(2);
  Open("House/StoreRoom/Door2");
  EXPECT_EQ(engine::Prefs::GetInt("Door_2", 0), 1) << "door 2 opens with the store key";
  Take("House/StoreRoom/Shovel");
  // 7: the meat in the box: the dog goes to eat.
  inventory->SelectKey(7);
  w.Find("House/Garden/MeatBox")->GetComponent<MeatBox>()->EnableMeat();
  w.Step(2);
  EXPECT_TRUE(w.Find("House/Garden/MeatPoint/MeatInBowl")->activeSelf()) << "the meat is in the bowl";
  // 8-9: at the dig site with the shovel in hand the Dig button shows; digging gives the gate key.
  inventory->SelectKey(8);
  w.Find("Player")->transform()->setPosition({-13.5f, 0.1f, 8.6f});
  w.Step(10);
  engine::SceneObject* dig = w.Find("UI/DigButton");
  ASSERT_TRUE(dig->activeSelf()) << "the Dig button shows at the site with the shovel";
  w.Find("House/Garden/DigSite")->GetComponent<GroundDigging>()->StartGroundDigging();
  w.Step(2);
  Take("House/Garden/DigSite/GateKey");
  // 10: the gate key opens the main gate; the ending follows.
  Open("House/Garden/MainGate");
  w.Step(180);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "EndingCutScene");
}

}  // namespace
