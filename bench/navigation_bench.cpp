// Build and query costs of the navigation mesh on a two-room floor and a 40 x 40 house, and
// the per-frame cost of agents walking them.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/navigation.h"
#include "engine/testing.h"

namespace {

using engine::NavMesh;
using engine::NavMeshGeometry;
using engine::Vector3;

// Times building the navigation mesh, path and nearest-point queries on it, and agents walking
// over it. The helpers assemble floors and walls into plain geometry, from which each benchmark
// builds its mesh. NavMesh is global state shared by all of them, so the build and query
// benchmarks clear it when done, after reading any counters that depend on it. The walking
// benchmarks set up a world first, then the mesh, then the agents placed on it, and keep those
// agents moving from one iteration to the next.
constexpr float kWallHeight = 2.5f;
constexpr float kThick = 0.2f;

void WallX(NavMeshGeometry& g, float x, float z0, float z1) {
  g.AddBox({x, kWallHeight / 2, (z0 + z1) / 2}, {kThick, kWallHeight, z1 - z0});
}
void WallZ(NavMeshGeometry& g, float z, float x0, float x1) {
  g.AddBox({(x0 + x1) / 2, kWallHeight / 2, z}, {x1 - x0, kWallHeight, kThick});
}
// Two triangles split the rectangle along its diagonal. The corner order makes both face up (+y);
// swapping two corners would turn a triangle face down.
void Floor(NavMeshGeometry& g, float sx, float sz) {
  g.AddTriangle({0, 0, 0}, {0, 0, sz}, {sx, 0, sz});
  g.AddTriangle({0, 0, 0}, {sx, 0, sz}, {sx, 0, 0});
}

// Two 10 x 10 rooms with a 1.5 wide doorway between them.
NavMeshGeometry TwoRooms() {
  NavMeshGeometry g;
  Floor(g, 20, 10);
  // The two pieces leave z 1 to 2.5 open, close to one end, so a route between points at z 7 has
  // to bend to get through.
  WallX(g, 10, 0, 1);
  WallX(g, 10, 2.5f, 10);
  return g;
}

// 40 x 40: outer walls and a 4 x 4 grid of 10 x 10 rooms, every room-to-room wall with a
// 1.5 wide doorway (34 wall boxes), plus eight pieces of furniture.
NavMeshGeometry House() {
  NavMeshGeometry g;
  Floor(g, 40, 40);
  WallX(g, 0, 0, 40);
  WallX(g, 40, 0, 40);
  WallZ(g, 0, 0, 40);
  WallZ(g, 40, 0, 40);
  for (int line = 1; line < 4; ++line) {
    const float c = line * 10.0f;
    float from = 0;
    for (int room = 0; room < 4; ++room) {
      // Since from carries over between rooms, each piece runs from one doorway's end to the next
      // one's start, past the room corner: 0 to 4, 5.5 to 14, 15.5 to 24, 25.5 to 34.
      const float door = room * 10.0f + 4.0f;  // doorway [door, door + 1.5] in each room span
      WallX(g, c, from, door);
      WallZ(g, c, from, door);
      from = door + 1.5f;
    }
    // The stretch after the last doorway, 35.5 to 40, closes the line against the outer wall.
    WallX(g, c, from, 40);
    WallZ(g, c, from, 40);
  }
  for (int i = 0; i < 8; ++i) {  // furniture
    // One piece in the middle of each room of two rows: i % 4 gives x 5, 15, 25, 35, and the
    // whole-number division i / 4 gives z 5 or 25.
    g.AddBox({5.0f + 10.0f * (i % 4), 0.4f, 5.0f + 20.0f * (i / 4)}, {1.5f, 0.8f, 1.0f});
  }
  return g;
}

void BM_BuildHouse40x40(benchmark::State& state) {
  const NavMeshGeometry house = House();
  for (auto _ : state) {
    bool ok = NavMesh::Build(house, {});
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("build failed");
  }
  // Reads the mesh left by the last build, so it has to come before Clear.
  state.counters["polygons"] = NavMesh::PolygonCount();
  state.counters["triangles"] = static_cast<double>(house.indices.size() / 3);
  NavMesh::Clear();
}
BENCHMARK(BM_BuildHouse40x40)->Unit(benchmark::kMillisecond);

void BM_BuildTwoRooms(benchmark::State& state) {
  const NavMeshGeometry rooms = TwoRooms();
  for (auto _ : state) benchmark::DoNotOptimize(NavMesh::Build(rooms, {}));
  NavMesh::Clear();
}
BENCHMARK(BM_BuildTwoRooms)->Unit(benchmark::kMillisecond);

void BM_PathThroughDoorway(benchmark::State& state) {
  NavMesh::Build(TwoRooms(), {});
  // Declared outside the loop so that every query fills the same object and the counters below can
  // read the last result.
  engine::NavMeshPath path;
  for (auto _ : state) {
    NavMesh::CalculatePath({3, 0, 7}, {17, 0, 7}, NavMesh::AllAreas, path);
    benchmark::DoNotOptimize(path.corners.data());
  }
  state.counters["corners"] = static_cast<double>(path.corners.size());
  NavMesh::Clear();
}
BENCHMARK(BM_PathThroughDoorway)->Unit(benchmark::kMicrosecond);

void BM_PathAcrossHouse(benchmark::State& state) {
  NavMesh::Build(House(), {});
  engine::NavMeshPath path;
  for (auto _ : state) {
    NavMesh::CalculatePath({2, 0, 2}, {38, 0, 38}, NavMesh::AllAreas, path);
    benchmark::DoNotOptimize(path.corners.data());
  }
  state.counters["corners"] = static_cast<double>(path.corners.size());
  // Shows as 1 or 0. At 0 the route stopped short of the far corner, and the time is not that of a
  // full crossing.
  state.counters["complete"] = path.status == engine::NavMeshPathStatus::PathComplete;
  NavMesh::Clear();
}
BENCHMARK(BM_PathAcrossHouse)->Unit(benchmark::kMicrosecond);

void BM_SamplePosition(benchmark::State& state) {
  NavMesh::Build(TwoRooms(), {});
  engine::NavMeshHit hit;
  for (auto _ : state) {
    // The point hangs 1.5 above the floor, inside the search distance of 2, so there is mesh
    // within reach to find.
    NavMesh::SamplePosition({5, 1.5f, 5}, hit, 2.0f, NavMesh::AllAreas);
    benchmark::DoNotOptimize(hit);
  }
  NavMesh::Clear();
}
BENCHMARK(BM_SamplePosition)->Unit(benchmark::kMicrosecond);

// One agent walks from room A through the doorway to room B (about 17 units, 5 s at the
// default speed), one iteration = `frames` frames of 1/60 s; it is sent back whenever it arrives.
void BM_AgentWalkTwoRooms(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  engine::testing::World world;
  NavMesh::Build(TwoRooms(), {});
  auto* agent = world.Create("Walker")->AddComponent<engine::NavMeshAgent>();
  const Vector3 ends[2] = {{3, 0, 7}, {17, 0, 7}};
  int leg = 0;
  agent->Warp(ends[0]);
  agent->SetDestination(ends[1]);
  int arrivals = 0;
  for (auto _ : state) {
    for (int i = 0; i < frames; ++i) {
      world.Step(1, 1.0f / 60.0f);
      // The distance is consulted only once the path is ready, so a request still being worked out
      // is not taken for an arrival.
      if (!agent->pathPending() && agent->remainingDistance() <= 1e-3f) {
        // leg is the end last reached. It starts at 0 with the agent bound for ends[1]; on arrival
        // it becomes 1 and the next target is ends[0].
        leg ^= 1;
        agent->SetDestination(ends[leg ^ 1]);
        ++arrivals;
      }
    }
  }
  // The library multiplies this by the iterations and divides by the time, giving frames per
  // second; arrivals below is a plain sum over the whole run.
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames),
                                                  benchmark::Counter::kIsIterationInvariantRate);
  state.counters["arrivals"] = arrivals;
}
BENCHMARK(BM_AgentWalkTwoRooms)->Arg(600)->Unit(benchmark::kMillisecond);

// `agents` agents crossing the 40 x 40 house corner to corner and back, 60 frames an iteration.
void BM_AgentsCrossHouse(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::testing::World world;
  NavMesh::Build(House(), {});
  std::vector<engine::NavMeshAgent*> agents;
  std::vector<int> legs(static_cast<size_t>(count), 0);
  auto end = [](int i, int leg) {
    // Spreads the agents 0.5 apart in eight places: agent 0 goes from x 2 to x 37, agent 7 from
    // 5.5 to 33.5. Agent 8 shares agent 0's places.
    const float offset = 1.0f + 0.5f * static_cast<float>(i % 8);
    return leg == 0 ? Vector3{offset + 1, 0, 2} : Vector3{38 - offset, 0, 38};
  };
  for (int i = 0; i < count; ++i) {
    auto* a = world.Create("Walker")->AddComponent<engine::NavMeshAgent>();
    a->Warp(end(i, 0));
    a->SetDestination(end(i, 1));
    agents.push_back(a);
  }
  for (auto _ : state) {
    for (int f = 0; f < 60; ++f) {
      world.Step(1, 1.0f / 60.0f);
      for (int i = 0; i < count; ++i) {
        engine::NavMeshAgent* a = agents[static_cast<size_t>(i)];
        if (!a->pathPending() && a->remainingDistance() <= 1e-3f) {
          // A reference, so the flip is stored for this agent; each one turns round on its own
          // arrival.
          int& leg = legs[static_cast<size_t>(i)];
          leg ^= 1;
          a->SetDestination(end(i, leg ^ 1));
        }
      }
    }
  }
  // Counts frames times agents, so the runs with 1 and 16 agents can be compared per agent.
  state.counters["agent-frames/s"] = benchmark::Counter(60.0 * count,
                                                        benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AgentsCrossHouse)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
