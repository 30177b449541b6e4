// Broken and hostile content files, each once found to crash the sim: every one must end in
// one clear line naming the file and the fault (exit 2), or in a run that goes on and says so.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/sim_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Joins `depth` copies of `open`, then `inner`, then `depth` copies of `close`, so Nested(2, "[",
// "1", "]") gives [[1]]. It loops instead of recursing, so the test process itself uses no deep
// stack at the depth of 100000 asked for below.
std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
  std::string s;
  // The cast comes before the multiplication so that the product is worked out in size_t. For
  // 100000 pairs of brackets around "1" this reserves 100000 * 2 + 1 = 200001 bytes in one go.
  s.reserve(static_cast<size_t>(depth) * (open.size() + close.size()) + inner.size());
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// A content folder of the test's own: the real content's folders, its own scenes/ and
// prefabs/t/, and a build list naming no scene.
class BadContent : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so each one gets a fresh folder. scenes/ and prefabs/
  // have to be real directories here: what a test writes into them must land in the temporary
  // folder and not, through a link, in the real content.
  void SetUp() override {
    root_ = testsupport::MakeTempDir("sneakout-bad-");
    fs::create_directories(root_ / "scenes");
    fs::create_directories(root_ / "prefabs" / "t");
    // The links made below store paths built from this one. A relative path would be resolved from
    // the folder the link lies in, so SNEAKOUT_CONTENT has to be absolute.
    const fs::path real = SNEAKOUT_CONTENT;
    for (auto& e : fs::directory_iterator(real)) {
      const auto name = e.path().filename();
      // These two are replaced, not linked. Opening a linked build.json for writing would follow
      // the link and truncate the real build list.
      if (name == "scenes" || name == "build.json") continue;
      if (name == "prefabs") {
        // Prefabs are linked one level down, which leaves room for the test's own t/ beside them.
        // create_symlink throws when the name is taken, so the real prefabs folder must have no
        // entry called t.
        for (auto& p : fs::directory_iterator(e.path())) fs::create_symlink(p.path(), root_ / "prefabs" / p.path().filename());
        continue;
      }
      fs::create_symlink(e.path(), root_ / name);
    }
    Write("build.json", R"({"scenes": []})");
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the real content stays in
  // place.
  void TearDown() override { fs::remove_all(root_); }

  // Replaces a file that is already there and creates the folders above it as needed. Binary mode
  // keeps the bytes as given, and the temporary stream closes at the end of its statement, so the
  // text is on disk before the sim starts. Don't use it on a path that SetUp linked: the write
  // would go through to the real file.
  void Write(const std::string& relative, const std::string& text) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  e2e::SimRun Sim(const std::string& args) { return e2e::RunSim("--content " + root_.string() + " " + args); }

  fs::path root_;
};

// One row of the table: the files to write, the sim's arguments, and what must come of the run.
// Status 2 is a refusal, status 0 a run that goes on in spite of the fault.
struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // content-relative path, text
  // INPUT stands for the full path of moves.jsonl and ROOT for the content folder. The test puts
  // both in, since the temporary path isn't known when the table is built.
  const char* args;
  int status;
  // Must hold at least one fragment. The first one picks the line, the others have to be found in
  // that same line, so the first should be the most telling.
  std::vector<std::string> said;  // fragments of one stderr line (or of the trace, for status 0)
};

// Used for both boxes of the far-away case, so that only the position of the second one is out of
// the ordinary.
const std::string kBox = R"({"type": "BoxCollider", "size": [20, 0.2, 10]})";

// A canvas with one button whose click list is `call`.
std::string ClickScene(const std::string& call) {
  // `call` goes in as the text of one JSON value. The button is the canvas's first child and
  // Button its second component, so faults in the call are reported under
  // $.objects[0].children[0].components[1].onClick[0].
  return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Button", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [)" +
         call + "]}]}]}]}";
}

// The numbers are picked to fail at different stages. 1e400 is beyond a double, so reading the
// JSON already fails. 1e39 fits a double but not a float, whose largest value is about 3.4e38.
// 3e38 fits a float too, so that scene loads and the trouble only shows when the navigation mesh
// is built. 4294967297 is 2^32 + 1, which cut to 32 bits would pass for a harmless 1.
std::vector<Case> Cases() {
  return {
      {"NumberTooLargeForADoubleInAScene",
       {{"scenes/Big.json", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})"}},
       "--scene Big --frames 1", 2, {"scenes/Big.json", "number overflow"}},
      {"NumberTooLargeForADoubleInAPrefab",
       {{"scenes/Uses.json", R"({"objects": [{"prefab": "prefabs/t/Big"}]})"},
        {"prefabs/t/Big.json", R"({"name": "Big", "scale": [1, 1e400, 1]})"}},
       "--scene Uses --frames 1", 2, {"scenes/Uses.json", "$.objects[0]", "prefabs/t/Big.json", "number overflow"}},
      {"NumberTooLargeForADoubleInAnInputScript",
       {{"scenes/Empty.json", R"({"objects": []})"}, {"moves.jsonl", R"({"frame": 1, "mouseMove": [1e400, 0]})"}},
       "--scene Empty --frames 1 --input INPUT", 2, {"moves.jsonl:1", "number overflow"}},
      {"FieldValueNestedVeryDeep",
       {{"scenes/Deep.json", R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "size": )" +
                                 Nested(100000, "[", "1", "]") + "}]}]}"}},
       "--scene Deep --frames 1", 2, {"scenes/Deep.json", "nested deeper than 128 levels"}},
      {"ChildrenNestedVeryDeep",
       {{"scenes/Tree.json", R"({"objects": [)" + Nested(100000, R"({"name": "n", "children": [)", "", "]}") + "]}"}},
       "--scene Tree --frames 1", 2, {"scenes/Tree.json", "nested deeper than 128 levels"}},
      {"PrefabThatContainsItself",
       {{"scenes/Loop.json", R"({"objects": [{"prefab": "prefabs/t/Self"}]})"},
        {"prefabs/t/Self.json", R"({"name": "Self", "children": [{"prefab": "prefabs/t/Self"}]})"}},
       "--scene Loop --frames 1", 2, {"scenes/Loop.json", "includes itself: prefabs/t/Self > prefabs/t/Self"}},
      {"PrefabThatContainsItselfThroughAnother",
       {{"scenes/Loop.json", R"({"objects": [{"prefab": "prefabs/t/A"}]})"},
        {"prefabs/t/A.json", R"({"name": "A", "children": [{"prefab": "prefabs/t/B"}]})"},
        {"prefabs/t/B.json", R"({"name": "B", "children": [{"name": "C", "children": [{"prefab": "prefabs/t/A"}]}]})"}},
       "--scene Loop --frames 1", 2,
       {"scenes/Loop.json", "prefab \"prefabs/t/A\" includes itself: prefabs/t/A > prefabs/t/B > prefabs/t/A"}},
      {"OverrideTargetWithANumberForAName",
       {{"scenes/Over.json", R"({"objects": [{"prefab": "prefabs/t/P", "overrides": {"Lid": {"active": false}}}]})"},
        {"prefabs/t/P.json", R"({"name": "P", "children": [{"name": 5}, {"name": "Box"}]})"}},
       "--scene Over --frames 1", 2, {"scenes/Over.json", "$.objects[0].overrides.Lid", "has no child \"Lid\""}},
      {"OverrideTargetWithANumberForAComponentType",
       {{"scenes/Over.json", R"({"objects": [{"prefab": "prefabs/t/P", "overrides": {"": {"BoxCollider": {"isTrigger": true}}}}]})"},
        {"prefabs/t/P.json", R"({"name": "P", "components": [{"type": 7}]})"}},
       "--scene Over --frames 1", 2, {"scenes/Over.json", "has no BoxCollider component"}},
      {"StaticBoxFarBeyondTheGrid",
       {{"scenes/Far.json", R"({"settings": {"navigation": true}, "objects": [{"name": "Floor", "components": [)" + kBox +
                                R"(]}, {"name": "Far", "position": [3e38, 0, 0], "components": [)" + kBox + "]}]}"}},
       "--scene Far --frames 1", 0, {"scene \"Far\": no navigation mesh: geometry spans"}},
      {"LayerBeyondTheIntegerRange",
       {{"scenes/Layer.json", R"({"objects": [{"name": "A", "layer": 4294967297}]})"}},
       "--scene Layer --frames 1", 2, {"scenes/Layer.json", "$.objects[0].layer", "4294967297"}},
      {"FieldIntegerBeyondItsRange",
       {{"scenes/Int.json", R"({"objects": [{"name": "A", "components": [{"type": "Camera", "cullingMask": 4294967297}]}]})"}},
       "--scene Int --frames 1", 2, {"scenes/Int.json", "$.objects[0].components[0].cullingMask", "expected an integer from"}},
      {"FloatThatOverflows",
       {{"scenes/Float.json", R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})"}},
       "--scene Float --frames 1", 2, {"scenes/Float.json", "$.objects[0].position[0]", "within a float's range"}},
      // Click calls and the services file read through the same helpers as every other file.
      {"UnknownMemberInAClickCall",
       {{"scenes/Click.json", ClickScene(R"({"target": "Canvas", "method": "Hide", "args": [1]})")}},
       "--scene Click --frames 1", 2,
       {"scenes/Click.json", "$.objects[0].children[0].components[1].onClick[0].args",
        "unknown member \"args\" (expected target, method)"}},
      {"WrongTypeInAClickCall",
       {{"scenes/Click.json", ClickScene(R"({"target": {"ref": "Canvas", "component": 3}, "method": "Hide"})")}},
       "--scene Click --frames 1", 2,
       {"scenes/Click.json", "onClick[0].target.component", "expected a component type name, got 3"}},
      {"UnknownMemberInTheServicesFile",
       {{"scenes/Empty.json", R"({"objects": []})"}, {"svc.json", R"({"direct": {"units": {"A": {"fil": true}}}})"}},
       "--scene Empty --frames 1 --services ROOT/svc.json", 2,
       {"svc.json", "$.direct.units.A.fil: unknown member \"fil\" (expected comment, fill"}},
      {"WrongTypeInTheServicesFile",
       {{"scenes/Empty.json", R"({"objects": []})"}, {"svc.json", R"({"remote": {"timeout": "soon"}})"}},
       "--scene Empty --frames 1 --services ROOT/svc.json", 2,
       {"svc.json", "$.remote.timeout: expected a number of seconds, got \"soon\""}},
      {"PrefabKeyAtAPrefabsRoot",
       {{"scenes/Root.json", R"({"objects": [{"prefab": "prefabs/t/Variant"}]})"},
        {"prefabs/t/Variant.json", R"({"prefab": "prefabs/t/Plain", "name": "Variant"})"},
        {"prefabs/t/Plain.json", R"({"name": "Plain"})"}},
       "--scene Root --frames 1", 2, {"scenes/Root.json", "prefab \"prefabs/t/Variant\" has \"prefab\" at its root"}},
  };
}

// All cases share one test and so one content folder. The checks are EXPECT, not ASSERT, so that a
// failing case still reaches the clean-up at the end of the loop and the cases after it still run.
TEST_F(BadContent, EachEndsInOneLineNamingTheFileAndTheFault) {
  for (const Case& c : Cases()) {
    // Adds the case's name to each failure message in this pass, which the shared test name can't
    // tell.
    SCOPED_TRACE(c.name);
    for (auto& [file, text] : c.files) Write(file, text);
    std::string args = c.args;
    // The search minds upper and lower case, so the option --input itself is not matched, only the
    // placeholder after it.
    if (auto at = args.find("INPUT"); at != std::string::npos) args.replace(at, 5, (root_ / "moves.jsonl").string());
    // Looks for five characters but replaces four: the slash stays and joins the folder to the
    // file name, as in ROOT/svc.json.
    if (auto at = args.find("ROOT/"); at != std::string::npos) args.replace(at, 4, root_.string());
    const e2e::SimRun run = Sim(args);
    EXPECT_EQ(run.status, c.status) << run.errors;
    // One line says it all: find the line that holds the first fragment and hold it to the rest.
    std::string line;
    // Takes the first line that holds the first fragment. When there is none, `line` stays empty
    // and each fragment fails below, with the whole error text printed.
    std::istringstream lines(run.errors);
    for (std::string l; std::getline(lines, l);)
      if (l.find(c.said.front()) != std::string::npos && line.empty()) line = l;
    for (const std::string& fragment : c.said) EXPECT_NE(line.find(fragment), std::string::npos) << run.errors;
    // A refusal must be exactly one line, ended by its newline. A run that goes on may print other
    // lines as well, so it isn't counted.
    if (c.status == 2) {
      EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
    // Several cases reuse names such as scenes/Loop.json, and a prefab left behind could be found
    // by a later case. The emptied folders may stay.
    for (auto& [file, text] : c.files) fs::remove(root_ / file);
  }
}

// The byte 0xFF can't occur in UTF-8, and the trace is JSON, which has to be valid UTF-8. The
// bytes EF BF BD looked for below are the replacement character U+FFFD, expected in place of the
// bad byte.
TEST_F(BadContent, InvalidUtf8InALogLineIsReplacedInTheTrace) {
  // A scene file whose name is not UTF-8: the lines that name the scene carry the bytes.
  Write("scenes/Caf\xff.json", R"({"objects": [{"name": "A"}]})");
  // The scene is given by its full path here, not by its name as in the cases above.
  const e2e::SimRun run = Sim("--scene " + (root_ / "scenes/Caf\xff.json").string() + " --frames 3 --trace -v");
  ASSERT_EQ(run.status, 0) << run.errors;
  bool replaced = false;
  // value() with a default lets events without a "text" member pass by; an absent key raises no
  // exception.
  for (const auto& e : run.events)
    if (e.value("event", "") == "log" && e.value("text", "").find("Caf\xEF\xBF\xBD") != std::string::npos) replaced = true;
  EXPECT_TRUE(replaced) << run.other;
}

// Three scenes with different faults and one good scene in the same folder. The check must not
// stop at the first fault, and one good scene must not turn the exit status to 0.
TEST_F(BadContent, CheckListsEveryBrokenFileAndGoesOn) {
  Write("scenes/A.json", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})");
  Write("scenes/B.json", R"({"objects": [{"prefab": "prefabs/t/Self"}]})");
  Write("prefabs/t/Self.json", R"({"name": "Self", "children": [{"prefab": "prefabs/t/Self"}]})");
  Write("scenes/C.json", R"({"objects": [{"name": "C", "layer": 4294967297}]})");
  Write("scenes/Good.json", R"({"objects": [{"name": "Fine"}]})");
  const e2e::SimRun run = Sim("--check");
  EXPECT_EQ(run.status, 2) << run.errors;
  // Here the fragments may lie on different lines, since each broken file has a report of its own.
  for (const char* said : {"scenes/A.json", "number overflow", "scenes/B.json", "includes itself", "scenes/C.json", "layer"})
    EXPECT_NE(run.errors.find(said), std::string::npos) << said << "\n" << run.errors;
  // The good scene comes after the three others by name, and its "ok" line is looked for in the
  // other output, apart from the errors.
  EXPECT_NE(run.other.find("ok Good"), std::string::npos) << run.other;
}

}  // namespace
