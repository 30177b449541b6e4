// Trigger volumes: enter once, stay every physics step, exit once, on both objects; and the
// ways a collider can leave (moved out, disabled, deactivated, destroyed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/testing.h"

namespace engine {
namespace {

// Writes "enter Other", "stay Other", "exit Other" into a shared list, prefixed by its own name.
class TriggerLog : public Behaviour {
 public:
  std::vector<std::string>* out = nullptr;
  void OnTriggerEnter(Collider& c) override { Add("enter", c); }
  void OnTriggerStay(Collider& c) override { Add("stay", c); }
  void OnTriggerExit(Collider& c) override { Add("exit", c); }

 private:
  void Add(const char* what, Collider& c) {
    ASSERT_TRUE(c.alive());
    out->push_back(name() + " " + what + " " + c.name());
  }
};

class TriggerTest : public ::testing::Test {
 protected:
  testing::World world;
  std::vector<std::string> events;
  BoxCollider* zone = nullptr;

  void SetUp() override {
    zone = world.CreateWith<BoxCollider>("Zone");
    zone->isTrigger = true;
    zone->size = {2, 2, 2};
    zone->gameObject()->AddComponent<TriggerLog>()->out = &events;
  }

  // A kinematic box mover: moving, but going only where it is put.
  SceneObject* Mover(const std::string& name, Vector3 pos) {
    SceneObject* o = world.Create(name);
    o->transform()->setPosition(pos);
    o->AddComponent<Rigidbody>()->isKinematic = true;
    o->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    o->AddComponent<TriggerLog>()->out = &events;
    return o;
  }
  // One physics step per frame.
  void Step(int steps = 1) { world.Step(steps, 0.02f); }
  int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

TEST_F(TriggerTest, EnterStayExitAcrossStepsOnBothSides) {
  SceneObject* m = Mover("Box", {5, 0, 0});
  Step();
  EXPECT_TRUE(events.empty());

  m->transform()->setPosition({0.5f, 0, 0});
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"Zone enter Box", "Box enter Zone"}));
  events.clear();

  Step(3);
  EXPECT_EQ(Count("Zone stay Box"), 3);
  EXPECT_EQ(Count("Box stay Zone"), 3);
  EXPECT_EQ(events.size(), 6u);
  events.clear();

  m->transform()->setPosition({5, 0, 0});
  Step();
  EXPECT_EQ(events, (std::vector<std::string>{"Zone exit Box", "Box exit Zone"}));
  events.clear();
  Step(2);
  EXPECT_TRUE(events.empty());
}

TEST_F(TriggerTest, StaticCollidersDoNotTouchStaticTriggers) {
  // Nothing moving on either side: no notifications, however they overlap.
  BoxCollider* wall = world.CreateWith<BoxCollider>("Wall");
  wall->gameObject()->AddComponent<TriggerLog>()->out = &events;
  Step(3);
  EXPECT_TRUE(events.empty());

  // A moving trigger meets the static wall (and the static zone).
  SceneObject* sensor = Mover("Sensor", {0, 0, 0});
  sensor->GetComponent<BoxCollider>()->isTrigger = true;
  Step();
  EXPECT_EQ(Count("Sensor enter Wall"), 1);
  EXPECT_EQ(Count("Wall enter Sensor"), 1);
  EXPECT_EQ(Count("Sensor enter Zone"), 1);
  EXPECT_EQ(Count("Zone enter Sensor"), 1);
  EXPECT_EQ(events.size(), 4u);
}

TEST_F(TriggerTest, DisabledOrDeactivatedInsideLeavesInTheNextStep) {
  struct Case {
    const char* how;
    void (*leave)(SceneObject*);
    void (*comeBack)(SceneObject*);
  };
  const Case cases[] = {
      {"collider disabled", [](SceneObject* o) { o->GetComponent<BoxCollider>()->setEnabled(false); },
       [](SceneObject* o) { o->GetComponent<BoxCollider>()->setEnabled(true); }},
      {"object deactivated", [](SceneObject* o) { o->SetActive(false); },
       [](SceneObject* o) { o->SetActive(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    events.clear();
    SceneObject* m = Mover("Box", {0, 0, 0});
    Step();
    ASSERT_EQ(Count("Zone enter Box"), 1);
    events.clear();

    c.leave(m);
    Step();
    // The zone hears of it (the box too, unless its own object is switched off).
    EXPECT_EQ(Count("Zone exit Box"), 1);
    EXPECT_EQ(Count("Zone stay Box"), 0);
    Step(2);
    EXPECT_EQ(Count("Zone exit Box"), 1);

    events.clear();
    c.comeBack(m);
    Step();
    EXPECT_EQ(Count("Zone enter Box"), 1);
    Destroy(m);
    Step();
  }
}

TEST_F(TriggerTest, DestroyedInsideLeavesBeforeItIsFreed) {
  SceneObject* a = Mover("A", {0, 0, 0});
  Mover("B", {0.2f, 0, 0});
  Step();
  ASSERT_EQ(Count("Zone enter A"), 1);
  ASSERT_EQ(Count("Zone enter B"), 1);
  events.clear();

  Destroy(a);
  Step();  // this frame's step still sees A; its exit comes at the end of the frame
  EXPECT_EQ(Count("Zone stay A"), 1);
  EXPECT_EQ(Count("Zone exit A"), 1);
  EXPECT_EQ(Count("A exit Zone"), 1);  // A still exists until the frame is over
  events.clear();

  Step(2);
  EXPECT_EQ(Count("Zone stay B"), 2);
  EXPECT_EQ(events.size(), 4u);  // B and Zone stay, twice; nothing more about A

  // Destroying the trigger itself: B hears it leave.
  events.clear();
  Destroy(zone->gameObject());
  Step();
  EXPECT_EQ(Count("B exit Zone"), 1);
  events.clear();
  Step();
  EXPECT_TRUE(events.empty());
}

TEST_F(TriggerTest, TwoTriggersMeetWhenOneMoves) {
  SceneObject* broom = Mover("Broom", {3, 0, 0});
  broom->GetComponent<BoxCollider>()->isTrigger = true;
  Step();
  broom->transform()->setPosition({1.1f, 0, 0});
  Step();
  EXPECT_EQ(Count("Zone enter Broom"), 1);
  EXPECT_EQ(Count("Broom enter Zone"), 1);
}

// Either side may stand still for a while (a few steps, long enough to settle among the static
// colliders, or longer than a minute) and then move again; a trigger that walks leaves as soon as
// it is clear and is not entered by what is merely near it.
TEST_F(TriggerTest, WhatRestedThenMovesStillEntersAndLeaves) {
  for (int rest : {3, 40, 4000}) {
    SCOPED_TRACE(rest);
    zone->transform()->setPosition({0, 0, 0});
    SceneObject* box = Mover("Box", {5, 0, 0});
    Step(rest);
    events.clear();

    zone->transform()->setPosition({5, 0, 0});  // the trigger, moved by code, onto the box
    Step();
    EXPECT_EQ(Count("Zone enter Box"), 1);
    EXPECT_EQ(Count("Box enter Zone"), 1);
    Step(rest);
    events.clear();

    zone->transform()->setPosition({6.3f, 0, 0});  // just clear: 0.05 between them
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone exit Box", "Box exit Zone"}));
    events.clear();
    Step(rest);
    EXPECT_TRUE(events.empty());

    box->transform()->setPosition({6.5f, 0, 0});  // the box, at rest until now, walks in
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone enter Box", "Box enter Zone"}));
    events.clear();
    box->transform()->setPosition({9, 0, 0});
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone exit Box", "Box exit Zone"}));
    Destroy(box);
    Step();
  }
}

TEST_F(TriggerTest, ControllerCountsAsMovingCollider) {
  CharacterController* cc = world.CreateWith<CharacterController>("Player");
  cc->gameObject()->AddComponent<TriggerLog>()->out = &events;
  cc->transform()->setPosition({6, 0, 0});
  Step();
  EXPECT_TRUE(events.empty());
  cc->transform()->setPosition({0, 0, 0});  // teleported in
  Step();
  EXPECT_EQ(Count("Zone enter Player"), 1);
  EXPECT_EQ(Count("Player enter Zone"), 1);
  // Triggers do not block it.
  cc->Move({6, 0, 0});
  EXPECT_NEAR(cc->transform()->position().x, 6.0f, 1e-3f);
  Step();
  EXPECT_EQ(Count("Zone exit Player"), 1);
}

TEST_F(TriggerTest, DynamicBodyFallsThroughTriggerAndLandsOnFloor) {
  BoxCollider* floor = world.CreateWith<BoxCollider>("Floor");
  floor->size = {10, 1, 10};
  floor->transform()->setPosition({0, -3.5f, 0});
  SceneObject* ball = world.Create("Ball");
  ball->transform()->setPosition({0, 3, 0});
  ball->AddComponent<SphereCollider>()->radius = 0.25f;
  Rigidbody* rb = ball->AddComponent<Rigidbody>();
  ball->AddComponent<TriggerLog>()->out = &events;
  world.StepSeconds(3.0f, 0.02f);
  EXPECT_EQ(Count("Zone enter Ball"), 1);
  EXPECT_EQ(Count("Zone exit Ball"), 1);
  EXPECT_GT(Count("Zone stay Ball"), 0);
  EXPECT_NEAR(ball->transform()->position().y, -2.75f, 0.03f);
  EXPECT_LT(rb->velocity().magnitude(), 0.05f);
}

}  // namespace
}  // namespace engine
