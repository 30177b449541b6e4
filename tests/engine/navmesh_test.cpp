/*
 * Builds navigation meshes from a hand-made floor plan and checks what building, sampling, path
 * finding and surface movement return for good and bad input. The mesh sits behind static NavMesh
 * calls, so it is state shared between tests: the fixtures build it in SetUp and clear it in
 * TearDown, and the tests that need no mesh clear it first or end with a failed build. Expected
 * positions follow from the plan's constants and the distance of agentRadius that the mesh keeps
 * from walls and floor edges. Tolerances leave room for the mesh being built from cells.
 */
#include "engine/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/log.h"

namespace engine {
namespace {

constexpr float kWallHeight = 2.5f;
constexpr float kWallThickness = 0.2f;
constexpr float kDividerX = 10.0f;
constexpr float kDoorMinZ = 1.0f;  // the doorway in the dividing wall spans z in [1, 2.5]
constexpr float kDoorMaxZ = 2.5f;
// A sealed pocket in room B: interior x in [14, 18], z in [5, 9].
constexpr float kPocketMinX = 14.0f, kPocketMaxX = 18.0f, kPocketMinZ = 5.0f, kPocketMaxZ = 9.0f;

// AddBox takes a centre and a full size, so half the height as y puts the foot of the wall on the
// floor. AddWallX(g, 10, 2.5, 10) gives a wall centred at z = 6.25 and 7.5 long.
void AddWallX(NavMeshGeometry& g, float x, float z0, float z1) {  // wall running along z
  g.AddBox({x, kWallHeight / 2, (z0 + z1) / 2}, {kWallThickness, kWallHeight, z1 - z0});
}
void AddWallZ(NavMeshGeometry& g, float z, float x0, float x1) {  // wall running along x
  g.AddBox({(x0 + x1) / 2, kWallHeight / 2, z}, {x1 - x0, kWallHeight, kWallThickness});
}

// Room A is x in [0, 10], room B x in [10, 20], both z in [0, 10], floor at y = 0.
NavMeshGeometry TwoRooms(bool reverseWinding) {
  NavMeshGeometry g;
  // The floor is a single sheet without thickness, and both triangles are wound to face up. That
  // makes winding matter here in a way it would not for a solid slab.
  g.AddTriangle({0, 0, 0}, {0, 0, 10}, {20, 0, 10});
  g.AddTriangle({0, 0, 0}, {20, 0, 10}, {20, 0, 0});
  // The gap between these two walls is the doorway. It is 1.5 wide, so an agent of radius 0.5
  // keeps a walkable strip of about 0.5; a much narrower gap would cut the rooms apart.
  AddWallX(g, kDividerX, 0, kDoorMinZ);
  AddWallX(g, kDividerX, kDoorMaxZ, 10);
  // The pocket walls are moved out by half their thickness so that their inner faces lie on the
  // pocket bounds: the west wall is centred at x = 13.9 and fills 13.8 to 14. The two walls along
  // z run 0.2 further at both ends, from 4.8 to 9.2, which closes the corners.
  const float t = kWallThickness / 2;
  AddWallX(g, kPocketMinX - t, kPocketMinZ - 2 * t, kPocketMaxZ + 2 * t);
  AddWallX(g, kPocketMaxX + t, kPocketMinZ - 2 * t, kPocketMaxZ + 2 * t);
  AddWallZ(g, kPocketMinZ - t, kPocketMinX, kPocketMaxX);
  AddWallZ(g, kPocketMaxZ + t, kPocketMinX, kPocketMaxX);
  if (reverseWinding) {
    // Swapping two corners of a triangle turns its face over without moving it. This covers the
    // walls as well as the floor.
    for (size_t i = 0; i + 2 < g.indices.size(); i += 3) std::swap(g.indices[i + 1], g.indices[i + 2]);
  }
  return g;
}

// Height is left out because the mesh surface may lie slightly above the floor it was built from.
float Flat(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

// The bounds are widened by the wall thickness, x from 13.8 to 18.2, so a point inside one of the
// pocket's walls counts as in the pocket too.
bool InPocket(Vector3 p) {
  return p.x > kPocketMinX - kWallThickness && p.x < kPocketMaxX + kWallThickness &&
         p.z > kPocketMinZ - kWallThickness && p.z < kPocketMaxZ + kWallThickness;
}

TEST(NavMeshNoMesh, QueriesFailWithoutAMesh) {
  NavMesh::Clear();
  EXPECT_FALSE(NavMesh::HasMesh());

  NavMeshHit hit;
  // Set beforehand so that the check below proves a failed query resets the result instead of
  // leaving it alone. The path is filled with stale values for the same reason.
  hit.hit = true;
  EXPECT_FALSE(NavMesh::SamplePosition({1, 0, 1}, hit, 100, NavMesh::AllAreas));
  EXPECT_FALSE(hit.hit);

  NavMeshPath path;
  path.corners = {{1, 2, 3}};
  path.status = NavMeshPathStatus::PathComplete;
  EXPECT_FALSE(NavMesh::CalculatePath({1, 0, 1}, {5, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
  EXPECT_TRUE(path.corners.empty());

  // With no mesh to move on, the start comes back unchanged.
  EXPECT_EQ(NavMesh::MoveAlongSurface({1, 0, 1}, {5, 0, 5}), Vector3(1, 0, 1));
}

// The parameter is passed on as reverseWinding, so the same expectations must hold whichever way
// the triangles face.
class NavMeshRooms : public ::testing::TestWithParam<bool> {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs against a missing mesh.
  void SetUp() override { ASSERT_TRUE(NavMesh::Build(TwoRooms(GetParam()), {})); }
  void TearDown() override { NavMesh::Clear(); }
};

TEST_P(NavMeshRooms, PathToTheOtherRoomGoesThroughTheDoorway) {
  const Vector3 start{3, 0, 7}, target{17, 0, 2};  // the straight line hits the wall at z = 4.5
  NavMeshPath path;
  ASSERT_TRUE(NavMesh::CalculatePath(start, target, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
  // Start and target alone would be a straight line through the wall; going round it takes at
  // least one corner between them.
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_LT(Flat(path.corners.front(), start), 0.05f);
  EXPECT_LT(Flat(path.corners.back(), target), 0.05f);

  bool cornerInDoorway = false;
  for (Vector3 c : path.corners) {
    EXPECT_NEAR(c.y, 0.0f, 0.2f);
    cornerInDoorway = cornerInDoorway || (std::fabs(c.x - kDividerX) < 1.0f &&
                                          c.z >= kDoorMinZ && c.z <= kDoorMaxZ);
  }
  EXPECT_TRUE(cornerInDoorway);
  // No leg of the path passes through the wall itself.
  for (size_t i = 1; i < path.corners.size(); ++i) {
    Vector3 a = path.corners[i - 1], b = path.corners[i];
    // A product of zero or more means the leg does not cross the wall's plane. Skipping it also
    // keeps the divisor below from being zero.
    if ((a.x - kDividerX) * (b.x - kDividerX) >= 0) continue;
    // Interpolates z at the point where the leg meets the wall. For the straight line from (3, 7)
    // to (17, 2) this gives 7 - 5 * 7 / 14 = 4.5, which is outside the doorway.
    float z = a.z + (b.z - a.z) * (kDividerX - a.x) / (b.x - a.x);
    EXPECT_GE(z, kDoorMinZ) << "leg " << i;
    EXPECT_LE(z, kDoorMaxZ) << "leg " << i;
  }
  // The straight line is about 14.9 long, while a bend through the doorway at z = 2 already makes
  // it about 15.6.
  EXPECT_GT(NavMesh::PathLength(start, path.corners), Vector3::Distance(start, target) + 0.5f);
}

TEST_P(NavMeshRooms, UnreachableTargetsGiveTheBestPartialPath) {
  const Vector3 start{3, 0, 7};
  {
    SCOPED_TRACE("inside the sealed pocket");
    const Vector3 target{16, 0, 7};
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition(target, hit, 0.5f, NavMesh::AllAreas))
        << "the pocket has floor of its own; it is only cut off";
    NavMeshPath path;
    // A partial path still counts as success; only the status tells it apart from a complete one.
    ASSERT_TRUE(NavMesh::CalculatePath(start, target, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_GE(path.corners.size(), 2u);
    EXPECT_LT(Flat(path.corners.front(), start), 0.05f);
    EXPECT_FALSE(InPocket(path.corners.back()));
    EXPECT_GT(path.corners.back().x, kDividerX) << "it should get as far as room B";
    // The pocket's outer wall faces are 2.2 from its centre and the mesh ends another 0.5 out, so
    // the closest reachable floor is about 2.7 away.
    EXPECT_LT(Flat(path.corners.back(), target), 4.0f);
  }
  {
    SCOPED_TRACE("far beyond the east edge of the floor");
    const Vector3 target{40, 0, 3};
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(start, target, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    ASSERT_FALSE(path.corners.empty());
    // The floor ends at x = 20 and the mesh agentRadius before it, at 19.5. The nearest point to
    // the target keeps the target's z.
    EXPECT_NEAR(path.corners.back().x, 19.5f, 0.3f);
    EXPECT_NEAR(path.corners.back().z, 3.0f, 0.3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Winding, NavMeshRooms, ::testing::Values(false, true),
                         [](const auto& p) { return p.param ? "Reversed" : "AsAuthored"; });

class NavMeshQueries : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(NavMesh::Build(TwoRooms(false), {})); }
  void TearDown() override { NavMesh::Clear(); }
};

TEST_F(NavMeshQueries, SamplePositionUsesTrueDistance) {
  NavMeshHit edge, corner;
  // The mesh's west edge and south-west corner, as found from far outside.
  ASSERT_TRUE(NavMesh::SamplePosition({-5, 0, 5}, edge, 10, NavMesh::AllAreas));
  // The corner lies near (0.5, 0.5), about 7.8 from this point.
  ASSERT_TRUE(NavMesh::SamplePosition({-5, 0, -5}, corner, 20, NavMesh::AllAreas));
  EXPECT_NEAR(edge.position.x, 0.5f, 0.2f) << "kept agentRadius from the floor's edge";

  struct Case {
    const char* name;
    Vector3 point;
    float radius;
    bool found;
    Vector3 expected;
  };
  const Vector3 above{5, 1.5f, 5}, onFloor{5, 0, 5};
  // The query points are placed relative to the sampled mesh points, not the floor plan, so the
  // distances hold wherever the cells put the mesh's edge.
  const Vector3 beside = edge.position - Vector3{1.5f, 0, 0};
  const Vector3 diagonal = corner.position - Vector3{1.2f, 0, 1.2f};  // 1.7 away, inside a 1.5 box
  const Case cases[] = {
      {"above, radius 2", above, 2.0f, true, onFloor},
      {"above, radius 1", above, 1.0f, false, {}},
      {"beside, radius 2", beside, 2.0f, true, edge.position},
      {"beside, radius 1", beside, 1.0f, false, {}},
      {"diagonal, radius 1.5", diagonal, 1.5f, false, {}},
      {"diagonal, radius 2", diagonal, 2.0f, true, corner.position},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshHit hit;
    EXPECT_EQ(NavMesh::SamplePosition(c.point, hit, c.radius, NavMesh::AllAreas), c.found);
    EXPECT_EQ(hit.hit, c.found);
    // A miss has no position or distance worth comparing.
    if (!c.found) continue;
    EXPECT_LT(Vector3::Distance(hit.position, c.expected), 0.15f);
    EXPECT_NEAR(hit.distance, Vector3::Distance(c.point, hit.position), 1e-3f);
    EXPECT_LE(hit.distance, c.radius);
  }
}

TEST_F(NavMeshQueries, AreaMaskWithoutTheWalkableAreaFindsNothing) {
  NavMeshHit hit;
  NavMeshPath path;
  EXPECT_TRUE(NavMesh::SamplePosition({5, 0, 5}, hit, 1, 1 << NavMesh::WalkableArea));
  // A mask holds one bit per area: 0 allows no area, and 1 << 3 allows only area 3, which this
  // floor does not use.
  for (int mask : {0, 1 << 3}) {
    SCOPED_TRACE(mask);
    EXPECT_FALSE(NavMesh::SamplePosition({5, 0, 5}, hit, 1, mask));
    EXPECT_FALSE(NavMesh::CalculatePath({3, 0, 7}, {5, 0, 5}, mask, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
  }
}

TEST_F(NavMeshQueries, StartOffTheMeshIsInvalid) {
  NavMeshPath path;
  path.corners = {{0, 0, 0}};
  // The target is on the mesh, so the start 10 above the floor is what makes this fail. Unlike an
  // unreachable target, it gives no partial path.
  EXPECT_FALSE(NavMesh::CalculatePath({5, 10, 5}, {7, 0, 5}, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
  EXPECT_TRUE(path.corners.empty());
}

TEST_F(NavMeshQueries, MoveAlongSurfaceStopsAtWallsAndStaysOnTheFloor) {
  // Open floor: arrives.
  Vector3 open = NavMesh::MoveAlongSurface({5, 0, 5}, {6, 0, 6});
  EXPECT_LT(Flat(open, {6, 0, 6}), 1e-3f);
  EXPECT_NEAR(open.y, 0.0f, 0.1f);  // the surface may sit up to one cellHeight above the floor

  // Into the dividing wall: stops on room A's side, agentRadius short of it.
  Vector3 blocked = NavMesh::MoveAlongSurface({9, 0, 7}, {11, 0, 7});
  // The wall's face is at x = 9.9 and the mesh stops 0.5 before it, near 9.4; the bound of 9.7
  // leaves room for cell rounding.
  EXPECT_LT(blocked.x, kDividerX - 0.3f);
  EXPECT_NEAR(blocked.z, 7.0f, 0.05f);
  EXPECT_NEAR(blocked.y, 0.0f, 0.1f);
  NavMeshHit hit;
  EXPECT_TRUE(NavMesh::SamplePosition(blocked, hit, 0.05f, NavMesh::AllAreas));

  // Slides along the wall when pushed into it at an angle.
  Vector3 slid = NavMesh::MoveAlongSurface({9, 0, 7}, {11, 0, 8});
  EXPECT_LT(slid.x, kDividerX - 0.3f);
  // Stopping dead at the wall would leave z well short of the requested 8, so passing 7.3 shows
  // that the sideways part of the move is kept.
  EXPECT_GT(slid.z, 7.3f);

  // Nowhere near the mesh: left where it was.
  EXPECT_EQ(NavMesh::MoveAlongSurface({5, 20, 5}, {6, 20, 6}), Vector3(5, 20, 5));
}

TEST(NavMeshPathLength, SumsTheLegsFromTheStart) {
  // The leg from the start to the first corner counts: 5 for (3, 4), then 6 along z.
  EXPECT_FLOAT_EQ(NavMesh::PathLength({0, 0, 0}, {{3, 0, 4}, {3, 0, 10}}), 11.0f);
  EXPECT_FLOAT_EQ(NavMesh::PathLength({1, 1, 1}, {}), 0.0f);
}

TEST(NavMeshBuild, BadInputIsRejectedWithAnErrorAndLeavesNoMesh) {
  // The errors below are expected, so they are kept off the console; LogCapture still sees them.
  Log::SetConsole(false);
  NavMeshGeometry narrow;  // 0.6 wide: nothing left after keeping 0.5 from each side
  narrow.AddTriangle({0, 0, 0}, {0, 0, 10}, {0.6f, 0, 10});
  narrow.AddTriangle({0, 0, 0}, {0.6f, 0, 10}, {0.6f, 0, 0});
  NavMeshGeometry wallsOnly;  // a standing wall with no floor
  wallsOnly.AddTriangle({0, 0, 0}, {0, kWallHeight, 0}, {0, kWallHeight, 10});
  wallsOnly.AddTriangle({0, 0, 0}, {0, kWallHeight, 10}, {0, 0, 10});
  const NavMeshGeometry good = TwoRooms(false);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  NavMeshBuildSettings tooTall, tooSteep, hugeCells;
  tooTall.agentHeight = 0;
  tooSteep.agentSlope = 90;
  // Over a floor of 20 by 10 this would take 20000 by 10000 cells, 200 million in plan.
  hugeCells.cellSize = 0.001f;

  struct Case {
    const char* name;
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    NavMeshBuildSettings settings;
    // A fragment of the expected message, enough to show that the input was refused for the
    // intended reason.
    const char* error;
  };
  const Case cases[] = {
      {"no triangles", {}, {}, {}, "no triangles"},
      {"ragged indices", good.vertices, {0, 1, 2, 3}, {}, "multiple of 3"},
      {"index past the end", good.vertices, {0, 1, static_cast<int>(good.vertices.size())}, {},
       "uses vertex"},
      {"negative index", good.vertices, {0, -1, 2}, {}, "uses vertex"},
      {"NaN vertex", {{0, 0, 0}, {nan, 0, 1}, {1, 0, 0}}, {0, 1, 2}, {}, "finite"},
      {"walls only", wallsOnly.vertices, wallsOnly.indices, {}, "flatter than agentSlope"},
      {"too narrow", narrow.vertices, narrow.indices, {}, "nothing walkable"},
      {"zero height", good.vertices, good.indices, tooTall, "agentHeight"},
      {"slope 90", good.vertices, good.indices, tooSteep, "agentSlope"},
      {"cells far too fine", good.vertices, good.indices, hugeCells, "raise the cell sizes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good mesh is in place before each bad build, so the HasMesh check proves that a failed
    // build drops the old mesh too.
    ASSERT_TRUE(NavMesh::Build(good, {}));
    LogCapture log;
    EXPECT_FALSE(NavMesh::Build(c.vertices, c.indices, c.settings));
    EXPECT_FALSE(NavMesh::HasMesh());
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({3, 0, 7}, {5, 0, 5}, NavMesh::AllAreas, path));
  }
  Log::SetConsole(true);
}

TEST(NavMeshBuild, DefaultsFollowTheAgentRadius) {
  NavMeshBuildSettings s;
  s.agentRadius = 0.3f;
  ASSERT_TRUE(NavMesh::Build(TwoRooms(false), s));
  // The cell sizes were not set, and BuiltSettings shows the ones used: a third of the radius, 0.3
  // / 3 = 0.1, and half of that for the height.
  EXPECT_FLOAT_EQ(NavMesh::BuiltSettings().cellSize, 0.1f);
  EXPECT_FLOAT_EQ(NavMesh::BuiltSettings().cellHeight, 0.05f);
  NavMeshHit edge;
  ASSERT_TRUE(NavMesh::SamplePosition({-5, 0, 5}, edge, 10, NavMesh::AllAreas));
  // The smaller radius brings the mesh closer to the floor's edge, 0.3 instead of 0.5.
  EXPECT_NEAR(edge.position.x, 0.3f, 0.15f);
  NavMesh::Clear();
}

}  // namespace
}  // namespace engine
