// The meat box: the two refusals, the meat put down (record saved before the dog's walk, its
// areas off, the dog walking to the meat and eating), and what a saved record brings back.
#include "tasks/MeatBox.h"

#include <gtest/gtest.h>

#include "engine/animation.h"
#include "engine/prefs.h"
#include "tasks/DogController.h"
#include "world/tap_world.h"

namespace {

using taptest::kDt;
using taptest::TapWorld;
using taptest::Vector3;

// Must match MeatID and the id of FridgeMeat in the scene below.
constexpr int kMeat = 7;
// Must match the Bowl's position in the scene, which is also the dog's MeatPosition and so the end
// of its walk.
constexpr Vector3 kBowl{2, 0, 4};

// The meat in the bowl starts inactive and the dog area active, so both changes are visible when
// the meat is put down. The dog starts at x = -2 and the bowl is at x = 2, a straight walk of 4
// units.
const std::string kYard = taptest::Box("Box", "Meat", {0, 1, 1.5f},
                                       R"(,{"type": "MeatBox", "_dogController": {"ref": "Dog"}, "Meat": {"ref": "Bowl/Meat"},
                                          "MeatID": 7, "DetectingColliders": [{"ref": "Area"}]})") +
                          R"(,{"name": "Bowl", "position": [2, 0, 4], "children": [{"name": "Meat", "active": false}]},
    {"prefab": "prefabs/dog/Dog", "position": [-2, 0, 4], "overrides": {"": {"DogController": {"MeatPosition": {"ref": "Bowl"}}}}},
    {"prefab": "prefabs/dog/DogTriggerArea", "name": "Area", "position": [0, 0, 6],
     "overrides": {"": {"DogTriggerArea": {"_DogController": {"ref": "Dog"}}}}})" +
                          taptest::Key("FridgeMeat", 7, {3, 1, 3});

class MeatBoxTest : public ::testing::Test {
 protected:
  TapWorld world;
  void Load() { ASSERT_TRUE(world.Load(kYard)) << world.error(); }
  DogController& dog() { return *DogController::Instance.get(); }
  bool AreaOn() { return world.Find("Area")->activeSelf(); }
  bool MeatShown() { return world.Find("Bowl/Meat")->activeSelf(); }
  // Lists the animation states traced for the dog in the order they were played, leaving out those
  // of other objects.
  std::vector<std::string> DogStates() {
    std::vector<std::string> out;
    for (const auto& e : world.trace().OfKind("anim"))
      if (e["object"] == "Dog") out.push_back(e["state"].get<std::string>());
    return out;
  }
};

TEST_F(MeatBoxTest, WithoutTheMeatSelectedItAsksForItAndNothingChanges) {
  struct Case {
    bool held;
    const char* text;
  } cases[] = {{false, "I need to find meat"}, {true, "Please select meat from inventory"}};
  for (const Case& c : cases) {
    TapWorld w;
    ASSERT_TRUE(w.Load(kYard)) << w.error();
    // An unrelated key is held in both cases, so the refusal depends on the meat and not on an
    // empty inventory. Adding the meat does not select it, which is what the second message is
    // about.
    w.Inventory().AddKeyToInventory(nullptr, nullptr, 1, "Room key", nullptr);
    if (c.held) w.Inventory().AddKeyToInventory(nullptr, nullptr, kMeat, "Meat", nullptr);
    // Drops what loading and filling the inventory traced, so that only the tap's effects are left
    // to check.
    w.trace().Clear();
    w.Tap({960, 540});
    EXPECT_EQ(w.Messages(), (std::vector<std::string>{c.text}));
    EXPECT_FALSE(engine::Prefs::HasKey(MeatBox::PrefsKey));
    EXPECT_EQ(w.Inventory().Holds(kMeat), c.held);
    EXPECT_TRUE(w.Find("Area")->activeSelf());
  }
}

TEST_F(MeatBoxTest, TheMeatPutDownIsSavedBeforeTheDogWalksToItAndEats) {
  Load();
  world.Inventory().AddKeyToInventory(nullptr, nullptr, kMeat, "Meat", nullptr);
  const Vector3 start = world.Find("Dog")->transform()->position();
  world.trace().Clear();
  // Called directly, without a tap or a selection, and no frame is stepped before the next checks:
  // the record, the inventory and the areas must all be settled within the call.
  world.Find("Box")->GetComponent<MeatBox>()->EnableMeat();
  EXPECT_EQ(engine::Prefs::GetString(MeatBox::PrefsKey), R"({"isEating":true,"isMeatActive":true})");
  EXPECT_EQ(world.Find("Dog")->transform()->position(), start) << "saved before the first step of the walk";
  EXPECT_FALSE(world.Inventory().Holds(kMeat));
  EXPECT_TRUE(MeatShown());
  EXPECT_FALSE(AreaOn());
  // The walk takes 2 seconds, which leaves one more for the dog to arrive and begin eating.
  world.StepSeconds(3.0f, kDt);  // 4 units at 2 units a second
  EXPECT_EQ(world.Find("Dog")->transform()->position(), kBowl);
  const auto states = DogStates();
  // Stops the test here if nothing was traced, since front() and back() need a non-empty list.
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.front(), "Walking");
  EXPECT_EQ(states.back(), "Eat");
}

// Only a record with isEating set moves the dog, turns the area off and hides the fridge's meat;
// isMeatActive alone just shows the meat in the bowl. A truncated record must end up the same as
// no record.
TEST_F(MeatBoxTest, ASavedRecordBringsBackWhatItSays) {
  struct Case {
    const char* what;
    const char* record;  // null: no record
    bool eats, meat, area;  // the fridge's meat lies there unless the dog ate it: !eats
  } cases[] = {
      {"fed", R"({"isEating":true,"isMeatActive":true})", true, true, false},
      {"meat shown, not eaten", R"({"isEating":false,"isMeatActive":true})", false, true, true},
      {"no record", nullptr, false, false, true},
      {"unreadable", "{\"isEating\":tru", false, false, true},
  };
  for (const Case& c : cases) {
    TapWorld w;
    // Stored before the scene loads, because the box restores its state from it on starting up.
    // The "no record" case stores nothing, so it relies on a new TapWorld not keeping the previous
    // case's record.
    if (c.record) engine::Prefs::SetString(MeatBox::PrefsKey, c.record);
    ASSERT_TRUE(w.Load(kYard)) << w.error();
    // Long enough for a whole walk to the bowl, so a dog that should stay put is also given the
    // time to go wrong.
    w.StepSeconds(3.0f, kDt);
    EXPECT_EQ(w.Find("Dog")->transform()->position() == kBowl, c.eats) << c.what;
    EXPECT_EQ(w.Find("Bowl/Meat")->activeSelf(), c.meat) << c.what;
    EXPECT_EQ(w.Find("Area")->activeSelf(), c.area) << c.what;
    EXPECT_EQ(w.Find("FridgeMeat")->activeSelf(), !c.eats) << c.what;
  }
  // The unreadable one says so and is treated as absent.
  TapWorld w;
  engine::Prefs::SetString(MeatBox::PrefsKey, "not a record");
  ASSERT_TRUE(w.Load(kYard)) << w.error();
  EXPECT_TRUE(w.log().Contains(engine::LogLevel::Warning, "dog state could not be read"));
}

}  // namespace
