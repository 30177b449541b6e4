// `sneakout-sim --check` on small content folders with one fault each: the fault is named with
// its file and path, and the check exits 2; the same folder without the fault passes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "e2e/sim_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The environment variable wins; without it the path is relative to the working directory, so the
// test then has to be started where content/ lies.
fs::path RealContent() {
  const char* root = std::getenv("SNEAKOUT_CONTENT_DIR");
  return root ? fs::path(root) : fs::path("content");
}

// A walkable floor of 20 x 20 around the origin, a wall across it that leaves a 2 m gap at x > 8
// unless `closed`, the boy at (-5, 0, -5), her places and one objective.
std::string Scene(const std::string& extraObjects, bool closed = false, const std::string& roomPoint = "[5, 0, 5]",
                  const std::string& clip = "clips/Known") {
  // The wall is 18 wide and centred on x = -1, so it spans -10 to 8 and leaves 8 to 10 open.
  // Closed, it is 20 wide around 0 and spans the whole floor. The boy starts at z = -5 and the
  // objective lies at z = 6, so the way between them leads through the gap. The floor's top is at
  // y = -0.1 + 0.1 = 0, the height of the places. interactableLayer 8192 is 1 << 13.
  // `extraObjects` follows the last object directly and so must begin with a comma.
  return R"({"settings": {"navigation": {"agentRadius": 0.3, "agentHeight": 1.8}}, "objects": [
    {"name": "Floor", "position": [0, -0.1, 0], "components": [{"type": "BoxCollider", "size": [20, 0.2, 20]}]},
    {"name": "Wall", "position": [)" + std::string(closed ? "0" : "-1") + R"(, 1.5, 0], "components": [{"type": "BoxCollider", "size": [)" +
         (closed ? "20" : "18") + R"(, 3, 0.2]}]},
    {"name": "Player", "tag": "Player", "position": [-5, 0, -5], "components": [{"type": "CharacterController"}, {"type": "Player"}]},
    {"name": "Sink", "position": [-5, 0, -3]}, {"name": "RoomPoint", "position": )" + roomPoint + R"(}, {"name": "Porch", "position": [-3, 0, -6]},
    {"name": "Objective", "position": [4, 0, 6], "components": [{"type": "Target"}]},
    {"name": "Mother", "position": [-5, 0, -3], "components": [{"type": "NavMeshAgent"},
      {"type": "FemaleAI", "originalPosition": {"ref": "Sink"}, "roomPosition": {"ref": "RoomPoint"}, "outsidePosition": {"ref": "Porch"}}]},
    {"name": "Guidance", "components": [{"type": "TargetIndicatorManager", "targets": [{"ref": "Objective"}]}]},
    {"name": "Ray", "components": [{"type": "CameraRaycast", "interactableLayer": 8192}]},
    {"name": "Speaker", "components": [{"type": "AudioSource", "clip": ")" + clip + R"("}]},
    {"name": "GameManager", "components": [{"type": "GameManager", "movementController": {"ref": "Player"}, "_femaleAI": {"ref": "Mother"}}]})" +
         extraObjects + "]}";
}

struct Fault {
  const char* name;
  std::string scene;
  // Joined to "House.json: " and looked for as one piece, so it has to match the start of the
  // problem's text.
  const char* path;  // in the problem line after the file
  // Looked for anywhere in the errors, separately from the path.
  const char* what;
};
// GoogleTest finds this by the type's namespace and prints the name for a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

// The interaction ray hits the Interactable layer (13) only.
const char* const kBell = R"(, {"name": "Bell", "tag": "DoorBell", "layer": "Interactable", "components": [{"type": "BoxCollider"}, {"type": "DoorBell"}]})";
// This and the next two each take one thing away from kBell: the collider, the tag, the DoorBell
// component.
const char* const kBellNoCollider = R"(, {"name": "Bell", "tag": "DoorBell", "layer": "Interactable", "components": [{"type": "DoorBell"}]})";
const char* const kBellNoTag = R"(, {"name": "Bell", "layer": "Interactable", "components": [{"type": "BoxCollider"}, {"type": "DoorBell"}]})";
const char* const kBellTagOnly = R"(, {"name": "Bell", "tag": "DoorBell", "layer": "Interactable", "components": [{"type": "BoxCollider"}]})";
// The key and the door below belong together through the number 9. The sound house has both; the
// key alone is a fault.
const char* const kKey9 = R"(, {"name": "GateKey", "tag": "Key", "layer": "Interactable", "components": [{"type": "BoxCollider"}, {"type": "KeyScript", "keyID": 9}]})";
const char* const kDoor9 = R"(, {"name": "Gate", "tag": "AnimatedObjects", "layer": "Interactable", "components": [{"type": "BoxCollider"}, {"type": "DoorScript", "doorID": 9}]})";
// Needs kEventSystem beside it to pass the check.
const char* const kButton = R"(, {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Go", "layer": "UI", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}]})";
const char* const kEventSystem = R"(, {"name": "EventSystem", "components": [{"type": "EventSystem"}]})";
// Same as kBell but for its layer, which the mask 8192 doesn't cover.
const char* const kBellOnTheWall = R"(, {"name": "Bell", "tag": "DoorBell", "layer": "Walls", "components": [{"type": "BoxCollider"}, {"type": "DoorBell"}]})";

class ContentCheckTest : public ::testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempDir("sneakout-check-");
    fs::create_directories(dir_ / "scenes");
    fs::create_directories(dir_ / "audio");
    // The project file is the one piece of real content used; the scene, the build list and the
    // clip manifest are the test's own.
    fs::copy_file(RealContent() / "project.json", dir_ / "project.json");
    std::ofstream(dir_ / "build.json") << R"({"scenes": ["House"]})";
    // Lists just the clip that Scene() uses by default, so another clip name is a fault.
    std::ofstream(dir_ / "audio/clips.json") << R"({"clips": {"clips/Known": {"length": 1}}})";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Writes the scene under the name the build list gives and runs the check on the folder. The
  // stream closes at the end of its statement, before the sim reads the file.
  e2e::SimRun Check(const std::string& scene) {
    std::ofstream(dir_ / "scenes/House.json") << scene;
    return e2e::RunSim("--check --content " + dir_.string());
  }
  fs::path dir_;
};

// The counterpart to the faults: it holds the parts they leave out or change, and must pass.
// Otherwise a check that refused everything would satisfy the tests below. It is a TEST_F on a
// parameterized fixture, so it must not call GetParam().
TEST_F(ContentCheckTest, TheSoundHousePasses) {
  auto r = Check(Scene(std::string(kBell) + kKey9 + kDoor9 + kButton + kEventSystem));
  EXPECT_EQ(r.status, 0) << r.errors << r.other;
  EXPECT_NE(r.other.find("ok House"), std::string::npos) << r.other;
}

TEST_P(ContentCheckTest, AFaultIsNamedWithItsFileAndPath) {
  const Fault& f = GetParam();
  auto r = Check(f.scene);
  EXPECT_EQ(r.status, 2) << r.other << r.errors;
  const std::string line = "House.json: " + std::string(f.path);
  EXPECT_NE(r.errors.find(line), std::string::npos) << "expected \"" << line << "\" in:\n" << r.errors;
  EXPECT_NE(r.errors.find(f.what), std::string::npos) << r.errors;
}

// Each row starts from the sound scene and changes one thing. The room point [5, 6, 5], for
// example, hangs six metres above a spot on the floor that would do.
const Fault kFaults[] = {
    {"ObjectiveBehindAClosedWall", Scene("", true), "Guidance TargetIndicatorManager.targets[0]", "cannot be walked to from where the boy starts"},
    {"HerRoomPointInTheAir", Scene("", false, "[5, 6, 5]"), "Mother FemaleAI.roomPosition", "is not on the navigation mesh"},
    {"ClipNotInTheManifest", Scene("", false, "[5, 0, 5]", "clips/Unknown"), "", "clips/Unknown"},
    {"BellWithoutACollider", Scene(kBellNoCollider), "Bell", "has no collider"},
    {"BellWithoutItsTag", Scene(kBellNoTag), "Bell tag", "tag it \"DoorBell\""},
    {"BellTagWithoutTheBell", Scene(kBellTagOnly), "Bell", "has no DoorBell"},
    {"KeyThatOpensNothing", Scene(kKey9), "GateKey KeyScript.keyID", "key number 9 opens no door"},
    {"ButtonWithoutAnEventSystem", Scene(kButton), "Canvas/Go", "the scene has no EventSystem"},
    {"BellOnALayerTheRayMisses", Scene(kBellOnTheWall), "Bell layer", "which CameraRaycast.interactableLayer leaves out"},
};

// Names each test after its fault instead of its index. GoogleTest wants these names unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Faults, ContentCheckTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

}  // namespace
