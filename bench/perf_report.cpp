// The performance goals in one run: each figure beside its goal, and, where the engine wraps a
// library call, its ratio to that call made directly on the same world.
//
//   build/bench/perf_report            all figures
//   build/bench/perf_report --quick    fewer repetitions (a smoke run)
//   build/bench/perf_report --profile-frame [BOXES] [FRAMES]   only frames of dev/MotherCycle with
//                                       BOXES extra static boxes, for a profiler
//   build/bench/perf_report --profile-walkers [COUNT] [FRAMES]   only frames of COUNT walkers
//   build/bench/perf_report [--quick] --rays   only the ray figures
//   build/bench/perf_report [--quick] --no-window   all but the window's figure (which runs the
//                                       desktop game under xvfb-run for about 15 s)
//   build/bench/perf_report [--quick] --frames  only the clutter and walkers figures
//
// Times are medians of several rounds, each round long enough to dwarf the clock; a ratio to a
// library call is the median of rounds taken in turn with that call.
#include <btBulletCollisionCommon.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "navigation/navmesh_build.h"
#include "physics/world.h"
#include "register_all.h"

using namespace engine;

namespace {

int gRounds = 7;

using Clock = std::chrono::steady_clock;

template <class Op>
double RoundMicros(int perRound, Op& op) {
  auto t0 = Clock::now();
  for (int i = 0; i < perRound; ++i) op();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / perRound;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Median over rounds of the cost of one call of `op`, in microseconds; each round runs `op`
// `perRound` times.
template <class Op>
double MedianMicros(int perRound, Op op) {
  std::vector<double> rounds;
  for (int r = 0; r < gRounds; ++r) rounds.push_back(RoundMicros(perRound, op));
  return Median(rounds);
}

// Ours against the library's call, in short rounds taken in turn (which goes first alternates),
// so a change in the shared machine's speed falls on both alike; the ratio is the median of the
// rounds' ratios.
struct Paired {
  double ours, lib, ratio;
};
template <class Ours, class Lib>
Paired PairedMicros(int perRound, Ours ours, Lib lib) {
  RoundMicros(perRound, ours);  // warm caches and branch predictors on both sides
  RoundMicros(perRound, lib);
  std::vector<double> a, b, r;
  for (int round = 0; round < 3 * gRounds; ++round) {
    double ta, tb;
    if (round % 2 == 0) {
      ta = RoundMicros(perRound, ours);
      tb = RoundMicros(perRound, lib);
    } else {
      tb = RoundMicros(perRound, lib);
      ta = RoundMicros(perRound, ours);
    }
    a.push_back(ta);
    b.push_back(tb);
    r.push_back(ta / tb);
  }
  return {Median(a), Median(b), Median(r)};
}

struct Row {
  std::string figure;
  double value;
  std::string unit;
  std::string goal;
  bool met;
};
std::vector<Row> gRows;

void Report(std::string figure, double value, std::string unit, std::string goal, bool met) {
  std::printf("%-58s %10.3f %-4s  goal %-22s %s\n", figure.c_str(), value, unit.c_str(), goal.c_str(),
              met ? "met" : "MISSED");
  std::fflush(stdout);
  gRows.push_back({std::move(figure), value, std::move(unit), std::move(goal), met});
}

void FreshRuntime() {
  Runtime::Get().Reset();
  Log::SetConsole(false);
  Prefs::UseMemory();
  game::RegisterAll(ComponentRegistry::Global());
  std::string error;
  if (!Content::LoadProjectSettings(error)) std::fprintf(stderr, "perf_report: %s\n", error.c_str());
}

bool LoadScene(const std::string& name) {
  FreshRuntime();
  std::string error;
  if (!SceneManager::LoadSceneNow(name, error)) {
    std::fprintf(stderr, "perf_report: %s\n", error.c_str());
    return false;
  }
  return true;
}

// Static boxes well away from the scene, where no ray or walker goes: pure bookkeeping cost.
void AddStaticBoxes(int count) {
  for (int i = 0; i < count; ++i) {
    SceneObject* o = CreateObject("Clutter");
    o->transform()->setPosition({200.0f + static_cast<float>(i % 40) * 2.0f, 0.5f, static_cast<float>(i / 40) * 2.0f - 40.0f});
    o->AddComponent<BoxCollider>()->size = {1, 1, 1};
  }
}

void AddTriggers(int count) {
  for (int i = 0; i < count; ++i) {
    SceneObject* o = CreateObject("Zone");
    o->transform()->setPosition({static_cast<float>(i % 6) * 3.0f - 9.0f, 1.0f, static_cast<float>(i / 6) * 3.0f - 7.0f});
    auto* b = o->AddComponent<BoxCollider>();
    b->size = {1.5f, 2, 1.5f};
    b->isTrigger = true;
  }
}

// The clutter's cost: one load of the scene with the boxes under one parent, switched on and off
// between short rounds, so the two sides share the machine's mood and her cycle's phases; the
// ratio is the median of adjacent rounds' ratios.
Paired ClutterRatio(const std::string& scene, int boxes, int perRound, int rounds) {
  if (!LoadScene(scene)) return {NAN, NAN, NAN};
  SceneObject* clutter = CreateObject("ClutterRoot");
  for (int i = 0; i < boxes; ++i) {
    SceneObject* o = CreateObject("Clutter", clutter->transform());
    o->transform()->setPosition({200.0f + static_cast<float>(i % 40) * 2.0f, 0.5f, static_cast<float>(i / 40) * 2.0f - 40.0f});
    o->AddComponent<BoxCollider>()->size = {1, 1, 1};
  }
  auto& rt = Runtime::Get();
  auto step = [&] { rt.Step(1.0f / 60.0f); };
  for (int i = 0; i < 300; ++i) step();
  // After a switch the broad phase settles the static tree again (about a hundred steps).
  auto round = [&](bool on) {
    clutter->SetActive(on);
    for (int i = 0; i < 150; ++i) step();
    return RoundMicros(perRound, step);
  };
  std::vector<double> a, b, r;
  for (int k = 0; k < rounds; ++k) {
    double with, without;
    if (k % 2 == 0) {
      with = round(true);
      without = round(false);
    } else {
      without = round(false);
      with = round(true);
    }
    a.push_back(with);
    b.push_back(without);
    r.push_back(with / without);
  }
  return {Median(a), Median(b), Median(r)};
}

double SceneFrameMicros(const std::string& scene, int extraStatic, int extraTriggers, int frames) {
  if (!LoadScene(scene)) return NAN;
  AddStaticBoxes(extraStatic);
  AddTriggers(extraTriggers);
  auto& rt = Runtime::Get();
  // Settle: starts, first paths, and the broad phase's tree of static boxes balanced (it
  // re-balances a little each step after things stop moving, then costs nothing).
  for (int i = 0; i < 300; ++i) rt.Step(1.0f / 60.0f);
  return MedianMicros(frames, [&] { rt.Step(1.0f / 60.0f); });
}

// ---- walkers: agents carrying a trigger volume, as her vision rides on her ----

// A floor with its mesh, the player standing in the middle, and `count` walkers, each with a
// vision box on a child object; those switched on keep walking to new points.
struct Walkers {
  std::vector<NavMeshAgent*> agents;
  std::vector<int> on;  // the walkers switched on
  int trips = 0;

  explicit Walkers(int count) {
    SceneObject* floor = CreateObject("Floor");
    floor->transform()->setPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {60, 1, 60};
    NavMeshGeometry g;
    g.AddBox({0, -0.5f, 0}, {60, 1, 60});
    NavMesh::Build(g, {});
    SceneObject* player = CreateObject("Player");
    player->transform()->setPosition({0, 0.1f, 0});
    player->AddComponent<CharacterController>()->center = {0, 1, 0};
    for (int i = 0; i < count; ++i) {
      SceneObject* w = CreateObject("Walker");
      w->transform()->setPosition({-25.0f + static_cast<float>(i % 10) * 5.0f, 0, -25.0f + static_cast<float>(i / 10) * 5.0f});
      agents.push_back(w->AddComponent<NavMeshAgent>());
      SceneObject* vision = CreateObject("Vision", w->transform());
      vision->transform()->setLocalPosition({0, 1, 2});
      auto* v = vision->AddComponent<BoxCollider>();
      v->size = {2, 2, 4};
      v->isTrigger = true;
      on.push_back(i);
    }
    Runtime::Get().Step(1.0f / 60.0f);
  }

  // Switches on `count` walkers from `first` on, the others off.
  void Use(int first, int count) {
    on.clear();
    const int n = static_cast<int>(agents.size());
    for (int i = 0; i < n; ++i) {
      const bool use = (i - first + n) % n < count;
      agents[static_cast<size_t>(i)]->gameObject()->SetActive(use);
      if (use) on.push_back(i);
    }
  }

  void Frame() {
    for (int i : on) {
      NavMeshAgent* a = agents[static_cast<size_t>(i)];
      if (!a->pathPending() && (!a->hasPath() || a->remainingDistance() <= 0.5f)) {
        float x = static_cast<float>((trips * 7 + i * 13) % 50) - 25.0f;
        float z = static_cast<float>((trips * 11 + i * 5) % 50) - 25.0f;
        a->SetDestination({x, 0, z});
        ++trips;
      }
    }
    Runtime::Get().Step(1.0f / 60.0f);
  }
};

double WalkersFrameMicros(int count, int frames) {
  FreshRuntime();
  Walkers w(count);
  for (int i = 0; i < 60; ++i) w.Frame();
  return MedianMicros(frames, [&] { w.Frame(); });
}

// A hundred walkers against a hundred times one walker's share, in one world: rounds with none,
// one (a different one each time) and all of them switched on, taken in turn, so the machine's
// drift falls on all three and the lone walker lives among the same memory as the crowd. One
// walker's share is a small difference (about a microsecond), so each kind of round keeps its
// median and the ratio is taken of those.
double WalkersRatio(int perRound, int cycles) {
  FreshRuntime();
  Walkers w(100);
  std::vector<double> rounds[3];
  const int counts[3] = {0, 1, 100};
  auto frame = [&] { w.Frame(); };
  for (int c = 0; c < cycles; ++c)
    for (int j = 0; j < 3; ++j) {
      const int kind = (c + j) % 3;
      w.Use((c * 37) % 100, counts[kind]);
      for (int i = 0; i < 60; ++i) w.Frame();
      rounds[kind].push_back(RoundMicros(kind == 2 ? std::max(1, perRound / 20) : perRound, frame));
    }
  const double none = Median(rounds[0]);
  return (Median(rounds[2]) - none) / (Median(rounds[1]) - none);
}

// ---- ray casts against the library's own call ----

struct RawClosest : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
};

void Grid(int count) {
  SceneObject* floor = CreateObject("Floor");
  floor->transform()->setPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>()->size = {100, 1, 100};
  int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count - 1))));
  for (int i = 0; i < count - 1; ++i) {
    SceneObject* o = CreateObject("Block");
    o->transform()->setPosition({-45.0f + 90.0f * static_cast<float>(i % side) / side, 0.5f,
                                 -45.0f + 90.0f * static_cast<float>(i / side) / side});
    o->AddComponent<BoxCollider>()->size = {0.6f, 1, 0.6f};
  }
}

// The library's closest-hit ray on the same world, with the filter ours applies: the layer
// mask and, unless triggers are hit, not the trigger groups.
bool LibraryRay(btCollisionWorld* raw, Vector3 origin, Vector3 dir, float length, int layerMask, bool hitTriggers,
                float* fraction) {
  btVector3 from(origin.x, origin.y, origin.z);
  btVector3 to = from + btVector3(dir.x, dir.y, dir.z).normalized() * length;
  RawClosest cb(from, to);
  PhysicsSystem::RayFilter(layerMask, hitTriggers, cb.m_collisionFilterGroup, cb.m_collisionFilterMask);
  raw->rayTest(from, to, cb);
  if (fraction) *fraction = cb.m_closestHitFraction;
  return cb.hasHit();
}

// Ours and the library's ray, the same rays in the same order; first checks that both find the
// same hits, so the two do the same work.
void CompareRays(const char* label, const char* goal, double goalMicros, Vector3 origin, float length,
                 int layerMask, Vector3 (*dirOf)(int)) {
  btCollisionWorld* raw = PhysicsSystem::Get().collisionWorld();
  const bool hitTriggers = Physics::queriesHitTriggers;
  RaycastHit hit;
  int hits = 0, differ = 0;
  for (int i = 0; i < 64; ++i) {
    const Vector3 d = dirOf(i);
    float fraction = 1;
    const bool ours = Physics::Raycast(origin, d, hit, length, layerMask);
    const bool lib = LibraryRay(raw, origin, d, length, layerMask, hitTriggers, &fraction);
    hits += ours;
    if (ours != lib || (ours && std::fabs(hit.distance - fraction * length) > 1e-3f)) ++differ;
  }
  if (differ) std::printf("  (%s: %d of 64 rays differ from the library's)\n", label, differ);
  int i = 0, j = 0, sink = 0;
  const Paired p = PairedMicros(
      4000, [&] { sink += Physics::Raycast(origin, dirOf(i++), hit, length, layerMask); },
      [&] { sink += LibraryRay(raw, origin, dirOf(j++), length, layerMask, hitTriggers, nullptr); });
  char name[96];
  std::snprintf(name, sizeof name, "%s (%d of 64 hit)", label, hits);
  Report(name, p.ours, "us", goal, goalMicros <= 0 || p.ours <= goalMicros);
  Report("  / library's rayTest, same world, rays and filter", p.ratio, "x", "<= 1.1", p.ratio <= 1.1);
  if (sink < 0) std::printf("%d\n", sink);
}

Vector3 GridDir(int i) {
  const float a = static_cast<float>(i % 64) * (6.2831853f / 64.0f);
  return {std::cos(a), -0.02f, std::sin(a)};
}

// All round and a little down, as taps on what lies about the room.
Vector3 TapDir(int i) {
  const float a = static_cast<float>(i % 64) * (6.2831853f / 64.0f);
  return {std::cos(a), -0.25f * static_cast<float>(i % 4), std::sin(a)};
}

void RaycastFigures(int colliders) {
  FreshRuntime();
  Grid(colliders);
  RaycastHit hit;
  Physics::Raycast({0, 0.5f, 0}, {1, 0, 0}, hit, 30.0f);  // builds the world
  char name[96];
  std::snprintf(name, sizeof name, "ray cast, %d colliders", colliders);
  CompareRays(name, "", 0, {0.3f, 0.5f, 0.31f}, 30.0f, Physics::DefaultRaycastLayers, GridDir);
}

void RayFigures(const std::string& house) {
  RaycastFigures(50);
  RaycastFigures(1600);
  if (house.empty() || !LoadScene(house)) return;
  auto& rt = Runtime::Get();
  for (int f = 0; f < 60; ++f) rt.Step(1.0f / 60.0f);
  // At the boy's eye height in his room, between the door and the carpet with its key, as far as
  // a tap reaches, through the tap's layers.
  CompareRays("ray cast of a tap (2 units) in GamePlay", "<= 1", 1.0, {4.5f, 1.5f, 3.0f}, 2.0f,
              LayerMask::GetMask({"Default", "Interactable", "Walls"}), TapDir);
}

// ---- paths against Detour's own query ----

void PathFigures(const char* label, Vector3 from, Vector3 to, bool house) {
  NavMeshPath path;
  double ours = MedianMicros(2000, [&] { NavMesh::CalculatePath(from, to, NavMesh::AllAreas, path); });
  dtNavMeshQuery* q = nav::Query();
  dtQueryFilter filter;
  const float ext[3] = {1, 2, 1};
  const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
  dtPolyRef polys[1024];
  float straight[3 * 256];
  double lib = MedianMicros(2000, [&] {
    dtPolyRef sa = 0, sb = 0;
    float pa[3], pb[3];
    q->findNearestPoly(a, ext, &filter, &sa, pa);
    q->findNearestPoly(b, ext, &filter, &sb, pb);
    int n = 0, c = 0;
    q->findPath(sa, sb, pa, pb, &filter, polys, &n, 1024);
    q->findStraightPath(pa, pb, polys, n, straight, nullptr, nullptr, &c, 256, 0);
  });
  char name[96];
  std::snprintf(name, sizeof name, "path across %s", label);
  if (house) Report(name, ours, "us", "<= 5", ours <= 5);
  else Report(name, ours, "us", "", true);
  std::snprintf(name, sizeof name, "path across %s / Detour's own query", label);
  Report(name, ours / lib, "x", "<= 1.2", ours / lib <= 1.2);
}

double LoadMillis(const std::string& scene) {
  auto t0 = Clock::now();
  LoadScene(scene);
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// ---- the window: the desktop game's own frame-time benchmark ----

// The desktop game beside this program in the build, run on a virtual screen with the software
// renderer on two threads; false when there is no game, no virtual screen or no figure.
bool WindowFrameMillis(double& median, double& p99, std::string& why) {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const auto game = self.parent_path().parent_path() / "apps" / "desktop" / "sneakout";
  if (ec || !std::filesystem::exists(game)) {
    why = "no desktop game in this build";
    return false;
  }
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
    why = "no xvfb-run";
    return false;
  }
  std::string quoted = "'";
  for (char c : game.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  const std::string command = "LP_NUM_THREADS=2 xvfb-run -a -s '-screen 0 1280x720x24' " + quoted +
                              " --scene GamePlay --frames 600 --benchmark --fresh --mute 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  if (!out) {
    why = "the desktop game did not start";
    return false;
  }
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof line, out))
    if (const char* m = std::strstr(line, "median "))
      found = std::sscanf(m, "median %lf ms, p99 %lf ms", &median, &p99) == 2 || found;
  ::pclose(out);
  if (!found) why = "the desktop game printed no frame time";
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const bool noWindow = argc > 1 && std::strcmp(argv[argc - 1], "--no-window") == 0;
  if (quick) gRounds = 3;
  if (argc > 1 && std::strcmp(argv[1], "--profile-frame") == 0) {
    // Just frames of dev/MotherCycle with extra static boxes, for a profiler to look at.
    const int boxes = argc > 2 ? std::atoi(argv[2]) : 1450;
    const int count = argc > 3 ? std::atoi(argv[3]) : 20000;
    gRounds = 1;
    std::printf("%.3f us a frame\n", SceneFrameMicros("dev/MotherCycle", boxes, 0, count));
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--profile-walkers") == 0) {
    const int count = argc > 2 ? std::atoi(argv[2]) : 100;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 3000;
    gRounds = 1;
    std::printf("%.3f us a frame\n", WalkersFrameMicros(count, frames));
    return 0;
  }
  const int frames = quick ? 300 : 3000;
  const std::string house = std::filesystem::exists(Content::Path("scenes/GamePlay.json")) ? "GamePlay" : "";
  if (argc > 1 && std::strcmp(argv[argc - 1], "--rays") == 0) {
    // Just the ray figures, for comparing changes to the ray path.
    RayFigures(house);
    return 0;
  }

  std::printf("%-58s %10s %-4s  %-27s\n", "figure", "value", "unit", "goal");
  const Paired clutter = ClutterRatio("dev/MotherCycle", 1000, quick ? 200 : 500, quick ? 10 : 40);
  Report("frame of dev/MotherCycle", clutter.lib, "us", "", true);
  Report("  with 1000 extra static boxes / without", clutter.ratio, "x", "< 1.05", clutter.ratio < 1.05);

  const double walkersRatio = WalkersRatio(quick ? 600 : 3000, quick ? 5 : 25);
  Report("100 walkers carrying triggers / one walker's share", walkersRatio, "x", "< 100",
         walkersRatio > 0 && walkersRatio < 100);

  if (argc > 1 && std::strcmp(argv[argc - 1], "--frames") == 0) return 0;

  double houseSized = SceneFrameMicros("dev/MotherCycle", 1450, 30, frames);
  Report("frame of a house-sized scene (1500 colliders, 30 triggers)", houseSized, "us", "<= 100", houseSized <= 100);
  if (!house.empty()) {
    double gameplay = SceneFrameMicros(house, 0, 0, frames);
    Report("frame of GamePlay", gameplay, "us", "<= 100", gameplay <= 100);
  }

  RayFigures(house);

  FreshRuntime();
  {
    // 40 x 40: a 4 x 4 grid of rooms with a doorway in every inner wall.
    NavMeshGeometry g;
    g.AddBox({20, -0.5f, 20}, {40, 1, 40});
    for (int line = 1; line < 4; ++line)
      for (int room = 0; room < 4; ++room) {
        float c = line * 10.0f, lo = room * 10.0f, door = lo + 4.0f;
        g.AddBox({c, 1.25f, (lo + door) / 2}, {0.2f, 2.5f, door - lo});
        g.AddBox({c, 1.25f, (door + 1.5f + lo + 10) / 2}, {0.2f, 2.5f, lo + 10 - door - 1.5f});
        g.AddBox({(lo + door) / 2, 1.25f, c}, {door - lo, 2.5f, 0.2f});
        g.AddBox({(door + 1.5f + lo + 10) / 2, 1.25f, c}, {lo + 10 - door - 1.5f, 2.5f, 0.2f});
      }
    NavMesh::Build(g, {});
    PathFigures("a 40 x 40 grid of 16 rooms", {2, 0, 2}, {38, 0, 38}, false);
  }
  if (!house.empty() && LoadScene(house)) PathFigures("GamePlay (boy's room to the gate)", {6, 0, 3}, {0, 0, -14}, true);

  const std::string loadScene = house.empty() ? "dev/MotherCycle" : house;
  // A folder of its own (mkdtemp): checkouts on one machine share /tmp, and process ids repeat
  // across sandboxes.
  std::string cacheTemplate = (std::filesystem::temp_directory_path() / "sneakout-perf-XXXXXX").string();
  const char* made = ::mkdtemp(cacheTemplate.data());
  const std::filesystem::path cacheDir = made ? made : cacheTemplate;
  NavMesh::SetCacheFolder(cacheDir.string());
  NavMesh::ForgetCachedMeshes(true);
  double cold = LoadMillis(loadScene);
  double warm = LoadMillis(loadScene);
  NavMesh::ForgetCachedMeshes(false);
  double disk = LoadMillis(loadScene);
  Report("load " + loadScene + ", cold (no mesh cached)", cold, "ms", "<= 300", cold <= 300);
  Report("load " + loadScene + ", warm (mesh cached in memory)", warm, "ms", "<= 50", warm <= 50);
  Report("load " + loadScene + ", mesh cached on disk only", disk, "ms", "<= 50", disk <= 50);
  std::error_code ec;
  std::filesystem::remove_all(cacheDir, ec);

  if (!noWindow) {
    double median = 0, p99 = 0;
    std::string why;
    if (WindowFrameMillis(median, p99, why)) {
      Report("window: GamePlay at 1280x720, llvmpipe on 2 threads, median", median, "ms", "<= 16.7", median <= 16.7);
      Report("  99th percentile frame", p99, "ms", "", true);
    } else {
      std::printf("window figure not taken: %s\n", why.c_str());
    }
  }

  int missed = static_cast<int>(std::count_if(gRows.begin(), gRows.end(), [](const Row& r) { return !r.met; }));
  std::printf("%zu figures, %d goals missed\n", gRows.size(), missed);
  return 0;
}
