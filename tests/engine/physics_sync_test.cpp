// What the physics world follows without being told: colliders moved by code however they
// move, field changes of moving bodies, trigger contacts of a compound's own child, and a
// sleeping crate that a kinematic body runs into after standing still.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/testing.h"

namespace engine {
namespace {

struct Move {
  const char* name;
  // Moves `box` (a unit box at the origin, child of `holder` at the origin) so that it should
  // be hit 4 units down +z from (0, 0, -10), i.e. its near face at z = -6 ... or gone (-1).
  void (*apply)(testing::World& w, SceneObject* holder, SceneObject* box);
  float expected;  // distance of the hit from (0, 0, -10) along +z; < 0: no hit
};

const Move kMoves[] = {
    {"its own position", [](testing::World&, SceneObject*, SceneObject* b) { b->transform()->setPosition({0, 0, -5.5f}); }, 4.0f},
    {"its parent's position", [](testing::World&, SceneObject* h, SceneObject*) { h->transform()->setPosition({0, 0, -5.5f}); }, 4.0f},
    {"a new parent", [](testing::World& w, SceneObject*, SceneObject* b) {
       SceneObject* other = w.Create("Other");
       other->transform()->setPosition({0, 0, -5.5f});
       b->transform()->SetParent(other->transform(), false);
     }, 4.0f},
    {"its parent's scale", [](testing::World&, SceneObject* h, SceneObject*) { h->transform()->setLocalScale({1, 1, 3}); }, 8.5f},
    {"moved away, then destroyed", [](testing::World&, SceneObject*, SceneObject* b) {
       b->transform()->setPosition({0, 0, 5});
       Destroy(b);
     }, -1.0f},
};

class FollowsMoves : public ::testing::TestWithParam<Move> {};

TEST_P(FollowsMoves, RaysFindTheColliderWhereItIsNow) {
  testing::World world;
  SceneObject* holder = world.Create("Holder");
  BoxCollider* box = world.CreateWith<BoxCollider>("Box", holder->transform());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

  GetParam().apply(world, holder, box->gameObject());
  world.Step(1);  // a destroy takes effect at the end of the frame
  const bool got = Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit, 20.0f);
  if (GetParam().expected < 0) {
    EXPECT_FALSE(got);
  } else {
    ASSERT_TRUE(got);
    EXPECT_NEAR(hit.distance, GetParam().expected, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, FollowsMoves, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<Move>& p) {
                           std::string n = p.param.name;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(PhysicsSync, AStaticColliderResizedByCodeIsSeenAfterSyncTransforms) {
  testing::World world;
  BoxCollider* wall = world.CreateWith<BoxCollider>("Wall");
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  wall->size = {1, 1, 5};
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

TEST(PhysicsSync, AMovingColliderResizedByCodeIsSeenFromTheNextFrame) {
  testing::World world;
  SceneObject* cart = world.Create("Cart");
  cart->AddComponent<Rigidbody>()->isKinematic = true;
  BoxCollider* box = cart->AddComponent<BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  box->size = {1, 1, 5};
  world.Step(1);
  ASSERT_TRUE(Physics::Raycast({0, 0, -10}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

class Log : public Behaviour {
 public:
  std::vector<std::string>* out = nullptr;
  void OnTriggerEnter(Collider& c) override { out->push_back("enter " + c.name() + " " + std::to_string(c.instanceId())); }
};

TEST(PhysicsSync, ATriggerHearsTheCompoundChildThatEnteredIt) {
  testing::World world;
  std::vector<std::string> events;
  BoxCollider* zone = world.CreateWith<BoxCollider>("Zone");
  zone->isTrigger = true;
  zone->gameObject()->AddComponent<Log>()->out = &events;
  // One kinematic body with two boxes: the near one (centre x = 0) reaches into the zone, the
  // far one (centre x = 6) never does.
  SceneObject* cart = world.Create("Cart");
  cart->transform()->setPosition({0, 0, 5});
  cart->AddComponent<Rigidbody>()->isKinematic = true;
  BoxCollider* far = cart->AddComponent<BoxCollider>();
  far->center = {6, 0, 0};
  BoxCollider* near = cart->AddComponent<BoxCollider>();
  world.Step(1, 0.02f);
  ASSERT_TRUE(events.empty());
  cart->transform()->setPosition({0, 0, 0.5f});
  world.Step(1, 0.02f);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "enter Cart " + std::to_string(near->instanceId()));
  (void)far;
}

TEST(PhysicsSync, ASleepingCrateHitByACartThatStoodStillGetsTheCartsSpeed) {
  testing::World world;
  BoxCollider* floor = world.CreateWith<BoxCollider>("Floor");
  floor->size = {40, 1, 40};
  floor->transform()->setPosition({0, -0.5f, 0});
  SceneObject* crate = world.Create("Crate");
  crate->transform()->setPosition({0, 0.5f, 0});
  crate->AddComponent<BoxCollider>();
  Rigidbody* rb = crate->AddComponent<Rigidbody>();
  SceneObject* cart = world.Create("Cart");
  cart->transform()->setPosition({-3, 0.5f, 0});
  cart->AddComponent<BoxCollider>();
  cart->AddComponent<Rigidbody>()->isKinematic = true;
  world.StepSeconds(5.0f, 0.02f);
  ASSERT_TRUE(rb->IsSleeping()) << "the crate comes to rest and sleeps";

  // The cart rolls in at 1 unit a second.
  float fastest = 0;
  for (int i = 0; i < 150; ++i) {
    cart->transform()->setPosition(cart->transform()->position() + Vector3{0.02f, 0, 0});
    world.Step(1, 0.02f);
    fastest = std::max(fastest, rb->velocity().magnitude());
  }
  EXPECT_GT(crate->transform()->position().x, 0.3f) << "pushed along";
  EXPECT_LT(fastest, 3.0f) << "not flung by a speed made up of the seconds the cart stood";
}

}  // namespace
}  // namespace engine
