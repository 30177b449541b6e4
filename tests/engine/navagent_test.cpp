// Navigation agents walking the two-room floor, and the scene's mesh settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/navigation.h"
#include "engine/testing.h"
#include "engine/time.h"

namespace engine {
namespace {

// Gives agents a floor of two rooms joined by a doorway and checks frame by frame how they walk
// it, then checks how scenes turn their settings and colliders into that floor's mesh. The fixture
// builds the mesh from hand-made geometry before each of its tests, since tests replace or clear
// the one mesh they share through the static NavMesh calls. A test sets a destination, steps the
// world in 1/60 s frames and compares position, velocity and remaining distance with the known
// layout. The scene tests load JSON instead, and the settings tests call NavigationSystem directly
// and judge it by its result, the mesh and the captured log.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kWallHeight = 2.5f;
constexpr float kWallThickness = 0.2f;
constexpr float kDividerX = 10.0f;
constexpr float kDoorMinZ = 1.0f;  // the doorway in the dividing wall spans z in [1, 2.5]
constexpr float kDoorWidth = 1.5f;
// A sealed pocket in room B: interior x in [14, 18], z in [5, 9].
constexpr float kPocketMinX = 14.0f, kPocketMaxX = 18.0f, kPocketMinZ = 5.0f, kPocketMaxZ = 9.0f;

// AddBox takes a centre and full sizes, so the wall stands on y = 0, runs from z0 to z1 and is
// centred on x, with half its thickness on either side.
void AddWallX(NavMeshGeometry& g, float x, float z0, float z1) {
  g.AddBox({x, kWallHeight / 2, (z0 + z1) / 2}, {kWallThickness, kWallHeight, z1 - z0});
}
void AddWallZ(NavMeshGeometry& g, float z, float x0, float x1) {
  g.AddBox({(x0 + x1) / 2, kWallHeight / 2, z}, {x1 - x0, kWallHeight, kWallThickness});
}

// Room A is x in [0, 10], room B x in [10, 20], both z in [0, 10], floor at y = 0.
NavMeshGeometry TwoRooms(float doorMinZ = kDoorMinZ) {
  // Both floor triangles are wound so that (b - a) x (c - a) points up; keep that order when
  // changing corners, since the winding decides which way the floor faces.
  NavMeshGeometry g;
  g.AddTriangle({0, 0, 0}, {0, 0, 10}, {20, 0, 10});
  g.AddTriangle({0, 0, 0}, {20, 0, 10}, {20, 0, 0});
  // With the default doorMinZ of 1 the pieces cover z 0 to 1 and 2.5 to 10; with 7 they cover 0 to
  // 7 and 8.5 to 10.
  AddWallX(g, kDividerX, 0, doorMinZ);
  AddWallX(g, kDividerX, doorMinZ + kDoorWidth, 10);
  // The pocket walls are pushed out by half a thickness so that their inner faces lie exactly on
  // the pocket bounds: the west wall is centred on x = 13.9 and its inner face is at 14. The two x
  // walls run from z = 4.8 to 9.2 and so close the corners that the shorter z walls leave open.
  const float t = kWallThickness / 2;
  AddWallX(g, kPocketMinX - t, kPocketMinZ - 2 * t, kPocketMaxZ + 2 * t);
  AddWallX(g, kPocketMaxX + t, kPocketMinZ - 2 * t, kPocketMaxZ + 2 * t);
  AddWallZ(g, kPocketMinZ - t, kPocketMinX, kPocketMaxX);
  AddWallZ(g, kPocketMaxZ + t, kPocketMinX, kPocketMaxX);
  return g;
}

// Height is dropped because the mesh surface may sit slightly off y = 0, and destinations are
// compared by where they lie on the floor.
float Flat(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

// Sideways distance from `p` to the dividing wall's two pieces (0 inside them).
float DistanceToWall(Vector3 p, float doorMinZ) {
  // Distance from a point to a rectangle: each axis counts only what lies beyond the rectangle's
  // edge. At (10.5, 0.5) the southern piece gives dx = 0.4 and dz = 0, so 0.4; in the middle of
  // the default doorway, z = 1.75, both pieces give 0.75.
  auto toBox = [&](float z0, float z1) {
    const float dx = std::max(std::fabs(p.x - kDividerX) - kWallThickness / 2, 0.0f);
    const float dz = std::max({z0 - p.z, p.z - z1, 0.0f});
    return std::sqrt(dx * dx + dz * dz);
  };
  // The outer ends reach one unit past the floor's edges at z = 0 and 10, so a position slipping
  // off the floor there cannot appear to have gone round the wall.
  return std::min(toBox(-1, doorMinZ), toBox(doorMinZ + kDoorWidth, 11));
}

// The agent's centre keeps most of its radius (0.5) from the wall; voxels and contour
// simplification may take a little of it.
constexpr float kWallClearance = 0.3f;
// True already when the centre comes closer than the clearance, not just inside the wall, so
// cutting a door corner too tightly counts as well.
bool InWall(Vector3 p, float doorMinZ = kDoorMinZ) {
  return DistanceToWall(p, doorMinZ) < kWallClearance;
}

// The bounds are widened by the wall thickness, to x 13.8 to 18.2 and z 4.8 to 9.2, so standing
// within the pocket's walls counts as being in it. Height is ignored.
bool InPocket(Vector3 p) {
  return p.x > kPocketMinX - kWallThickness && p.x < kPocketMaxX + kWallThickness &&
         p.z > kPocketMinZ - kWallThickness && p.z < kPocketMaxZ + kWallThickness;
}

// Zero degrees faces +z and 90 faces +x. The result jumps between -180 and 180, so differences
// must go through Mathf::DeltaAngle.
float Yaw(const Transform& t) {
  Vector3 f = t.forward();
  return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

// Runs code at chosen points of the frame.
class Probe : public Behaviour {
 public:
  // Either callback may stay empty; it is tested before the call, because calling an empty
  // std::function throws.
  std::function<void()> onUpdate, onLateUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override {
    if (onLateUpdate) onLateUpdate();
  }
};

const Vector3 kInRoomA{3, 0, 7};
// On that line x = 10 is reached at z = 5, which is wall both for the default doorway (1 to 2.5)
// and for the rebuilt one (7 to 8.5), so neither layout allows a straight walk.
const Vector3 kInRoomB{17, 0, 3};  // the straight line from kInRoomA runs into the wall

class NavAgentTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so tests can count on a mesh being there.
  void SetUp() override { ASSERT_TRUE(NavMesh::Build(TwoRooms(), {})); }

  // The object is placed before the agent is added, so the component never finds itself at the
  // origin first.
  NavMeshAgent* MakeAgent(Vector3 at) {
    SceneObject* o = world.Create("Mother");
    o->transform()->setPosition(at);
    return o->AddComponent<NavMeshAgent>();
  }

  // The pathPending check is needed because, in the frame a destination is set, remainingDistance
  // still reads the old path's value, which is 0 for an agent standing at its last goal. The
  // velocity check keeps an agent that is still rolling from counting as arrived.
  bool Arrived(const NavMeshAgent& a) {
    return !a.pathPending() && a.remainingDistance() <= a.stoppingDistance + 1e-3f &&
           a.velocity() == Vector3::zero();
  }

  engine::testing::World world;
};

TEST_F(NavAgentTest, WalksRoundTheWallThroughTheDoorwayAndArrives) {
  struct Case {
    const char* name;
    float stoppingDistance;
    bool autoBraking;
    float baseOffset;
  };
  const Case cases[] = {
      {"defaults", 0, true, 0},
      {"stops short", 1.5f, true, 0},
      {"no braking", 0, false, 0},
      {"pivot above the floor", 0, true, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pivot starts baseOffset above the floor, the same height the loop expects of it while
    // walking.
    NavMeshAgent* agent = MakeAgent(kInRoomA + Vector3{0, c.baseOffset, 0});
    agent->stoppingDistance = c.stoppingDistance;
    agent->autoBraking = c.autoBraking;
    agent->baseOffset = c.baseOffset;
    // A yaw of 180 looks along -z while room B lies towards +x, so the agent has to turn and the
    // angular speed limit really gets exercised.
    agent->transform()->setEulerAngles({0, 180, 0});  // facing away from room B
    ASSERT_TRUE(agent->SetDestination(kInRoomB));
    EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_LT(Flat(agent->destination(), kInRoomB), 0.05f);

    Transform* t = agent->transform();
    // Starting from infinity lets the first frame pass whatever the path length is; from then on
    // the remaining distance may not grow.
    float lastRemaining = Mathf::Infinity;
    float lastYaw = Yaw(*t);
    Vector3 last = t->position();
    std::vector<float> speeds;
    bool arrived = false;
    // The limit of 1200 frames is 20 seconds of walking; running out of it is reported by the
    // arrived check after the loop.
    for (int frame = 0; frame < 1200 && !arrived; ++frame) {
      world.Step(1, kDt);
      const Vector3 p = t->position();
      ASSERT_FALSE(InWall(p)) << "frame " << frame << " at " << p.x << ", " << p.z;
      EXPECT_NEAR(p.y, c.baseOffset, 0.15f) << "frame " << frame;
      const float remaining = agent->remainingDistance();
      EXPECT_LE(remaining, lastRemaining + 1e-4f) << "frame " << frame;
      EXPECT_LE(agent->velocity().magnitude(), agent->speed + 1e-3f) << "frame " << frame;
      // Limits the actual step and not just the reported velocity, so a jump at a corner or onto
      // the goal would show.
      EXPECT_LE(Flat(p, last), agent->speed * kDt + 1e-3f) << "frame " << frame;
      if (frame == 0) {
        // After one frame from rest the speed is at most acceleration * dt, so the step is at most
        // acceleration * dt * dt: with the default of 8 that is about 0.0022 units.
        EXPECT_LE(Flat(p, last), agent->acceleration * kDt * kDt + 1e-4f) << "starts from standing";
      }
      EXPECT_LE(std::fabs(Mathf::DeltaAngle(lastYaw, Yaw(*t))), agent->angularSpeed * kDt + 0.01f)
          << "frame " << frame;
      speeds.push_back(agent->velocity().magnitude());
      lastRemaining = remaining;
      lastYaw = Yaw(*t);
      last = p;
      arrived = Arrived(*agent);
    }
    ASSERT_TRUE(arrived) << "still " << agent->remainingDistance() << " to go";
    // Guards the index below, which would wrap round for fewer than three samples.
    ASSERT_GE(speeds.size(), 3u);
    // The last sample is zero, since arrival demands zero velocity. Two frames earlier a braking
    // agent must already be below half speed, while one without braking must still be at full
    // speed.
    const float nearTheEnd = speeds[speeds.size() - 3];
    if (c.autoBraking) {
      EXPECT_LT(nearTheEnd, agent->speed / 2) << "slows down before the end";
    } else {
      EXPECT_NEAR(nearTheEnd, agent->speed, 0.01f) << "full speed up to the end";
    }
    EXPECT_GT(t->position().x, kDividerX);
    // Remaining distance is measured to the destination, not to the stopping point, so a stopping
    // distance of 1.5 leaves 1.5 here.
    EXPECT_NEAR(agent->remainingDistance(), c.stoppingDistance, 0.01f);
    EXPECT_NEAR(Flat(t->position(), kInRoomB), c.stoppingDistance, 0.05f) << "the last leg is straight";
    EXPECT_TRUE(agent->hasPath()) << "arrival keeps the path";
    EXPECT_LT(Flat(agent->destination(), kInRoomB), 0.05f);
    // The last leg runs from the doorway to the target; after seconds on it she faces along it.
    const Vector3 lastLeg = kInRoomB - agent->path().corners[agent->path().corners.size() - 2];
    // The second-to-last corner is the final turn before the goal. Reading it relies on the path
    // being kept after arrival and having at least two corners, which the blocked straight line
    // ensures.
    EXPECT_NEAR(Mathf::DeltaAngle(Yaw(*t), std::atan2(lastLeg.x, lastLeg.z) * Mathf::Rad2Deg), 0, 1.0f);
    // Standing at the end, nothing moves.
    const Vector3 at = t->position();
    world.Step(30, kDt);
    EXPECT_EQ(t->position(), at);
    // The step after Destroy lets the removal take effect, so the next row starts without this
    // agent.
    Destroy(agent->gameObject());
    world.Step(1, kDt);
  }
}

// A probe sets the destination from inside a frame and samples the distance before the call, right
// after it and in the next Update. Reading from the test body between steps could not tell those
// moments apart.
TEST_F(NavAgentTest, RemainingDistanceIsTheNewPathsFromTheFrameAfterSetDestination) {
  NavMeshAgent* agent = MakeAgent(kInRoomA);
  Probe* probe = world.Create("Caller")->AddComponent<Probe>();

  // What another behaviour sees: the call in Update or LateUpdate, then the next frame's Update.
  enum class Step { Idle, SendInUpdate, SendInLateUpdate, ReadNextUpdate };
  Step step = Step::Idle;
  Vector3 next;
  float before = -1, sameFrame = -1, nextFrame = -1;
  bool pendingSameFrame = false;
  // ASSERT_TRUE leaves only this lambda. A refused destination therefore leaves step at its send
  // value, which the later check for Idle catches.
  auto send = [&] {
    before = agent->remainingDistance();
    ASSERT_TRUE(agent->SetDestination(next));
    sameFrame = agent->remainingDistance();
    pendingSameFrame = agent->pathPending();
    step = Step::ReadNextUpdate;
  };
  // The else matters: a frame that sends must not also read. Sent in Update or LateUpdate of one
  // frame, the value is read in Update of the next, so two world steps cover either route.
  probe->onUpdate = [&] {
    if (step == Step::ReadNextUpdate) {
      nextFrame = agent->remainingDistance();
      step = Step::Idle;
    } else if (step == Step::SendInUpdate) {
      send();
    }
  };
  probe->onLateUpdate = [&] {
    if (step == Step::SendInLateUpdate) send();
  };

  // A new agent has no length to report in the frame its destination is set.
  next = kInRoomA + Vector3{2, 0, 0};
  step = Step::SendInUpdate;
  world.Step(2, kDt);
  EXPECT_TRUE(pendingSameFrame);
  EXPECT_EQ(sameFrame, Mathf::Infinity);
  EXPECT_FALSE(agent->pathPending());
  // The goal is 2 units away in a straight line; the tolerance covers what may be walked before
  // the reading.
  EXPECT_NEAR(nextFrame, 2.0f, 0.1f);
  ASSERT_TRUE(world.StepUntil([&] { return Arrived(*agent); }, 600, kDt));

  // Standing at the old destination (0 left) and sent on: the frame it is set in still reads
  // the old 0; the next frame's Update reads the new path's length.
  for (bool fromLateUpdate : {false, true}) {
    SCOPED_TRACE(fromLateUpdate ? "set in LateUpdate" : "set in Update");
    next = fromLateUpdate ? kInRoomA : kInRoomB;
    step = fromLateUpdate ? Step::SendInLateUpdate : Step::SendInUpdate;
    world.Step(2, kDt);
    ASSERT_EQ(step, Step::Idle);
    EXPECT_LE(before, 1e-3f);
    EXPECT_EQ(sameFrame, before) << "still the old value in the frame it was set";
    EXPECT_TRUE(pendingSameFrame);
    NavMeshPath fresh;
    // The path's first corner is where planning started. Comparing from there, rather than from
    // the agent's present position, keeps the walk since then out of the expected length.
    const Vector3 from = agent->path().corners.front();
    ASSERT_TRUE(NavMesh::CalculatePath(from, next, NavMesh::AllAreas, fresh));
    // The old value was 0, so a stale reading fails here by a wide margin: the straight line alone
    // is over 12 units in either direction.
    EXPECT_GT(nextFrame, 5.0f);
    EXPECT_NEAR(nextFrame, NavMesh::PathLength(from, fresh.corners), 0.3f)
        << "the new length, less at most a frame's walk";
    ASSERT_TRUE(world.StepUntil([&] { return Arrived(*agent); }, 1200, kDt));
  }
}

TEST_F(NavAgentTest, StoppedAgentHoldsItsPathAndResumesOnRequest) {
  NavMeshAgent* agent = MakeAgent(kInRoomA);
  ASSERT_TRUE(agent->SetDestination(kInRoomB));
  world.Step(60, kDt);
  // Makes sure the agent is well under way, otherwise the halt below would prove nothing.
  ASSERT_GT(agent->velocity().magnitude(), 1.0f);

  agent->setIsStopped(true);
  // Read without a step in between, so stopping must zero the velocity itself instead of braking
  // over the next frames.
  EXPECT_EQ(agent->velocity(), Vector3::zero()) << "halts at once";
  const Vector3 at = agent->transform()->position();
  const float remaining = agent->remainingDistance();
  world.Step(90, kDt);
  EXPECT_EQ(agent->transform()->position(), at);
  EXPECT_EQ(agent->velocity(), Vector3::zero());
  EXPECT_TRUE(agent->hasPath());
  EXPECT_FLOAT_EQ(agent->remainingDistance(), remaining);

  agent->setIsStopped(false);
  // No new SetDestination is made: the kept path alone has to get the agent moving within one
  // frame.
  world.Step(1, kDt);
  EXPECT_GT(Flat(agent->transform()->position(), at), 0.0f);
  EXPECT_TRUE(world.StepUntil([&] { return Arrived(*agent); }, 1200, kDt));
  EXPECT_LT(Flat(agent->transform()->position(), kInRoomB), 0.05f);
}

TEST_F(NavAgentTest, TimeScaleZeroFreezesAgents) {
  NavMeshAgent* agent = MakeAgent(kInRoomA);
  ASSERT_TRUE(agent->SetDestination(kInRoomB));
  world.Step(30, kDt);
  const Vector3 at = agent->transform()->position();
  const Quaternion facing = agent->transform()->rotation();
  const float remaining = agent->remainingDistance();

  // The time scale is global and must be 1 again before the test ends. The checks in between are
  // EXPECTs, so a failure still reaches the reset.
  Time::timeScale = 0;
  world.Step(120, kDt);
  EXPECT_EQ(agent->transform()->position(), at);
  EXPECT_EQ(agent->transform()->rotation(), facing);
  EXPECT_FLOAT_EQ(agent->remainingDistance(), remaining);

  Time::timeScale = 1;
  EXPECT_TRUE(world.StepUntil([&] { return Arrived(*agent); }, 1200, kDt));
}

TEST_F(NavAgentTest, UnreachableDestinationWalksTheBestPartialPath) {
  NavMeshAgent* agent = MakeAgent(kInRoomA);
  // The centre of the sealed pocket: on the floor, but with no way in.
  const Vector3 sealedIn{16, 0, 7};
  ASSERT_TRUE(agent->SetDestination(sealedIn));
  // The request is accepted even though the goal cannot be reached. The status tells the caller,
  // and destination() then reports the reachable end point instead of the requested one.
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathPartial);
  EXPECT_FALSE(InPocket(agent->destination()));
  bool everInside = false;
  ASSERT_TRUE(world.StepUntil(
      [&] {
        // Checked as the walk goes on, since a look at the end position alone would miss a pass
        // through the pocket.
        everInside = everInside || InPocket(agent->transform()->position());
        return Arrived(*agent);
      },
      1200, kDt));
  EXPECT_FALSE(everInside);
  const Vector3 end = agent->transform()->position();
  EXPECT_GT(end.x, kDividerX) << "it walked to room B rather than stand still";
  // The pocket's outer face is 2.2 from its centre, and the agent's radius of 0.5 makes the
  // nearest standing place about 2.7; 4 leaves room for the mesh's coarseness yet rules out all of
  // room A, at least 6 away.
  EXPECT_LT(Flat(end, sealedIn), 4.0f);
  EXPECT_LT(Flat(end, agent->destination()), 0.05f);
}

TEST_F(NavAgentTest, DisabledOrInactiveAgentDoesNothingAndWalksOnWhenBack) {
  struct Case {
    const char* name;
    std::function<void(NavMeshAgent&, bool)> set;
  };
  const Case cases[] = {
      {"agent disabled", [](NavMeshAgent& a, bool on) { a.setEnabled(on); }},
      {"object inactive", [](NavMeshAgent& a, bool on) { a.gameObject()->SetActive(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshAgent* agent = MakeAgent(kInRoomA);
    ASSERT_TRUE(agent->SetDestination(kInRoomB));
    world.Step(30, kDt);
    c.set(*agent, false);
    const Vector3 at = agent->transform()->position();
    world.Step(60, kDt);
    EXPECT_EQ(agent->transform()->position(), at);
    EXPECT_EQ(agent->velocity(), Vector3::zero());
    // A disabled or inactive agent refuses new destinations but keeps the one it had, which is why
    // it walks on to room B below without being told again.
    EXPECT_FALSE(agent->SetDestination(kInRoomA));
    EXPECT_LT(Flat(agent->destination(), kInRoomB), 0.05f) << "the refused call changed nothing";

    c.set(*agent, true);
    EXPECT_TRUE(world.StepUntil([&] { return Arrived(*agent); }, 1200, kDt));
    EXPECT_LT(Flat(agent->transform()->position(), kInRoomB), 0.05f);
    Destroy(agent->gameObject());
    world.Step(1, kDt);
  }
}

TEST_F(NavAgentTest, SetDestinationFailsWithoutAMeshUnderTheAgent) {
  NavMeshAgent* floating = MakeAgent({5, 10, 5});
  EXPECT_FALSE(floating->SetDestination(kInRoomB));
  EXPECT_FALSE(floating->SetDestination(kInRoomB));
  EXPECT_FALSE(floating->hasPath());
  EXPECT_FALSE(floating->isOnNavMesh());
  EXPECT_EQ(floating->remainingDistance(), Mathf::Infinity);
  // Two refused calls give one warning. The count covers the whole world's log, so it has to be
  // taken before the other agents below add theirs.
  EXPECT_EQ(world.log().Count(LogLevel::Warning), 1u) << "one warning, not one per call";
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "not on the navigation mesh"));

  NavMeshAgent* grounded = MakeAgent(kInRoomA);
  EXPECT_TRUE(grounded->isOnNavMesh());
  NavMeshAgent* confused = MakeAgent(kInRoomA);
  EXPECT_FALSE(confused->SetDestination({std::nanf(""), 0, 0}));
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "not a finite point"));
  EXPECT_FALSE(confused->hasPath());
  // Clearing the mesh affects agents already placed: the grounded one stops being on the mesh at
  // once, without a step.
  NavMesh::Clear();
  EXPECT_FALSE(grounded->isOnNavMesh());
  EXPECT_FALSE(grounded->SetDestination(kInRoomB));
  EXPECT_TRUE(world.log().Contains(LogLevel::Warning, "no navigation mesh"));
  world.Step(10, kDt);
  EXPECT_EQ(grounded->transform()->position(), kInRoomA);
}

TEST_F(NavAgentTest, ReplansWhenMovedByOthersOrTheMeshIsRebuilt) {
  constexpr float kNewDoor = 7.0f;  // the rebuilt mesh has its doorway at z in [7, 8.5]
  struct Case {
    const char* name;
    std::function<void(NavMeshAgent&)> disturb;
    // Where the doorway is after the disturbance, so that the wall check measures against the new
    // layout.
    float doorAfter;
  };
  const Case cases[] = {
      {"object moved by a script", [](NavMeshAgent& a) { a.transform()->setPosition({12, 0, 8}); },
       kDoorMinZ},
      {"warped", [](NavMeshAgent& a) { ASSERT_TRUE(a.Warp({12, 0, 8})); }, kDoorMinZ},
      {"mesh rebuilt", [](NavMeshAgent&) { ASSERT_TRUE(NavMesh::Build(TwoRooms(kNewDoor), {})); },
       kNewDoor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built again for each row because a row may swap the mesh, and the row after it must start
    // from the original doorway.
    ASSERT_TRUE(NavMesh::Build(TwoRooms(), {}));
    NavMeshAgent* agent = MakeAgent(kInRoomA);
    ASSERT_TRUE(agent->SetDestination(kInRoomB));
    world.Step(20, kDt);
    c.disturb(*agent);
    // One step is needed for the agent to notice the change and replan before its distance is
    // compared.
    world.Step(1, kDt);
    // The length left is that of a fresh path from here, not of the old corners.
    NavMeshPath fresh;
    const Vector3 here = agent->transform()->position();
    ASSERT_TRUE(NavMesh::CalculatePath(here, kInRoomB, NavMesh::AllAreas, fresh));
    EXPECT_NEAR(agent->remainingDistance(), NavMesh::PathLength(here, fresh.corners), 0.05f);
    bool crossed = false;
    ASSERT_TRUE(world.StepUntil(
        [&] {
          // In the rebuilt row the old doorway at z 1 to 2.5 is solid wall, so an agent still
          // following its old corners would be caught here.
          crossed = crossed || InWall(agent->transform()->position(), c.doorAfter);
          return Arrived(*agent);
        },
        1500, kDt));
    EXPECT_FALSE(crossed);
    EXPECT_LT(Flat(agent->transform()->position(), kInRoomB), 0.05f);
    Destroy(agent->gameObject());
    world.Step(1, kDt);
  }
}

// The agent walks on from the polygon it was left on, unless it is no longer on it: lifted by a
// script onto a bridge straight over where it walked, it walks the bridge, not the floor below.
TEST_F(NavAgentTest, LiftedOntoABridgeOverItsFloorItWalksTheBridge) {
  NavMeshGeometry g = TwoRooms();
  // The box is 0.2 high around y = 3, and its deck spans x 2 to 8 and z 4 to 6, so both
  // destinations lie within its outline, one on the floor and one on the deck.
  g.AddBox({5, 3, 5}, {6, 0.2f, 2});  // over room A, its deck at y = 3.1
  ASSERT_TRUE(NavMesh::Build(g, {}));
  NavMeshAgent* agent = MakeAgent({3, 0, 5});
  ASSERT_TRUE(agent->SetDestination({7.5f, 0, 5}));
  world.Step(15, kDt);
  const Vector3 under = agent->transform()->position();
  ASSERT_LT(under.y, 0.1f);
  // x and z stay the same and only the height changes, so a check of sideways distance alone would
  // not notice that the agent left its polygon.
  agent->transform()->setPosition({under.x, 3.1f, under.z});
  ASSERT_TRUE(agent->SetDestination({7, 3.1f, 5}));
  for (int i = 0; i < 40; ++i) {
    world.Step(1, kDt);
    // The deck is at 3.1 and the floor at 0, so dropping back to the old polygon fails at once.
    ASSERT_GT(agent->transform()->position().y, 2.8f) << "frame " << i;
  }
  // Progress along the deck is needed too, since an agent frozen in place would also pass the
  // height check.
  EXPECT_GT(agent->transform()->position().x, under.x + 0.5f);
}

TEST_F(NavAgentTest, WarpOffTheMeshIsRefused) {
  NavMeshAgent* agent = MakeAgent(kInRoomA);
  // The point is far off the 20 by 10 floor; a refused warp must leave the transform exactly as it
  // was.
  EXPECT_FALSE(agent->Warp({50, 0, 50}));
  EXPECT_EQ(agent->transform()->position(), kInRoomA);
  EXPECT_TRUE(agent->Warp({17, 0.5f, 3}));
  EXPECT_LT(Flat(agent->transform()->position(), {17, 0, 3}), 0.05f);
  EXPECT_NEAR(agent->transform()->position().y, 0.0f, 0.15f) << "put on the floor";
}

TEST_F(NavAgentTest, WithoutUpdatePositionOnlyTheSimulatedPositionWalks) {
  NavMeshAgent* agent = MakeAgent(kInRoomA);
  agent->updatePosition = false;
  agent->updateRotation = false;
  ASSERT_TRUE(agent->SetDestination(kInRoomA + Vector3{3, 0, 0}));
  // Arrival is judged from the agent's own simulated state, so it comes even though the transform
  // never moves.
  ASSERT_TRUE(world.StepUntil([&] { return Arrived(*agent); }, 600, kDt));
  EXPECT_EQ(agent->transform()->position(), kInRoomA);
  EXPECT_EQ(agent->transform()->rotation(), Quaternion::identity());
  EXPECT_LT(Flat(agent->nextPosition(), kInRoomA + Vector3{3, 0, 0}), 0.05f);
}

TEST(NavAgentScene, LoadsFieldsAndJoinsTheSystemAtLoad) {
  engine::testing::World world;
  // The scene loader makes components by type name, so the agent has to be registered before a
  // scene can mention it.
  ASSERT_NE(ComponentRegistry::Global().Find("NavMeshAgent"), nullptr);
  ASSERT_TRUE(world.LoadSceneJson(R"({"settings": {"navigation": false}, "objects": [
      {"name": "Mother", "active": false, "position": [3, 0, 7],
       "components": [{"type": "NavMeshAgent", "speed": 2, "stoppingDistance": 0.25,
                       "angularSpeed": 360, "autoBraking": false, "baseOffset": 0.1}]}]})"))
      << world.error();
  auto* system = Runtime::Get().FindSystem<NavigationSystem>();
  ASSERT_NE(system, nullptr) << "an inactive agent still brings the system in";
  // The agent counts from the load on although its object is inactive, and leaves the count after
  // being destroyed below.
  EXPECT_EQ(system->agentCount(), 1u);
  auto* agent = world.Find("Mother")->GetComponent<NavMeshAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_FLOAT_EQ(agent->speed, 2);
  EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.25f);
  EXPECT_FLOAT_EQ(agent->angularSpeed, 360);
  EXPECT_FALSE(agent->autoBraking);
  EXPECT_FLOAT_EQ(agent->baseOffset, 0.1f);
  EXPECT_FLOAT_EQ(agent->acceleration, 8) << "unset fields keep their defaults";

  Destroy(agent->gameObject());
  world.Step(1, kDt);
  EXPECT_EQ(system->agentCount(), 0u);
}

// The two rooms as a scene: a floor slab, wall boxes and a trigger volume filling the
// doorway (an area sensor must not block the way).
std::string TwoRoomScene(const std::string& navigation) {
  // The argument is spliced in as raw JSON between the braces of settings, so it must be empty or
  // whole members. The boxes repeat the hand-made layout without the pocket: the slab's top is at
  // y = 0, the walls cover z 0 to 1 and 2.5 to 10, and the sensor fills the gap.
  return R"({"settings": {)" + navigation + R"(}, "objects": [
    {"name": "Floor", "position": [10, -0.1, 5],
     "components": [{"type": "BoxCollider", "size": [20, 0.2, 10]}]},
    {"name": "WallSouth", "position": [10, 1.25, 0.5],
     "components": [{"type": "BoxCollider", "size": [0.2, 2.5, 1]}]},
    {"name": "WallNorth", "position": [10, 1.25, 6.25],
     "components": [{"type": "BoxCollider", "size": [0.2, 2.5, 7.5]}]},
    {"name": "DoorSensor", "position": [10, 1, 1.75],
     "components": [{"type": "BoxCollider", "size": [1, 2, 1.5], "isTrigger": true}]},
    {"name": "Mother", "position": [3, 0, 7], "components": [{"type": "NavMeshAgent"}]}]})";
}

TEST(NavAgentScene, SceneLoadBuildsTheMeshFromStaticColliders) {
  engine::testing::World world;
  ASSERT_TRUE(world.LoadSceneJson(TwoRoomScene(R"("navigation": {"agentRadius": 0.4})"), "House"))
      << world.error();
  ASSERT_TRUE(NavMesh::HasMesh());
  EXPECT_FLOAT_EQ(NavMesh::BuiltSettings().agentRadius, 0.4f);
  auto* agent = world.Find("Mother")->GetComponent<NavMeshAgent>();
  ASSERT_TRUE(agent->SetDestination(kInRoomB));
  EXPECT_EQ(agent->pathStatus(), NavMeshPathStatus::PathComplete);
  bool crossed = false;
  ASSERT_TRUE(world.StepUntil(
      [&] {
        // The limit is 0.2 and not the usual 0.3 because this mesh is built for a radius of 0.4:
        // the same 0.2 of slack is left.
        crossed = crossed || DistanceToWall(agent->transform()->position(), kDoorMinZ) < 0.2f;
        return !agent->pathPending() && agent->remainingDistance() <= 1e-3f;
      },
      1200, kDt));
  EXPECT_FALSE(crossed);
  EXPECT_LT(Flat(agent->transform()->position(), kInRoomB), 0.05f);
  EXPECT_EQ(world.log().Count(LogLevel::Error), 0u);

  // The next scene says it has no mesh: the house's mesh must not linger.
  ASSERT_TRUE(world.LoadSceneJson(TwoRoomScene(R"("navigation": false)"), "Cutscene"));
  EXPECT_FALSE(NavMesh::HasMesh());

  // A malformed or unknown member fails the load as any other scene field does, naming the
  // file and the JSON path; the scene before it stays, mesh and all.
  ASSERT_TRUE(world.LoadSceneJson(TwoRoomScene(""), "House"));
  const std::pair<const char*, const char*> broken[] = {
      {R"({"agentHeight": "tall"})", "$.settings.navigation.agentHeight: expected a number"},
      {R"({"agentHieght": 2})", "$.settings.navigation.agentHieght: unknown member"},
  };
  for (auto [navigation, error] : broken) {
    SCOPED_TRACE(navigation);
    EXPECT_FALSE(world.LoadSceneJson(TwoRoomScene(std::string(R"("navigation": )") + navigation), "Broken"));
    EXPECT_NE(world.error().find(std::string("Broken: ") + error), std::string::npos) << world.error();
    // A load that fails must not have torn anything down: the active scene name and the mesh are
    // still those of the last good load.
    EXPECT_EQ(Runtime::Get().activeSceneName(), "House");
    EXPECT_TRUE(NavMesh::HasMesh());
  }
}

TEST(NavAgentScene, SceneWithoutAgentsStillGetsItsMesh) {
  engine::testing::World world;  // a fresh runtime: no agent has ever been made
  std::string scene = TwoRoomScene("");
  // Cuts the agent's entry off the end and closes the JSON again. The search text includes the
  // line break and indentation of TwoRoomScene, so the two must change together; if it is not
  // found, replace throws std::out_of_range.
  scene.replace(scene.find(R"(,
    {"name": "Mother")"), std::string::npos, "]}");
  ASSERT_TRUE(world.LoadSceneJson(scene, "Hall")) << world.error();
  EXPECT_TRUE(NavMesh::HasMesh()) << "paths are asked for without agents too (the hint line)";
  NavMeshPath path;
  EXPECT_TRUE(NavMesh::CalculatePath(kInRoomA, kInRoomB, NavMesh::AllAreas, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);

  // With neither colliders nor agents there is nothing to build, and that is no cause for a
  // warning, as the log count below confirms.
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [{"name": "Logo"}]})", "Menu"));
  EXPECT_FALSE(NavMesh::HasMesh()) << "the hall's mesh does not outlive it";
  EXPECT_EQ(world.log().Count(LogLevel::Error) + world.log().Count(LogLevel::Warning), 0u);
}

TEST(NavSceneSettings, ReadsTheNavigationMember) {
  struct Case {
    const char* name;
    const char* settings;
    bool meshWanted;
    float agentRadius;
    float agentSlope;
    const char* error;  // fragment of the logged error, or null for none
  };
  // One bad value discards the whole member: the wrong type row has a valid slope of 30 and the
  // out of range row a valid radius of 0.3, yet both expect the defaults 0.5 and 45. A mesh is
  // still wanted in all the error rows; just an explicit false turns it off.
  const Case cases[] = {
      {"absent", R"({})", true, 0.5f, 45, nullptr},
      {"false", R"({"navigation": false})", false, 0.5f, 45, nullptr},
      {"true", R"({"navigation": true})", true, 0.5f, 45, nullptr},
      {"some members", R"({"navigation": {"agentRadius": 0.3, "agentSlope": 30}})", true, 0.3f, 30,
       nullptr},
      {"not an object", R"({"navigation": 5})", true, 0.5f, 45,
       "settings.navigation: expected an object"},
      {"wrong type", R"({"navigation": {"agentRadius": "big", "agentSlope": 30}})", true, 0.5f, 45,
       "settings.navigation.agentRadius: expected a number"},
      {"misspelt", R"({"navigation": {"agentRaduis": 0.3}})", true, 0.5f, 45,
       "settings.navigation.agentRaduis: unknown member"},
      {"out of range", R"({"navigation": {"agentRadius": 0.3, "agentSlope": 95}})", true, 0.5f, 45,
       "agentSlope must be in [0, 90)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Log::SetConsole(false);
    NavMeshBuildSettings s;
    // A value no row expects, so a pass shows that ReadSettings writes the defaults itself rather
    // than leaving the caller's values in place.
    s.agentRadius = 99;
    EXPECT_EQ(NavigationSystem::ReadSettings(nlohmann::json::parse(c.settings), "House", s), c.meshWanted);
    EXPECT_FLOAT_EQ(s.agentRadius, c.agentRadius);
    EXPECT_FLOAT_EQ(s.agentSlope, c.agentSlope);
    if (c.error) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
      EXPECT_TRUE(log.Contains(LogLevel::Error, "scene \"House\"")) << "names the scene";
    } else {
      EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    }
    Log::SetConsole(true);
  }
}

TEST(NavSceneSettings, BuildForSceneBuildsReplacesOrClearsTheMesh) {
  Log::SetConsole(false);
  LogCapture log;
  const NavMeshGeometry rooms = TwoRooms();
  ASSERT_TRUE(NavigationSystem::BuildForScene(
      nlohmann::json::parse(R"({"navigation": {"agentRadius": 0.3}})"), rooms.vertices, rooms.indices,
      "House", true));
  EXPECT_TRUE(NavMesh::HasMesh());
  EXPECT_FLOAT_EQ(NavMesh::BuiltSettings().agentRadius, 0.3f);

  EXPECT_FALSE(NavigationSystem::BuildForScene(nlohmann::json::parse(R"({"navigation": false})"),
                                               rooms.vertices, rooms.indices, "Cutscene", true));
  EXPECT_FALSE(NavMesh::HasMesh()) << "the previous scene's mesh is gone";
  // Covers both calls above: neither a successful build nor a mesh turned off on purpose logs
  // anything.
  EXPECT_EQ(log.entries().size(), 0u);

  // Nothing to walk on: loud only where someone needs the mesh.
  NavMeshGeometry wallOnly;
  // There is geometry but no floor, and the wall's top is 0.2 wide, too narrow for an agent of
  // radius 0.5 to stand on.
  AddWallX(wallOnly, 0, 0, 10);
  struct Case {
    const char* name;
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    const char* settings;
    bool agentsPresent;
    LogLevel level;
  };
  // Severity follows need. Without agents or a navigation member a missing mesh is just
  // information; with agents it is a warning if there are no colliders and an error if there are
  // some but none are walkable. The last row repeats the default radius, so it is the member's
  // presence that counts as asking for a mesh.
  const Case cases[] = {
      {"no colliders, no agents", {}, {}, "{}", false, LogLevel::Info},
      {"no colliders, agents", {}, {}, "{}", true, LogLevel::Warning},
      {"nothing walkable, no agents", wallOnly.vertices, wallOnly.indices, "{}", false, LogLevel::Info},
      {"nothing walkable, agents", wallOnly.vertices, wallOnly.indices, "{}", true, LogLevel::Error},
      {"nothing walkable, asked for", wallOnly.vertices, wallOnly.indices,
       R"({"navigation": {"agentRadius": 0.5}})", false, LogLevel::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each row with a good mesh in place, so that HasMesh being false afterwards proves the
    // failed build cleared it.
    ASSERT_TRUE(NavigationSystem::BuildForScene(nlohmann::json::object(), rooms.vertices, rooms.indices,
                                                "House", true));
    // Drops whatever the setup build logged, so the single entry expected below comes from the
    // call under test.
    log.Clear();
    EXPECT_FALSE(NavigationSystem::BuildForScene(nlohmann::json::parse(c.settings), c.vertices,
                                                 c.indices, "Menu", c.agentsPresent));
    EXPECT_FALSE(NavMesh::HasMesh());
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, c.level);
    EXPECT_TRUE(log.Contains(c.level, "scene \"Menu\""));
  }
  Log::SetConsole(true);
}

}  // namespace
}  // namespace engine
