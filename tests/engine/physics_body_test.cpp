// Rigid bodies: falling and resting, impulses, kinematic bodies, switching kinematic on and
// off; and the static triangles handed to the navigation mesh.
#include <gtest/gtest.h>

#include "engine/physics.h"
#include "engine/testing.h"

namespace engine {
namespace {

// Each test gets its own world with a floor whose top is at y = 0: the box is 1 high and centred
// at -0.5. A crate at rest therefore has its centre at y = 0.5.
class BodyTest : public ::testing::Test {
 protected:
  testing::World world;
  void SetUp() override {
    BoxCollider* floor = world.CreateWith<BoxCollider>("Floor");
    floor->size = {20, 1, 20};
    floor->transform()->setPosition({0, -0.5f, 0});
  }
  // The position is the centre of a box with the collider's default size, 1 on each side. Mass is
  // left at its default of 1 unless a test changes it.
  Rigidbody* Crate(Vector3 pos, bool kinematic = false) {
    SceneObject* o = world.Create("Crate");
    o->transform()->setPosition(pos);
    o->AddComponent<BoxCollider>();
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->isKinematic = kinematic;
    return rb;
  }
  // Runs fixed steps of 0.02 s, so Seconds(0.2f) is ten steps.
  void Seconds(float s) { world.StepSeconds(s, 0.02f); }
};

TEST_F(BodyTest, DynamicBodyFallsAndComesToRestOnTheFloor) {
  Rigidbody* rb = Crate({0, 3, 0});
  // In 0.2 s a free fall covers about 0.2 and reaches a speed of about 2, so both bounds below are
  // loose.
  Seconds(0.2f);
  EXPECT_LT(rb->transform()->position().y, 2.9f);
  EXPECT_LT(rb->velocity().y, -1.0f);
  // The drop of 2.5 takes about 0.7 s; the rest of the time is for settling.
  Seconds(3.0f);
  EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.02f);
  EXPECT_LT(rb->velocity().magnitude(), 0.05f);
  EXPECT_NEAR(Quaternion::Angle(rb->transform()->rotation(), Quaternion::identity()), 0.0f, 1.0f);
}

TEST_F(BodyTest, ImpulseMovesADynamicBodyButNotAKinematicOne) {
  Rigidbody* dyn = Crate({0, 0.5f, 0});
  Rigidbody* kin = Crate({4, 0.5f, 0}, true);
  Seconds(0.5f);
  dyn->AddForceAtPosition({3, 0, 0}, dyn->transform()->position(), ForceMode::Impulse);
  kin->AddForceAtPosition({3, 0, 0}, kin->transform()->position(), ForceMode::Impulse);
  kin->AddForce({0, 50, 0}, ForceMode::VelocityChange);
  // Read with no step in between: an impulse changes the velocity at once, by 3 / 1.
  EXPECT_NEAR(dyn->velocity().x, 3.0f, 1e-3f);  // mass 1
  EXPECT_EQ(kin->velocity(), Vector3::zero());
  Seconds(3.0f);
  EXPECT_GT(dyn->transform()->position().x, 0.5f);  // slid, then friction stopped it
  EXPECT_LT(dyn->velocity().magnitude(), 0.05f);
  EXPECT_NEAR(dyn->transform()->position().y, 0.5f, 0.02f);
  // Compared exactly, since neither gravity nor the pushes may move a kinematic body at all.
  EXPECT_EQ(kin->transform()->position(), (Vector3{4, 0.5f, 0}));
}

TEST_F(BodyTest, ForceModesScaleByMassAsExpected) {
  struct Case {
    ForceMode mode;
    float expectedDv;  // for a push of 4 on mass 2 over one step of 0.02 s
  };
  // Impulse and Force are divided by the mass, the other two are not. Force and Acceleration are
  // also multiplied by the step, giving 0.04 and 0.08.
  const Case cases[] = {{ForceMode::Impulse, 2.0f},
                        {ForceMode::VelocityChange, 4.0f},
                        {ForceMode::Force, 4.0f / 2.0f * 0.02f},
                        {ForceMode::Acceleration, 4.0f * 0.02f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // High above the floor and without gravity, so no contact or friction alters the velocity
    // being measured.
    Rigidbody* rb = Crate({0, 10, 0});
    rb->mass = 2;
    rb->useGravity = false;
    world.Step(1, 0.02f);
    rb->AddForce({4, 0, 0}, c.mode);
    // Force and Acceleration act over a step, so the velocity can only be compared after one has
    // run.
    world.Step(1, 0.02f);
    EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-4f);
    // Every case uses the same spot, so this crate has to go before the next one is created there.
    Destroy(rb->gameObject());
    world.Step(1, 0.02f);
  }
}

TEST_F(BodyTest, OffCentreImpulseSpinsTheBody) {
  Rigidbody* rb = Crate({0, 5, 0});
  rb->useGravity = false;
  // The push along z acts 0.5 to the side of the centre, a turning impulse of 0.5 about the y
  // axis. For a unit cube of mass 1 that is a spin of about 3 radians per second.
  rb->AddForceAtPosition({0, 0, 1}, {0.5f, 5, 0}, ForceMode::Impulse);
  EXPECT_GT(rb->angularVelocity().magnitude(), 0.5f);
}

TEST_F(BodyTest, KinematicFollowsItsTransformAndPushesDynamicBodies) {
  Rigidbody* pusher = Crate({-2, 0.5f, 0}, true);
  Rigidbody* crate = Crate({0, 0.5f, 0});
  Seconds(0.3f);
  for (int i = 0; i < 50; ++i) {
    // The target is worked out from the current position, so each call needs the step after it to
    // make progress. Fifty moves of 0.03 add up to 1.5, from -2 to -0.5.
    pusher->MovePosition(pusher->transform()->position() + Vector3{0.03f, 0, 0});
    world.Step(1, 0.02f);
  }
  EXPECT_NEAR(pusher->transform()->position().x, -0.5f, 1e-3f);
  // The pusher's front face ends at x = 0, so a crate that was not passed through has its centre
  // near 0.5 or beyond.
  EXPECT_GT(crate->transform()->position().x, 0.4f);
}

TEST_F(BodyTest, TurningKinematicOffMakesItFall) {
  // A carried package: kinematic while held, dropped when released.
  Rigidbody* rb = Crate({0, 2, 0}, true);
  Seconds(0.5f);
  EXPECT_NEAR(rb->transform()->position().y, 2.0f, 1e-4f);
  // Changed on a body that has already been simulated, so the switch has to take effect without
  // the component being added again.
  rb->isKinematic = false;
  Seconds(2.0f);
  EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(BodyTest, TeleportingADynamicBodyMovesIt) {
  Rigidbody* rb = Crate({0, 0.5f, 0});
  // Lets the crate settle first, so the teleport acts on a body at rest.
  Seconds(0.5f);
  rb->transform()->setPosition({5, 3, 0});
  Seconds(2.0f);
  EXPECT_NEAR(rb->transform()->position().x, 5.0f, 0.02f);
  // Falling from the new height shows that the simulated body moved along with the transform.
  EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.02f);
}

TEST_F(BodyTest, RayHitReportsTheRigidbodyOfChildColliders) {
  Rigidbody* rb = Crate({0, 0.5f, 0});
  BoxCollider* handle = world.CreateWith<BoxCollider>("Handle", rb->transform());
  // The handle's centre is at y = 1.5, above the crate's top at 1.0, so the ray from above meets
  // it first. The second ray, at y = 0.5, passes below it and hits the crate's own box.
  handle->transform()->setLocalPosition({0, 1, 0});
  handle->size = {0.2f, 0.2f, 0.2f};
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
  EXPECT_EQ(hit.collider, handle);
  // The handle has no Rigidbody of its own; the hit names the one on its parent.
  EXPECT_EQ(hit.rigidbody, rb);
  ASSERT_TRUE(Physics::Raycast({-3, 0.5f, 0}, Vector3::right(), hit));
  EXPECT_EQ(hit.collider, rb->GetComponent<BoxCollider>());
  EXPECT_EQ(hit.rigidbody, rb);
}

TEST(StaticGeometry, CollectsEnabledSolidStaticCollidersOnly) {
  testing::World world;
  BoxCollider* floor = world.CreateWith<BoxCollider>("Floor");
  floor->size = {4, 1, 2};
  floor->transform()->setPosition({1, -0.5f, 0});
  // Each object from here to the player is left out for a different reason: trigger, disabled
  // component, inactive object, own Rigidbody, a parent's Rigidbody, and being a character.
  world.CreateWith<BoxCollider>("Trigger")->isTrigger = true;
  world.CreateWith<BoxCollider>("Off")->setEnabled(false);
  world.CreateWith<BoxCollider>("Hidden")->gameObject()->SetActive(false);
  SceneObject* crate = world.Create("Crate");
  crate->AddComponent<BoxCollider>();
  crate->AddComponent<Rigidbody>();
  world.CreateWith<BoxCollider>("CrateChild", crate->transform());
  world.CreateWith<CharacterController>("Player");

  std::vector<Vector3> v;
  std::vector<int> idx;
  Physics::CollectStaticGeometry(v, idx);
  ASSERT_EQ(idx.size(), 36u);  // the floor's 12 triangles, nothing else
  Vector3 lo = v[0], hi = v[0];
  for (Vector3 p : v) {
    lo = Vector3::Min(lo, p);
    hi = Vector3::Max(hi, p);
  }
  // The centre (1, -0.5, 0) minus and plus half the size, (2, 0.5, 1), so the vertices are in
  // world space.
  EXPECT_EQ(lo, (Vector3{-1, -1, -1}));
  EXPECT_EQ(hi, (Vector3{3, 0, 1}));
  for (int i : idx) EXPECT_LT(static_cast<size_t>(i), v.size());

  // Round shapes and meshes come as closed coarse meshes in world space.
  SphereCollider* s = world.CreateWith<SphereCollider>("Ball");
  s->transform()->setPosition({10, 0, 0});
  MeshCollider* m = world.CreateWith<MeshCollider>("Ramp");
  m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  m->triangles = {0, 1, 2};
  m->transform()->setPosition({0, 5, 0});
  // Emptied so that the counts below cover the second collection alone.
  v.clear();
  idx.clear();
  Physics::CollectStaticGeometry(v, idx);
  // The floor gives 36 indices and the ramp 3, which leaves more than 16 triangles for the ball.
  EXPECT_GT(idx.size(), 36u + 3u + 3u * 16u);
  bool rampFound = false, ballTop = false;
  for (Vector3 p : v) {
    // The ramp's local vertex (1, 0, 0) raised by 5. The ball's topmost point is its default
    // radius, 0.5, above its centre.
    rampFound = rampFound || p == Vector3{1, 5, 0};
    ballTop = ballTop || p == Vector3{10, 0.5f, 0};
  }
  EXPECT_TRUE(rampFound);
  EXPECT_TRUE(ballTop);
}

TEST(StaticGeometry, MalformedMeshIsReportedAndLeftOut) {
  testing::World world;
  MeshCollider* m = world.CreateWith<MeshCollider>("Broken");
  // Index 7 points past the three vertices.
  m->SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
  EXPECT_NE(m->Validate().find("out of range"), std::string::npos);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0.2f, 1, 0.2f}, Vector3::down(), hit));
  EXPECT_TRUE(world.log().Contains(LogLevel::Error, "Broken"));
  std::vector<Vector3> v;
  std::vector<int> idx;
  Physics::CollectStaticGeometry(v, idx);
  // The broken mesh is left out whole, here as in the raycast above.
  EXPECT_TRUE(idx.empty());

  m->SetMesh(m->vertices, {0, 2, 1});  // fixed: now it counts, and rays hit it from either side
  EXPECT_TRUE(Physics::Raycast({0.2f, 1, 0.2f}, Vector3::down(), hit));
  EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
  EXPECT_TRUE(Physics::Raycast({0.2f, -1, 0.2f}, Vector3::up(), hit));
}

}  // namespace
}  // namespace engine
