// Ray casts: nearest hit, layers, distance, triggers, switched-off colliders, colliders moved
// by code, and the static geometry handed to the navigation mesh.
#include <gtest/gtest.h>

#include "engine/physics.h"
#include "engine/testing.h"

namespace engine {
namespace {

class RaycastTest : public ::testing::Test {
 protected:
  testing::World world;

  BoxCollider* Box(const std::string& name, Vector3 pos, Vector3 size = Vector3::one(), int layer = 0) {
    BoxCollider* b = world.CreateWith<BoxCollider>(name);
    b->size = size;
    b->gameObject()->setLayer(layer);
    b->transform()->setPosition(pos);
    return b;
  }
};

TEST_F(RaycastTest, NearestColliderOfTheMaskWinsAndOtherLayersAreSeenThrough) {
  Box("Near", {0, 0, 3}, Vector3::one(), 8);
  BoxCollider* mid = Box("Mid", {0, 0, 6}, Vector3::one(), 9);
  Box("Far", {0, 0, 9}, Vector3::one(), 9);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "Near");
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Mathf::Infinity, 1 << 9));
  EXPECT_EQ(hit.collider, mid);
  EXPECT_EQ(hit.transform, mid->transform());
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  EXPECT_EQ(hit.rigidbody, nullptr);

  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Mathf::Infinity, 1 << 10));
  // The default mask skips "Ignore Raycast".
  Box("Ignored", {0, 0, 1.5f}, {1, 1, 0.2f}, LayerMask::IgnoreRaycast);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "Near");
  // A ray that does not point at anything.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}, hit));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::zero(), hit));

  auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->name(), "Near");
  EXPECT_EQ(all[1].collider->name(), "Mid");
  EXPECT_EQ(all[2].collider->name(), "Far");
}

TEST_F(RaycastTest, EndlessRaysFromInsideAndOutsideTheWorld) {
  Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
  Box("Shed", {400, 5, -300});  // far off to one side: the world's box reaches out to it
  struct Case {
    Vector3 origin, direction;
    const char* hit;  // nullptr: nothing
    float distance;
  };
  const Case cases[] = {
      {{1, 2, 1}, {0, -1, 0}, "Floor", 2},
      {{1, 50, 1}, {0, -1, 0}, "Floor", 50},            // from above the world, heading in
      {{1, -30, 1}, {0, -1, 0}, nullptr, 0},            // from below it, heading away
      {{-2000, 5, -300}, {1, 0, 0}, "Shed", 2399.5f},   // from far outside, along the world
      {{399.5f, 5, 2000}, {0, 0, -1}, "Shed", 2299.5f},
      {{0, 2, 0}, {399.5f, 3, -300}, "Shed", 499.61f},  // across the world to the shed's face
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hit ? c.hit : "nothing");
    RaycastHit hit;
    const bool any = Physics::Raycast(c.origin, c.direction, hit, Mathf::Infinity);
    ASSERT_EQ(any, c.hit != nullptr);
    if (!any) continue;
    EXPECT_EQ(hit.collider->name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 0.02f);
  }
}

TEST_F(RaycastTest, LayerMaskTableWithLayersChangedAfterTheWorldWasBuilt) {
  // Each case has a lane of its own along x; its ray runs along z towards its one collider.
  BoxCollider* plain = Box("Plain", {0, 0, 3}, Vector3::one(), 13);
  BoxCollider* top = Box("TopLayer", {2, 0, 3}, Vector3::one(), 31);
  BoxCollider* zone = Box("Zone", {4, 0, 3}, Vector3::one(), 15);
  zone->isTrigger = true;
  BoxCollider* crate = Box("Crate", {6, 0, 3}, Vector3::one(), 12);
  Rigidbody* crateBody = crate->gameObject()->AddComponent<Rigidbody>();
  crateBody->isKinematic = true;
  SceneObject* cart = world.Create("Cart");
  cart->AddComponent<Rigidbody>()->isKinematic = true;
  BoxCollider* rider = world.CreateWith<BoxCollider>("Rider", cart->transform());
  rider->transform()->setPosition({8, 0, 3});
  rider->gameObject()->setLayer(8);
  const int tap = LayerMask::GetMask({"Default"}) | 1 << 13 | 1 << 14;

  struct Case {
    const char* step;
    Collider* collider;
    int mask;
    QueryTriggerInteraction triggers;
    bool hit;
  };
  auto hits = [&](const Case& c) {
    const float x = c.collider->transform()->position().x;
    RaycastHit hit;
    const bool got = Physics::Raycast({x, 0, 0}, {0, 0, 1}, hit, 10, c.mask, c.triggers);
    EXPECT_EQ(got, c.hit) << c.step;
    if (got) {
      EXPECT_EQ(hit.collider, c.collider) << c.step;
      EXPECT_EQ(hit.rigidbody, c.collider->attachedRigidbody()) << c.step;
    }
    EXPECT_EQ(Physics::RaycastAll({x, 0, 0}, {0, 0, 1}, 10, c.mask, c.triggers).size(), c.hit ? 1u : 0u) << c.step;
  };
  const auto use = QueryTriggerInteraction::UseGlobal;
  const Case before[] = {
      {"a tap's layers", plain, tap, use, true},
      {"other layers", plain, ~tap, use, false},
      {"layer 31 asked for", top, 1 << 31, use, true},
      {"layer 31 left out", top, ~(1 << 31), use, false},
      {"a trigger's layer, triggers hit", zone, 1 << 15, QueryTriggerInteraction::Collide, true},
      {"a trigger's layer, triggers ignored", zone, 1 << 15, QueryTriggerInteraction::Ignore, false},
      {"a trigger on another layer", zone, tap, QueryTriggerInteraction::Collide, false},
      {"a rigid body's collider", crate, 1 << 12, use, true},
      {"a rigid body's collider, other layers", crate, ~(1 << 12), use, false},
      {"a collider riding a rigid body", rider, 1 << 8, use, true},
  };
  for (const Case& c : before) hits(c);

  // Layers change after the world has built every body, with nothing moved.
  plain->gameObject()->setLayer(LayerMask::IgnoreRaycast);
  top->gameObject()->setLayer(0);
  zone->gameObject()->setLayer(13);
  crate->gameObject()->setLayer(11);
  rider->gameObject()->setLayer(9);
  const Case after[] = {
      {"moved to Ignore Raycast, default mask", plain, Physics::DefaultRaycastLayers, use, false},
      {"moved to Ignore Raycast, all layers", plain, Physics::AllLayers, use, true},
      {"moved off layer 31", top, 1 << 31, use, false},
      {"moved to Default", top, tap, use, true},
      {"a trigger moved to a tap's layer", zone, tap, QueryTriggerInteraction::Collide, true},
      {"a rigid body moved off its layer", crate, 1 << 12, use, false},
      {"a rigid body on its new layer", crate, 1 << 11, use, true},
      {"a rider moved off its layer", rider, 1 << 8, use, false},
      {"a rider on its new layer", rider, 1 << 9, use, true},
  };
  for (const Case& c : after) hits(c);

  // Changed back within one frame, between two rays.
  plain->gameObject()->setLayer(13);
  hits({"back on its layer", plain, tap, use, true});
}

TEST_F(RaycastTest, MaxDistanceCutsTheRay) {
  Box("Wall", {0, 0, 5});
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.4f));
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.6f));
  EXPECT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 2}), 4.6f));
  // Direction length does not scale the distance.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 10}, hit, 4.6f));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 0.0f));
}

TEST_F(RaycastTest, TriggerInteractionModes) {
  BoxCollider* trigger = Box("Volume", {0, 0, 3});
  trigger->isTrigger = true;
  BoxCollider* wall = Box("Wall", {0, 0, 6});

  struct Case {
    QueryTriggerInteraction mode;
    bool global;
    Collider* expected;
  };
  const Case cases[] = {
      {QueryTriggerInteraction::UseGlobal, true, trigger},
      {QueryTriggerInteraction::UseGlobal, false, wall},
      {QueryTriggerInteraction::Ignore, true, wall},
      {QueryTriggerInteraction::Collide, false, trigger},
  };
  for (const Case& c : cases) {
    Physics::queriesHitTriggers = c.global;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::DefaultRaycastLayers, c.mode));
    EXPECT_EQ(hit.collider, c.expected) << static_cast<int>(c.mode) << " global " << c.global;
  }
  Physics::queriesHitTriggers = true;
}

TEST_F(RaycastTest, DisabledOrInactiveCollidersAreNeverHit) {
  BoxCollider* near = Box("Near", {0, 0, 3});
  Box("Far", {0, 0, 6});
  RaycastHit hit;

  near->setEnabled(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "Far");
  near->setEnabled(true);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, near);

  near->gameObject()->SetActive(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "Far");

  // A parent switched off takes its children's colliders with it.
  near->gameObject()->SetActive(true);
  SceneObject* parent = world.Create("Parent");
  near->transform()->SetParent(parent->transform());
  parent->SetActive(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "Far");
}

TEST_F(RaycastTest, ColliderMovedByCodeIsHitWhereItIsNow) {
  // A door: a thin leaf on a hinge at the origin of its parent, closed across the ray.
  SceneObject* hinge = world.Create("Hinge");
  hinge->transform()->setPosition({-1, 0, 3});
  BoxCollider* leaf = world.CreateWith<BoxCollider>("Leaf", hinge->transform());
  leaf->transform()->setLocalPosition({1, 0, 0});
  leaf->size = {2, 2, 0.1f};

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 2.95f, 1e-3f);

  // Swing it open by 90 degrees: the leaf now runs from z = 3 to 5 at x = -1, out of the way.
  hinge->transform()->setEulerAngles({0, -90, 0});
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  ASSERT_TRUE(Physics::Raycast({0, 0, 4}, {-1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, leaf);
  EXPECT_NEAR(hit.distance, 0.95f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, 1.0f, 1e-3f);
  // And closed again.
  hinge->transform()->setEulerAngles({0, 0, 0});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, leaf);
}

TEST_F(RaycastTest, RayStartingInsideAColliderDoesNotHitIt) {
  // The ground ray from the foot of a capsule, or a sight ray from inside the looker's body.
  BoxCollider* wall = Box("Wall", {0, 0, 5});
  world.CreateWith<BoxCollider>("Box")->size = {2, 2, 2};
  world.CreateWith<SphereCollider>("Sphere")->radius = 1.5f;
  world.CreateWith<CapsuleCollider>("Capsule")->direction = 2;
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, wall) << hit.collider->name() << " at " << hit.distance;
  // From outside they are hit as usual: the sphere's surface is 1.5 from its centre.
  ASSERT_TRUE(Physics::Raycast({0, 0, -4}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider->name(), "Sphere");
  EXPECT_NEAR(hit.distance, 2.5f, 1e-2f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(PhysicsScene, CollidersFromASceneFile) {
  testing::World world;
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
    {"name": "Floor", "layer": 9, "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
    {"name": "Shelf", "position": [0, 2, 0], "scale": [2, 1, 2],
     "components": [{"type": "MeshCollider", "vertices": [[-1, 0, -1], [1, 0, -1], [0, 0, 1]],
                     "triangles": [0, 1, 2]}]},
    {"name": "Broken", "position": [3, 2, 0],
     "components": [{"type": "MeshCollider", "vertices": [[0, 0, 0]], "triangles": [0, 1, 2]}]},
    {"name": "Door", "components": [{"type": "CapsuleCollider", "radius": 0.25, "height": 2,
                                     "direction": 0, "center": [5, 1, 0], "isTrigger": true}]}
  ]})")) << world.error();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.8f, 5, 0}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider->name(), "Shelf");  // scaled twice as wide: x = 0.8 is on it
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({3, 5, 0}, Vector3::down(), hit, 10, 1 << 9));
  EXPECT_EQ(hit.collider->name(), "Floor");
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Broken"));
  // The capsule lies along x, from 4 to 6.
  ASSERT_TRUE(Physics::Raycast({4.2f, 5, 0}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider->name(), "Door");
  EXPECT_TRUE(hit.collider->isTrigger);
  EXPECT_NEAR(hit.distance, 5 - 1.25f, 1e-2f);
}

}  // namespace
}  // namespace engine
