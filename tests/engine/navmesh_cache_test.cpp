// Baked navigation meshes are kept by what they were built from: a rebuild of the same floor
// costs no bake, a new run finds it on disk, and a bad cache file is simply baked again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/navigation.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

NavMeshGeometry Room(float wallX = 5) {
  NavMeshGeometry g;
  g.AddBox({5, -0.5f, 5}, {10, 1, 10});
  g.AddBox({wallX, 1.25f, 3}, {0.2f, 2.5f, 6});
  return g;
}

std::vector<Vector3> Corners(Vector3 from, Vector3 to) {
  NavMeshPath path;
  NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path);
  return path.corners;
}

class NavMeshCacheTest : public ::testing::Test {
 protected:
  fs::path dir = testsupport::MakeTempDir("navmesh-cache-test-");
  void SetUp() override {
    NavMesh::SetCacheFolder("");
    NavMesh::ForgetCachedMeshes(false);
  }
  void TearDown() override {
    NavMesh::SetCacheFolder("");
    NavMesh::ForgetCachedMeshes(false);
    NavMesh::Clear();
    fs::remove_all(dir);
  }
  std::vector<fs::path> Files() const {
    std::vector<fs::path> out;
    if (fs::exists(dir))
      for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
    return out;
  }
};

TEST_F(NavMeshCacheTest, TheSameFloorIsBakedOnceAndGivesTheSameMesh) {
  const int before = NavMesh::BakedCount();
  ASSERT_TRUE(NavMesh::Build(Room(), {}));
  const int polygons = NavMesh::PolygonCount();
  const auto corners = Corners({2, 0, 2}, {8, 0, 2});
  ASSERT_GT(corners.size(), 2u) << "the path goes round the wall";

  NavMesh::Clear();
  ASSERT_TRUE(NavMesh::Build(Room(), {}));
  EXPECT_EQ(NavMesh::BakedCount(), before + 1);
  EXPECT_EQ(NavMesh::PolygonCount(), polygons);
  EXPECT_EQ(Corners({2, 0, 2}, {8, 0, 2}).size(), corners.size());

  // Anything that changes the mesh is a different mesh: other geometry, other settings.
  ASSERT_TRUE(NavMesh::Build(Room(6), {}));
  EXPECT_EQ(NavMesh::BakedCount(), before + 2);
  NavMeshBuildSettings thin;
  thin.agentRadius = 0.3f;
  ASSERT_TRUE(NavMesh::Build(Room(), thin));
  EXPECT_EQ(NavMesh::BakedCount(), before + 3);
}

TEST_F(NavMeshCacheTest, ANewRunFindsTheMeshOnDisk) {
  NavMesh::SetCacheFolder(dir.string());
  const int before = NavMesh::BakedCount();
  ASSERT_TRUE(NavMesh::Build(Room(), {}));
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_EQ(Files()[0].extension(), ".tile");

  NavMesh::ForgetCachedMeshes(false);  // as a new process would start
  ASSERT_TRUE(NavMesh::Build(Room(), {}));
  EXPECT_EQ(NavMesh::BakedCount(), before + 1);
  EXPECT_GT(Corners({2, 0, 2}, {8, 0, 2}).size(), 2u);
}

// What a kill mid-write, another version or a bad disk leaves behind: each is baked again and
// the file is written anew.
TEST_F(NavMeshCacheTest, ABadCacheFileIsBakedAgainAndReplaced) {
  struct Damage {
    const char* what;
    void (*apply)(const fs::path&);
  };
  const Damage cases[] = {
      {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
      {"a flipped byte", [](const fs::path& f) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         const auto at = static_cast<std::streamoff>(fs::file_size(f) - 3);
         io.seekg(at);
         const char c = static_cast<char>(io.get());
         io.seekp(at);
         io.put(static_cast<char>(~c));
       }},
      {"another format", [](const fs::path& f) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(8);
         io.put('\x7f');
       }},
      {"empty", [](const fs::path& f) { std::ofstream(f, std::ios::trunc); }},
  };
  NavMesh::SetCacheFolder(dir.string());
  ASSERT_TRUE(NavMesh::Build(Room(), {}));
  const int polygons = NavMesh::PolygonCount();
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    ASSERT_EQ(Files().size(), 1u);
    d.apply(Files()[0]);
    NavMesh::ForgetCachedMeshes(false);
    const int before = NavMesh::BakedCount();
    ASSERT_TRUE(NavMesh::Build(Room(), {}));
    EXPECT_EQ(NavMesh::BakedCount(), before + 1);
    EXPECT_EQ(NavMesh::PolygonCount(), polygons);
    // The rewritten file serves the next run.
    NavMesh::ForgetCachedMeshes(false);
    ASSERT_TRUE(NavMesh::Build(Room(), {}));
    EXPECT_EQ(NavMesh::BakedCount(), before + 1);
  }
}

}  // namespace
}  // namespace engine
