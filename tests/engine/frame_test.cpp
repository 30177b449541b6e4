// The frame's phase order, timed sequences, delayed calls, weak references and events.
#include <gtest/gtest.h>

#include <memory>

#include "engine/content.h"
#include "engine/event.h"
#include "engine/routine.h"
#include "engine/runtime.h"
#include "engine/testing.h"

using namespace engine;

namespace {

// Shared by the Recorders, so calls on different objects land in one sequence and their relative
// order can be compared.
std::vector<std::string> g_log;

// Writes "label.Phase" to g_log from its lifecycle callbacks. With withRoutine set, Start also
// launches two endless routines and a zero-delay call, which show where those fall within a frame.
class Recorder : public Behaviour {
 public:
  std::string label = "R";
  bool withRoutine = false;
  // These names are the JSON keys the scene uses. The values are in place before Awake, which is
  // why the first entry already reads "A.Awake".
  void Reflect(Reflector& r) override {
    r.field("label", label);
    r.field("withRoutine", withRoutine);
  }
  void Awake() override { g_log.push_back(label + ".Awake"); }
  void OnEnable() override { g_log.push_back(label + ".OnEnable"); }
  void OnDisable() override { g_log.push_back(label + ".OnDisable"); }
  void Start() override {
    g_log.push_back(label + ".Start");
    // Read once, in Start, so a test that creates a Recorder in code must set it before the first
    // frame.
    if (withRoutine) {
      StartRoutine(Each());
      StartRoutine(AtEnd());
      Invoke("Late", [this] { g_log.push_back(label + ".Invoke"); }, 0.0f);
    }
  }
  // Time::deltaTime as seen inside the latest physics step, kept so that a test can compare it
  // with the frame's own value.
  float fixedDelta = 0.0f;
  void FixedUpdate() override {
    fixedDelta = Time::deltaTime;
    g_log.push_back(label + ".FixedUpdate");
  }
  void Update() override { g_log.push_back(label + ".Update"); }
  void LateUpdate() override { g_log.push_back(label + ".LateUpdate"); }
  void OnDestroy() override { g_log.push_back(label + ".OnDestroy"); }

  // Waits before it logs, so nothing appears in the frame that starts it. The loop has no exit and
  // ends when the owner is disabled or destroyed.
  Routine Each() {
    for (;;) {
      co_await NextFrame{};
      g_log.push_back(label + ".Routine");
    }
  }
  // Started in Start like Each, but it first logs in that same frame, since the frame's end is
  // still ahead.
  Routine AtEnd() {
    for (;;) {
      co_await EndOfFrame{};
      g_log.push_back(label + ".EndOfFrame");
    }
  }
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scene JSON refers to the component by this string, so it must be registered before a
    // scene is loaded.
    ComponentRegistry::Global().Register<Recorder>("Recorder");
    g_log.clear();
  }
  engine::testing::World world;
};

// Returns the log and empties it, so each check covers just what happened since the previous one.
std::vector<std::string> Take() {
  auto out = g_log;
  g_log.clear();
  return out;
}

TEST_F(FrameTest, SceneLoadWakesObjectsInFileOrderThenFramePhasesRunInOrder) {
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "A", "withRoutine": true}]},
    {"name": "B", "components": [{"type": "Recorder", "label": "B"}],
     "children": [{"name": "C", "components": [{"type": "Recorder", "label": "C"}]}]}
  ]})")) << world.error();
  // Awake and OnEnable run as a pair for each object before the next object wakes, and a child
  // follows its parent. No Start appears: it waits for the first frame.
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake",
                                               "C.OnEnable"}));

  // 0.02 s frames: exactly one physics step each.
  world.Step(1, 0.02f);
  // Each phase finishes for all three objects before the next begins. The zero-delay call runs
  // after the last Update and before the first LateUpdate, and A.Routine is missing because
  // NextFrame has not come yet.
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.Start", "B.Start", "C.Start", "A.FixedUpdate", "B.FixedUpdate",
                                               "C.FixedUpdate", "A.Update", "B.Update", "C.Update", "A.Invoke",
                                               "A.LateUpdate", "B.LateUpdate", "C.LateUpdate", "A.EndOfFrame"}));
  world.Step(1, 0.02f);
  // Start and the delayed call do not repeat. The routine now resumes in the gap between Update
  // and LateUpdate.
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.FixedUpdate", "B.FixedUpdate", "C.FixedUpdate", "A.Update",
                                               "B.Update", "C.Update", "A.Routine", "A.LateUpdate", "B.LateUpdate",
                                               "C.LateUpdate", "A.EndOfFrame"}));
}

TEST_F(FrameTest, PhysicsStepsFollowScaledTime) {
  auto* r = world.CreateWith<Recorder>("R");
  r->label = "R";
  // Uses up Start and exactly one 0.02 s step, so the counts below begin with nothing carried
  // over.
  world.Step(1, 0.02f);
  Take();
  auto fixedCount = [] {
    return std::count(g_log.begin(), g_log.end(), std::string("R.FixedUpdate"));
  };
  world.Step(1, 0.05f);  // 0.05 s: two steps, 0.01 s carried over
  EXPECT_EQ(fixedCount(), 2);
  Take();
  world.Step(1, 0.01f);  // carried 0.01 + 0.01: one more step
  EXPECT_EQ(fixedCount(), 1);
  Take();
  EXPECT_FLOAT_EQ(r->fixedDelta, 0.02f) << "frame time inside a physics step is the step";
  // Outside the step deltaTime is the frame's 0.01 s again, so the step's value was set just for
  // FixedUpdate.
  EXPECT_FLOAT_EQ(Time::deltaTime, 0.01f);
  Time::timeScale = 0.0f;
  // At scale 0 no time builds up for physics, yet Update still runs once per frame.
  world.Step(5, 0.05f);
  EXPECT_EQ(fixedCount(), 0);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), std::string("R.Update")), 5);
}

TEST_F(FrameTest, DeactivationDisablesInEffectAndStopsRoutines) {
  auto* r = world.CreateWith<Recorder>("R");
  r->label = "R";
  r->withRoutine = true;
  world.Step(2);
  Take();
  r->gameObject()->SetActive(false);
  // OnDisable comes from within SetActive, not from the next frame.
  EXPECT_EQ(Take(), (std::vector<std::string>{"R.OnDisable"}));
  world.Step(3);
  EXPECT_TRUE(Take().empty());
  r->gameObject()->SetActive(true);
  world.Step(2);
  auto log = Take();
  EXPECT_EQ(log.front(), "R.OnEnable");
  // Start does not run a second time either: with withRoutine set it would launch new routines,
  // and one would have logged in the second frame.
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string("R.Routine")), 0) << "routines stopped for good";
  EXPECT_EQ(std::count(log.begin(), log.end(), std::string("R.Update")), 2);
}

// ---- timed sequences ----

class Sequencer : public Behaviour {
 public:
  // Frame numbers in the order the routines resumed. Inner stores its number negated so that its
  // entry can be told from its parent's.
  std::vector<int> resumedAt;
  Routine WaitScaled(float s) {
    co_await WaitForSeconds{s};
    resumedAt.push_back(Time::frameCount);
  }
  Routine WaitReal(float s) {
    co_await WaitForSecondsRealtime{s};
    resumedAt.push_back(Time::frameCount);
  }
  Routine Inner() {
    co_await WaitForSeconds{0.5f};
    resumedAt.push_back(-Time::frameCount);
  }
  Routine Outer() {
    co_await Inner();
    resumedAt.push_back(Time::frameCount);
  }
};

TEST(RoutineTest, WaitForSecondsResumesOnTheFrameItsTimeIsReached) {
  engine::testing::World world;
  auto* s = world.CreateWith<Sequencer>("S");
  world.Step(1, 0.25f);
  // The routine starts between frames, so its wait counts from the next one: 4 * 0.25 s reaches
  // 1.0 s at armed + 4. A quarter is exact in binary, so the sum has no rounding error.
  int armed = Time::frameCount;
  s->StartRoutine(s->WaitScaled(1.0f));
  world.Step(3, 0.25f);
  EXPECT_TRUE(s->resumedAt.empty());
  world.Step(1, 0.25f);
  ASSERT_EQ(s->resumedAt.size(), 1u);
  EXPECT_EQ(s->resumedAt[0], armed + 4);
}

TEST(RoutineTest, TimeScaleZeroFreezesScaledWaitsButNotRealtime) {
  engine::testing::World world;
  auto* s = world.CreateWith<Sequencer>("S");
  world.Step(1);
  s->StartRoutine(s->WaitScaled(0.5f));
  s->StartRoutine(s->WaitReal(0.5f));
  Time::timeScale = 0.0f;
  // Six seconds of real time at scale 0, far more than either wait of 0.5 s needs.
  world.Step(60, 0.1f);
  ASSERT_EQ(s->resumedAt.size(), 1u) << "only the realtime wait ran";
  Time::timeScale = 1.0f;
  // 0.6 s of scaled time, one frame more than the wait needs, so rounding in 0.1 cannot decide the
  // result.
  world.Step(6, 0.1f);
  EXPECT_EQ(s->resumedAt.size(), 2u);
}

TEST(RoutineTest, AwaitedRoutineRunsFirstAndParentResumesWhenItEnds) {
  engine::testing::World world;
  auto* s = world.CreateWith<Sequencer>("S");
  world.Step(1, 0.1f);
  s->StartRoutine(s->Outer());
  world.Step(10, 0.1f);
  ASSERT_EQ(s->resumedAt.size(), 2u);
  // The child's entry is the negated frame number and comes first, so equality means both ended in
  // the same frame.
  EXPECT_EQ(s->resumedAt[0], -s->resumedAt[1]) << "parent resumes in the frame the child ends";
}

TEST(RoutineTest, RoutineOfDestroyedBehaviourNeverResumes) {
  engine::testing::World world;
  auto* s = world.CreateWith<Sequencer>("S");
  world.Step(1);
  s->StartRoutine(s->WaitScaled(0.1f));
  // Outer is itself waiting on Inner, so this covers a nested routine too: the count of 0 below
  // means the child went with its parent.
  s->StartRoutine(s->Outer());
  Destroy(s->gameObject());
  world.Step(1);
  EXPECT_EQ(Runtime::Get().routineCount(), 0u);
  world.Step(60);  // would crash or resume if the frames lived on
}

TEST(RoutineTest, StopRoutineStopsOnlyThatOne) {
  engine::testing::World world;
  auto* s = world.CreateWith<Sequencer>("S");
  world.Step(1);
  // Two routines with the same wait on the same owner, so the returned handle is the one thing
  // that tells them apart.
  auto a = s->StartRoutine(s->WaitScaled(0.1f));
  s->StartRoutine(s->WaitScaled(0.1f));
  s->StopRoutine(a);
  world.Step(30);
  EXPECT_EQ(s->resumedAt.size(), 1u);
}

TEST(RoutineTest, DelayedCallsRunWhenDueAndCanBeCancelled) {
  engine::testing::World world;
  auto* s = world.CreateWith<Sequencer>("S");
  world.Step(1, 0.1f);
  int calls = 0;
  // The calls add 1 and 10, so the total shows which of them ran: the final 1 means A ran once and
  // B did not.
  s->Invoke("A", [&] { ++calls; }, 0.3f);
  s->Invoke("B", [&] { calls += 10; }, 0.3f);
  EXPECT_TRUE(s->IsInvoking("A"));
  s->CancelInvoke("B");
  // 0.2 s have passed, short of the 0.3 s delay; the next frame makes it due.
  world.Step(2, 0.1f);
  EXPECT_EQ(calls, 0);
  world.Step(1, 0.1f);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(s->IsInvoking("A"));
}

// ---- references and events ----

TEST(RefTest, ReadsNullOnceTheTargetIsDestroyedAtTheEndOfTheFrame) {
  engine::testing::World world;
  SceneObject* o = world.Create("Target");
  auto* s = o->AddComponent<Sequencer>();
  Ref<SceneObject> ro = o;
  Ref<Sequencer> rs = s;
  // A reference to a derived type converts to one of its base and must go null along with it.
  Ref<Behaviour> rb = rs;
  Destroy(o);
  EXPECT_TRUE(ro) << "destruction waits for the end of the frame";
  world.Step(1);
  // Destroying the object also takes its component, so the references to both read null.
  EXPECT_FALSE(ro);
  EXPECT_EQ(rs.get(), nullptr);
  EXPECT_EQ(rb.get(), nullptr);
  EXPECT_EQ(world.Find("Target"), nullptr);
}

TEST(RefTest, DestroyingAComponentLeavesItsObject) {
  engine::testing::World world;
  SceneObject* o = world.Create("Target");
  Ref<Sequencer> rs = o->AddComponent<Sequencer>();
  // Given a component, Destroy removes that alone; the object can still be found by name below.
  Destroy(rs.get());
  world.Step(1);
  EXPECT_FALSE(rs);
  EXPECT_EQ(o->GetComponent<Sequencer>(), nullptr);
  EXPECT_EQ(world.Find("Target"), o);
}

// Separate sums for the two methods, so a check can tell which handler ran on which object.
struct Listener : Behaviour {
  int a = 0, b = 0;
  void OnA(int v) { a += v; }
  void OnB(int v) { b += v; }
};

TEST(EventTest, RemoveByObjectAndMethodIsExactAndRaiseUsesASnapshot) {
  engine::testing::World world;
  auto* l1 = world.CreateWith<Listener>("L1");
  auto* l2 = world.CreateWith<Listener>("L2");
  Event<int> e;
  e.Add(l1, &Listener::OnA);
  e.Add(l1, &Listener::OnB);
  e.Add(l2, &Listener::OnA);
  // Must match both object and method: OnB on the same object and OnA on the other one stay.
  e.Remove(l1, &Listener::OnA);
  e.Invoke(1);
  EXPECT_EQ(l1->a, 0);
  EXPECT_EQ(l1->b, 1);
  EXPECT_EQ(l2->a, 1);

  int lambdaCalls = 0;
  // Declared before the lambda because the lambda captures it by reference, and it has its real
  // value by the time the event is raised.
  Event<int>::Token t = 0;
  t = e.Add([&](int) {
    ++lambdaCalls;
    e.Remove(t);  // takes effect on the next raise
    // A handler added during a raise is not part of that raise's snapshot, so b is still 0 after
    // the first raise and becomes 1 with the second.
    e.Add(l2, &Listener::OnB);
  });
  e.Invoke(1);
  EXPECT_EQ(lambdaCalls, 1);
  EXPECT_EQ(l2->b, 0);
  e.Invoke(1);
  EXPECT_EQ(lambdaCalls, 1);
  EXPECT_EQ(l2->b, 1);
}

TEST(EventTest, HandlersOfDestroyedObjectsAreSkipped) {
  engine::testing::World world;
  auto* l = world.CreateWith<Listener>("L");
  Event<int> e;
  e.Add(l, &Listener::OnA);
  Destroy(l->gameObject());
  world.Step(1);
  e.Invoke(1);  // must not touch freed memory
  // There is no value to compare: the test passes by getting here without a crash.
  SUCCEED();
}

// A plain object (a movement state, an input proxy) that adds its own method and is deleted
// without removing it: the handler is skipped, not called into freed memory.
struct PlainListener : Subscriber {
  // Points to a counter outside the object, so calls can still be counted after an owner is
  // deleted.
  int* calls = nullptr;
  void On(int) { ++*calls; }
};

TEST(EventTest, HandlersOfDeletedPlainOwnersAreSkipped) {
  Event<int> e;
  int calls = 0;
  auto kept = std::make_unique<PlainListener>();
  kept->calls = &calls;
  auto gone = std::make_unique<PlainListener>();
  gone->calls = &calls;
  e.Add(kept.get(), &PlainListener::On);
  e.Add(gone.get(), &PlainListener::On);
  e.Invoke(1);
  EXPECT_EQ(calls, 2);
  // Deletes the owner without removing its handler, so the next raise adds 1, not 2: from 2 to 3.
  gone.reset();
  e.Invoke(1);
  EXPECT_EQ(calls, 3);
  // A copy is a new owner with a life of its own.
  PlainListener copy = *kept;
  kept.reset();
  // The copy shares the counter but took over no registration, so it must be added itself. With
  // kept gone too, this raise adds exactly 1.
  e.Add(&copy, &PlainListener::On);
  e.Invoke(1);
  EXPECT_EQ(calls, 4);
}

}  // namespace
