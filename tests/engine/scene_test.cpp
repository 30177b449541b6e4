// Scene files, prefabs, strict loading, the async activation gate, Instantiate and records.
#include <gtest/gtest.h>

#include <limits>

#include <fstream>

#include "engine/content.h"
#include "engine/json.h"
#include "engine/physics.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/testing.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

// A component with a field of each kind these tests load: numbers, text, a vector, references to
// an object and to a component, and a list. The names passed in Reflect are the JSON keys, and the
// same list of fields serves loading, overrides and Instantiate.
class Holder : public Behaviour {
 public:
  float timer = 20.0f;  // code default
  int count = 0;
  std::string text;
  Vector3 point;
  Ref<SceneObject> target;
  Ref<Holder> other;
  std::vector<Ref<SceneObject>> list;
  // Shared by the instances and filled in the order they wake. It outlives a test, so SetUp clears
  // it.
  static inline std::vector<std::string> woke;
  void Reflect(Reflector& r) override {
    r.field("timer", timer);
    r.field("count", count);
    r.field("text", text);
    r.field("point", point);
    r.field("target", target);
    r.field("other", other);
    r.field("list", list);
  }
  void Awake() override { woke.push_back(gameObject()->name()); }
};

// A temporary content folder with a prefab and a scene list.
class SceneTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  // The order matters: the component type is registered before a scene names it, and the files are
  // written before the root is set and the build settings are read from them.
  void SetUp() override {
    ComponentRegistry::Global().Register<Holder>("Holder");
    Holder::woke.clear();
    dir = testsupport::MakeTempDir("sneakout-scene-test-");
    std::filesystem::create_directories(dir / "prefabs");
    std::filesystem::create_directories(dir / "scenes");
    // References starting with a dot are resolved inside the prefab instance, from its root:
    // "./Eyes" is the child, and "." used on the child means the root object.
    Write("prefabs/Guard.json", R"({"name": "Guard", "tag": "Enemy",
      "components": [{"type": "Holder", "timer": 5, "target": {"ref": "./Eyes"}}],
      "children": [{"name": "Eyes", "components": [{"type": "Holder", "count": 1, "other": {"ref": "."}}]}]})");
    // The position in this list is the build index, so First is 0 and Second is 1.
    Write("build.json", R"({"scenes": ["First", "Second"]})");
    Write("scenes/First.json", R"({"objects": [{"name": "One"}]})");
    Write("scenes/Second.json", R"({"objects": [{"name": "Two"}]})");
    Content::SetRoot(dir);
    std::string error;
    ASSERT_TRUE(SceneManager::LoadBuildSettings(error)) << error;
  }
  void TearDown() override {
    Content::SetRoot("");
    std::filesystem::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before
  // anything reads it. The subfolders must exist by then.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  engine::testing::World world;
};

TEST_F(SceneTest, FieldsReferencesAndDefaultsAreRead) {
  // Boy refers to itself, so the reference must resolve to an object from the same load. A path
  // names an object, and a field that refers to a component gets that object's component.
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "House", "children": [{"name": "Mother", "tag": "Enemy", "position": [1, 2, 3]}]},
    {"name": "Boy", "components": [{"type": "Holder", "count": 3, "text": "hi", "point": [1, 0, 2],
       "target": {"ref": "House/Mother"}, "other": {"ref": "Boy"},
       "list": [{"ref": "House"}, null, {"ref": "House/Mother"}]}]}
  ]})")) << world.error();
  auto* h = world.Find("Boy")->GetComponent<Holder>();
  EXPECT_FLOAT_EQ(h->timer, 20.0f) << "absent fields keep the code default";
  EXPECT_EQ(h->count, 3);
  EXPECT_EQ(h->text, "hi");
  EXPECT_EQ(h->point, Vector3(1, 0, 2));
  EXPECT_EQ(h->target.get(), world.Find("House/Mother"));
  EXPECT_EQ(h->other.get(), h);
  // The null entry keeps its place in the list, so the count is three, not two.
  ASSERT_EQ(h->list.size(), 3u);
  EXPECT_EQ(h->list[1].get(), nullptr);
  EXPECT_EQ(world.Find("House/Mother")->tag(), "Enemy");
  EXPECT_EQ(world.Find("House/Mother")->transform()->position(), Vector3(1, 2, 3));
}

TEST_F(SceneTest, PrefabInstancesTakeOverridesAndResolveTheirOwnReferences) {
  // Both objects come from one prefab. G1 keeps the prefab's timer of 5; the overrides of G2 reach
  // its root, whose timer becomes 9, and its child by path.
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"prefab": "prefabs/Guard", "name": "G1", "position": [5, 0, 0]},
    {"prefab": "prefabs/Guard", "name": "G2",
     "overrides": {"": {"Holder": {"timer": 9}}, "Eyes": {"active": false, "Holder": {"count": 7}}}}
  ]})")) << world.error();
  auto* g1 = world.Find("G1")->GetComponent<Holder>();
  auto* g2 = world.Find("G2")->GetComponent<Holder>();
  EXPECT_FLOAT_EQ(g1->timer, 5.0f);
  EXPECT_FLOAT_EQ(g2->timer, 9.0f);
  EXPECT_EQ(g1->target.get(), world.Find("G1/Eyes"));
  EXPECT_EQ(g2->target.get(), world.Find("G2/Eyes"));
  EXPECT_EQ(world.Find("G2/Eyes")->GetComponent<Holder>()->count, 7);
  // The child of G2 points at the root of G2, not at G1 or at the prefab itself.
  EXPECT_EQ(world.Find("G2/Eyes")->GetComponent<Holder>()->other.get(), g2);
  EXPECT_FALSE(world.Find("G2/Eyes")->activeSelf());
  EXPECT_EQ(world.Find("G1")->transform()->position(), Vector3(5, 0, 0));
  // Inactive objects do not wake.
  EXPECT_EQ(Holder::woke, (std::vector<std::string>{"G1", "Eyes", "G2"}));
}

struct BadCase {
  const char* name;
  const char* scene;
  const char* path;      // JSON path the error must name
  const char* fragment;  // what was expected
};

// The test framework finds this function by argument type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class SceneErrorTest : public SceneTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SceneErrorTest, FailsNamingFileJsonPathAndWhatWasExpected) {
  const BadCase& c = GetParam();
  // A good scene is loaded first, so the test can show that the failed load did not tear it down.
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [{"name": "Keep"}]})", "Before"));
  EXPECT_FALSE(world.LoadSceneJson(c.scene, "scenes/Broken.json"));
  EXPECT_NE(world.error().find("scenes/Broken.json"), std::string::npos) << world.error();
  EXPECT_NE(world.error().find(c.path), std::string::npos) << world.error();
  EXPECT_NE(world.error().find(c.fragment), std::string::npos) << world.error();
  EXPECT_NE(world.Find("Keep"), nullptr) << "a failed load leaves the current scene alone";
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Before");
}

// Each entry breaks one thing and gives the JSON path where the error must be reported, for
// example the component for an unknown field but the field itself for a wrong type. The last
// argument turns the case name into the test name, so names must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrorTest,
    ::testing::Values(
        BadCase{"UnknownField", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "timr": 1}]}]})",
                "$.objects[0].components[0]", "unknown field \"timr\""},
        BadCase{"WrongType", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "count": "x"}]}]})",
                "$.objects[0].components[0].count", "expected an integer"},
        BadCase{"BadReference",
                R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Holder", "target": {"ref": "Nope/X"}}]}]}]})",
                "$.objects[0].children[0].components[0].target", "no object at \"Nope/X\""},
        BadCase{"UnknownComponent", R"({"objects": [{"name": "A", "components": [{"type": "Nothing"}]}]})",
                "$.objects[0].components[0]", "unknown component type \"Nothing\""},
        BadCase{"MissingPrefab", R"({"objects": [{"prefab": "prefabs/None"}]})", "$.objects[0]",
                "cannot read prefab"},
        BadCase{"BadOverride", R"({"objects": [{"prefab": "prefabs/Guard", "overrides": {"Ears": {}}}]})",
                "$.objects[0].overrides.Ears", "has no child \"Ears\""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SceneTest, LoadSceneReplacesAtTheStartOfTheNextFrame) {
  ASSERT_TRUE(world.LoadScene("First")) << world.error();
  EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 0);
  SceneObject* kept = world.Create("Kept");
  // Marks the object to survive the scene change; the check after the step expects the same
  // pointer, not a copy.
  DontDestroyOnLoad(kept);
  // The request is only queued: the old scene is still there on the next line, and the swap
  // happens during Step.
  SceneManager::LoadScene(1);
  EXPECT_NE(world.Find("One"), nullptr);
  world.Step(1);
  EXPECT_EQ(world.Find("One"), nullptr);
  EXPECT_NE(world.Find("Two"), nullptr);
  EXPECT_EQ(world.Find("Kept"), kept);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Second");
  // Two events, one for loading First and one for Second.
  ASSERT_EQ(world.trace().OfKind("scene").size(), 2u);
  EXPECT_EQ(world.trace().OfKind("scene").back()["name"], "Second");
}

TEST_F(SceneTest, AsyncLoadWaitsAtItsActivationGate) {
  ASSERT_TRUE(world.LoadScene("First"));
  auto op = SceneManager::LoadSceneAsync("Second");
  // The gate is closed before a frame runs, since the load could otherwise activate during the
  // steps below.
  op->allowSceneActivation = false;
  world.Step(5);
  // Progress stops at 0.9 while the gate is closed; the rest belongs to the activation.
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_NE(world.Find("One"), nullptr);
  op->allowSceneActivation = true;
  // Opening the gate does not swap the scene by itself. That takes the next frame.
  EXPECT_EQ(world.Find("Two"), nullptr);
  world.Step(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_NE(world.Find("Two"), nullptr);
  EXPECT_EQ(world.Find("One"), nullptr);
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndNothingChanges) {
  ASSERT_TRUE(world.LoadScene("First"));
  SceneManager::LoadScene("Missing");
  // Only indices 0 and 1 exist in the build list. Both bad requests are logged, and the running
  // scene stays.
  SceneManager::LoadScene(7);
  world.Step(1);
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Missing"));
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "build index 7"));
  EXPECT_NE(world.Find("One"), nullptr);
}

TEST_F(SceneTest, InstantiateCopiesFieldsAndPointsInnerReferencesAtTheCopy) {
  // The override points one reference at an object outside the prefab instance, so the copy has
  // both an inner and an outer reference to handle.
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [{"name": "Outside", "components": [{"type": "Holder"}]},
    {"prefab": "prefabs/Guard", "name": "G", "overrides": {"": {"Holder": {"other": {"ref": "Outside"}}}}}]})"))
      << world.error();
  // Loading already woke the original objects; clearing leaves only the names added by the copy.
  Holder::woke.clear();
  SceneObject* copy = Instantiate(world.Find("G"));
  ASSERT_NE(copy, nullptr);
  auto* h = copy->GetComponent<Holder>();
  EXPECT_FLOAT_EQ(h->timer, 5.0f);
  EXPECT_EQ(h->target.get(), copy->transform()->Find("Eyes")->gameObject()) << "inner reference remapped";
  EXPECT_EQ(h->other.get(), world.Find("Outside")->GetComponent<Holder>()) << "outer reference kept";
  EXPECT_EQ(copy->transform()->Find("Eyes")->gameObject()->GetComponent<Holder>()->other.get(), h);
  // Only the root of the copy gets the suffix, and it wakes before its child.
  EXPECT_EQ(Holder::woke, (std::vector<std::string>{"G(Clone)", "Eyes"}));
}

TEST_F(SceneTest, EnabledSwitchIsReadForCollidersAndKeptByInstantiate) {
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "Door", "components": [{"type": "BoxCollider", "enabled": false}, {"type": "Holder", "enabled": false}]}
  ]})")) << world.error();
  auto* box = world.Find("Door")->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->enabled());
  EXPECT_FALSE(world.Find("Door")->GetComponent<Holder>()->enabled());
  SceneObject* copy = Instantiate(world.Find("Door"));
  EXPECT_FALSE(copy->GetComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(copy->GetComponent<Holder>()->enabled());

  // A MeshFilter cannot be switched off, so the key is an error here instead of being ignored.
  EXPECT_FALSE(world.LoadSceneJson(R"({"objects": [{"name": "A", "components": [{"type": "MeshFilter", "enabled": false}]}]})"));
  EXPECT_NE(world.error().find("no on/off switch"), std::string::npos) << world.error();
}

// ---- records ----

struct DogRecord {
  bool isEating = false;
  bool isMeatActive = false;
  void Reflect(Reflector& r) {
    r.field("isEating", isEating);
    r.field("isMeatActive", isMeatActive);
  }
};

// The field names are out of alphabetical order on purpose, so that sorted output would differ
// from declaration order.
struct OrderRecord {
  int zeta = 1;
  std::vector<int> alpha{2, 3};
  std::string mid = "m";
  void Reflect(Reflector& r) {
    r.field("zeta", zeta);
    r.field("alpha", alpha);
    r.field("mid", mid);
  }
};

TEST(RecordTest, WritesDeclarationOrderWithoutSpaceAndRoundTrips) {
  engine::testing::World world;
  DogRecord d{true, true};
  EXPECT_EQ(Json::ToJson(d), R"({"isEating":true,"isMeatActive":true})");
  DogRecord back;
  EXPECT_TRUE(Json::FromJson(R"({"isEating":true,"isMeatActive":true})", back));
  EXPECT_TRUE(back.isEating);
  EXPECT_TRUE(back.isMeatActive);
  // The zeta field comes first because Reflect visits it first, and no spaces are written.
  EXPECT_EQ(Json::ToJson(OrderRecord{}), R"({"zeta":1,"alpha":[2,3],"mid":"m"})");
}

struct MeasureRecord {
  float seconds = 0;
  int count = 0;
  bool seen = false;
  std::string note;
  void Reflect(Reflector& r) {
    r.field("seconds", seconds);
    r.field("count", count);
    r.field("seen", seen);
    r.field("note", note);
  }
};

TEST(RecordTest, ValuesJsonCannotHoldStillReadBack) {
  // The record combines an infinity with a string whose last byte is not valid UTF-8.
  engine::testing::World world;
  // No infinity in JSON: the largest float of that sign; bytes that are not UTF-8 as U+FFFD.
  MeasureRecord out{std::numeric_limits<float>::infinity(), 3, true, "lid\xff"};
  const std::string text = Json::ToJson(out);
  MeasureRecord back;
  ASSERT_TRUE(Json::FromJson(text, back)) << text;
  EXPECT_EQ(back.seconds, std::numeric_limits<float>::max());
  // These three bytes are the UTF-8 form of U+FFFD, which replaced the single bad byte.
  EXPECT_EQ(back.note, "lid\xEF\xBF\xBD");
  out.seconds = -std::numeric_limits<float>::infinity();
  ASSERT_TRUE(Json::FromJson(Json::ToJson(out), back));
  EXPECT_EQ(back.seconds, std::numeric_limits<float>::lowest());
}

TEST(RecordTest, NumbersOutOfTheirFieldsRangeAreMalformed) {
  engine::testing::World world;
  // The first and third numbers are 2^32 + 1, which would wrap to a plausible 1 if cut to 32 bits.
  // The second is one below the smallest int. 1e39 fits a double but not a float, and 1e400 fits
  // neither.
  for (const char* text : {R"({"count":4294967297})", R"({"count":-2147483649})", R"({"seen":4294967297})",
                           R"({"seconds":1e39})", R"({"seconds":1e400})", R"({"seen":2})"}) {
    // The record starts with values other than its defaults, so a reset can be told from a record
    // that was left alone.
    MeasureRecord r{1.0f, 7, true, "x"};
    world.log().Clear();
    EXPECT_FALSE(Json::FromJson(text, r)) << text;
    // The count is back to 0 even when the bad number is in another field, so a failure resets it
    // instead of keeping the old 7.
    EXPECT_EQ(r.count, 0) << text;
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Malformed record")) << text;
  }
}

TEST(RecordTest, MalformedTextGivesAnEmptyRecordAndALoggedError) {
  engine::testing::World world;
  // Covers empty text, broken syntax, a wrong top-level type, a wrong field type and an unknown
  // field name.
  for (const char* text : {"", "{", "not json", "[1,2]", R"({"isEating":"yes"})", R"({"isEaten":true})"}) {
    DogRecord d{true, true};
    // Clearing the log in each pass ensures that the error found below belongs to this text and
    // not to an earlier one.
    world.log().Clear();
    EXPECT_FALSE(Json::FromJson(text, d)) << text;
    EXPECT_FALSE(d.isEating) << text;
    EXPECT_FALSE(d.isMeatActive) << text;
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Malformed record")) << text;
  }
}

}  // namespace
