// The character capsule: walking, sliding along walls, steps, ledges, landing, teleports,
// getting pushed out of overlaps, and the hit reports that let the player push boxes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/physics.h"
#include "engine/testing.h"
#include "engine/time.h"

namespace engine {
namespace {

// Walks at `walk` units per second with gravity, the way the player's mover does it.
class Walker : public Behaviour {
 public:
  Vector3 walk;
  float vertical = 0;
  float press = -2.0f;  // vertical speed kept while grounded
  bool groundedEver = false, airborneEver = false;
  std::vector<ControllerColliderHit> hits;
  float pushImpulse = 0;

  void Update() override {
    auto* cc = GetComponent<CharacterController>();
    if (cc->isGrounded() && vertical < 0) vertical = press;
    else vertical += -9.81f * Time::deltaTime;
    cc->Move((walk + Vector3::up() * vertical) * Time::deltaTime);
    (cc->isGrounded() ? groundedEver : airborneEver) = true;
  }
  void OnControllerColliderHit(const ControllerColliderHit& hit) override {
    hits.push_back(hit);
    if (Rigidbody* rb = hit.rigidbody(); rb && !rb->isKinematic && pushImpulse > 0) {
      Vector3 dir = (hit.gameObject->transform()->position() - transform()->position()).normalized();
      rb->AddForceAtPosition(dir * pushImpulse, transform()->position(), ForceMode::Impulse);
    }
  }
};

class ControllerTest : public ::testing::Test {
 protected:
  testing::World world;
  static constexpr float kDt = 1.0f / 50.0f;

  BoxCollider* Block(const std::string& name, Vector3 min, Vector3 max) {
    BoxCollider* b = world.CreateWith<BoxCollider>(name);
    b->size = max - min;
    b->transform()->setPosition((min + max) * 0.5f);
    return b;
  }
  // Floor top at y = 0 over x, z in [-10, 10].
  void Floor() { Block("Floor", {-10, -1, -10}, {10, 0, 10}); }

  // Feet at `feet`; capsule height 2, radius 0.5.
  Walker* Player(Vector3 feet, Vector3 walk = {}) {
    SceneObject* o = world.Create("Player");
    o->transform()->setPosition(feet);
    auto* cc = o->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    Walker* w = o->AddComponent<Walker>();
    w->walk = walk;
    return w;
  }
  CharacterController* Cc(Walker* w) { return w->GetComponent<CharacterController>(); }
  Vector3 Feet(Walker* w) { return w->transform()->position(); }
  void Frames(int n) { world.Step(n, kDt); }
};

TEST_F(ControllerTest, WalksOnTheFloorStayingGroundedWithGravity) {
  Floor();
  Walker* w = Player({0, 0.3f, 0});
  Frames(20);  // drops onto the floor and settles
  ASSERT_TRUE(Cc(w)->isGrounded());
  EXPECT_NEAR(Feet(w).y, 0.08f, 0.02f);  // resting on its skin

  w->walk = {2, 0, 0};
  w->airborneEver = false;
  float x0 = Feet(w).x;
  for (int i = 0; i < 100; ++i) {
    Frames(1);
    ASSERT_TRUE(Cc(w)->isGrounded()) << "frame " << i;
  }
  EXPECT_NEAR(Feet(w).x - x0, 4.0f, 0.05f);
  EXPECT_NEAR(Feet(w).y, 0.08f, 0.02f);
  EXPECT_NEAR(Cc(w)->velocity().x, 2.0f, 0.05f);
  EXPECT_TRUE(HasFlag(Cc(w)->collisionFlags(), CollisionFlags::Below));
  EXPECT_FALSE(HasFlag(Cc(w)->collisionFlags(), CollisionFlags::Sides));
}

TEST_F(ControllerTest, BarelyPressedToTheFloorItStillCountsAsGrounded) {
  // The player's mover keeps -0.01 units per second while grounded: a move of a fraction of
  // a millimetre per frame must still find the floor, standing and walking.
  Floor();
  Walker* w = Player({0, 0.5f, 0});
  w->press = -0.01f;
  Frames(30);
  ASSERT_TRUE(Cc(w)->isGrounded());
  for (int i = 0; i < 200; ++i) {
    if (i == 100) w->walk = {3, 0, 1};
    Frames(1);
    ASSERT_TRUE(Cc(w)->isGrounded()) << "frame " << i;
  }
  EXPECT_NEAR(Feet(w).y, 0.08f, 0.02f);
  EXPECT_NEAR(Feet(w).x, 6.0f, 0.05f);
}

TEST_F(ControllerTest, SlidesAlongAWallWithoutEnteringIt) {
  Floor();
  Block("Wall", {2, 0, -10}, {3, 3, 10});
  Walker* w = Player({0, 0.08f, 0}, {2, 0, 2});
  Frames(100);  // two seconds: would reach x = 4 without the wall
  EXPECT_LE(Feet(w).x, 1.5f);
  EXPECT_GT(Feet(w).x, 1.35f);  // pressed against it, one skin away
  EXPECT_NEAR(Feet(w).z, 4.0f, 0.2f);  // kept moving along it
  EXPECT_TRUE(HasFlag(Cc(w)->collisionFlags(), CollisionFlags::Sides));
  EXPECT_TRUE(Cc(w)->isGrounded());
  bool reportedWall = false;
  for (auto& h : w->hits)
    if (h.collider->name() == "Wall") {
      reportedWall = true;
      EXPECT_NEAR(h.normal.x, -1.0f, 1e-2f);
    }
  EXPECT_TRUE(reportedWall);
}

TEST_F(ControllerTest, StepsUpLowStepsButNotHighOnes) {
  struct Case {
    float height;
    bool climbs;
  };
  const Case cases[] = {{0.2f, true}, {0.28f, true}, {0.5f, false}};
  Floor();
  // One lane per case, far enough apart not to meet.
  std::vector<Walker*> walkers;
  for (int i = 0; i < 3; ++i) {
    float z = -6.0f + 6.0f * static_cast<float>(i);
    Block("Step", {2, 0, z - 2}, {6, cases[i].height, z + 2});
    walkers.push_back(Player({0, 0.08f, z}, {2, 0, 0}));
  }
  Frames(100);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].height);
    Walker* w = walkers[static_cast<size_t>(i)];
    if (cases[i].climbs) {
      EXPECT_GT(Feet(w).x, 3.5f);
      EXPECT_NEAR(Feet(w).y, cases[i].height + 0.08f, 0.03f);
      EXPECT_TRUE(Cc(w)->isGrounded());
    } else {
      EXPECT_LT(Feet(w).x, 1.5f);
      EXPECT_NEAR(Feet(w).y, 0.08f, 0.03f);
    }
  }
}

TEST_F(ControllerTest, ClimbsGentleSlopesButNotSteepOnes) {
  struct Case {
    float degrees;
    bool climbs;
  };
  const Case cases[] = {{30, true}, {60, false}};
  Floor();
  std::vector<Walker*> walkers;
  for (int i = 0; i < 2; ++i) {
    float z = -4.0f + 8.0f * static_cast<float>(i);
    // A ramp rising along +x from the floor at x = 1.
    Quaternion q = Quaternion::Euler(0, 0, cases[i].degrees);
    if ((q * Vector3::right()).y < 0) q = Quaternion::Euler(0, 0, -cases[i].degrees);
    BoxCollider* ramp = world.CreateWith<BoxCollider>("Ramp");
    ramp->size = {10, 1, 4};
    ramp->transform()->setRotation(q);
    ramp->transform()->setPosition(Vector3{1, 0, z} - q * Vector3{-5, 0.5f, 0});
    walkers.push_back(Player({0, 0.08f, z}, {2, 0, 0}));
  }
  Frames(100);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].degrees);
    Walker* w = walkers[static_cast<size_t>(i)];
    if (cases[i].climbs) {
      EXPECT_GT(Feet(w).x, 3.0f);
      EXPECT_NEAR(Feet(w).y, (Feet(w).x - 1.0f) * std::tan(30 * Mathf::Deg2Rad), 0.35f);
      EXPECT_TRUE(Cc(w)->isGrounded());
    } else {
      EXPECT_LT(Feet(w).x, 1.3f);
      EXPECT_LT(Feet(w).y, 0.45f);  // at most a step's height up the foot of the ramp
    }
  }
}

TEST_F(ControllerTest, WalksOffALedgeFallsAndLandsBelow) {
  Block("Upper", {-10, -1, -10}, {2, 0, 10});
  Block("Lower", {-10, -4, -10}, {20, -3, 10});
  Walker* w = Player({0, 0.08f, 0}, {3, 0, 0});
  Frames(10);
  ASSERT_TRUE(Cc(w)->isGrounded());
  w->airborneEver = false;
  float lowest = Feet(w).y;
  int airborneFrames = 0;
  bool landed = false;
  for (int i = 0; i < 150 && !landed; ++i) {
    Frames(1);
    if (!Cc(w)->isGrounded()) {
      ++airborneFrames;
      EXPECT_LE(Feet(w).y, lowest + 1e-4f);  // never climbs while falling
    } else if (airborneFrames > 0) {
      landed = true;
    }
    lowest = std::min(lowest, Feet(w).y);
  }
  EXPECT_GT(airborneFrames, 10);  // a 3 m drop takes most of a second
  ASSERT_TRUE(landed);
  EXPECT_NEAR(Feet(w).y, -3.0f + 0.08f, 0.03f);
  Frames(5);
  EXPECT_TRUE(Cc(w)->isGrounded());
}

TEST_F(ControllerTest, ReportsThePushedBoxWithItsRigidbody) {
  Floor();
  SceneObject* box = world.Create("Crate");
  box->transform()->setPosition({2, 0.5f, 0});
  auto* boxCollider = box->AddComponent<BoxCollider>();
  auto* rb = box->AddComponent<Rigidbody>();
  rb->mass = 2;
  Walker* w = Player({0, 0.08f, 0}, {2, 0, 0});
  w->pushImpulse = 1.0f;
  Frames(40);

  const ControllerColliderHit* crateHit = nullptr;
  for (auto& h : w->hits)
    if (h.collider == boxCollider) {
      crateHit = &h;
      break;
    }
  ASSERT_NE(crateHit, nullptr);
  EXPECT_EQ(crateHit->rigidbody(), rb);
  EXPECT_EQ(crateHit->gameObject, box);
  EXPECT_EQ(crateHit->controller, Cc(w));
  EXPECT_NEAR(crateHit->normal.x, -1.0f, 0.05f);
  EXPECT_NEAR(crateHit->moveDirection.x, 1.0f, 0.05f);
  EXPECT_GT(box->transform()->position().x, 2.5f);  // pushed along
  // The floor is hit too, but it has no body.
  bool floorHit = false;
  for (auto& h : w->hits) floorHit = floorHit || (h.collider->name() == "Floor" && h.rigidbody() == nullptr);
  EXPECT_TRUE(floorHit);
}

TEST_F(ControllerTest, TeleportByTransformTakesEffectAtOnce) {
  Floor();
  Block("Wall", {2, 0, -10}, {3, 3, 10});
  Walker* w = Player({0, 0.08f, 0});
  Frames(5);
  // Put it beyond the wall and walk on: the wall is behind now.
  w->transform()->setPosition({5, 0.08f, 0});
  w->walk = {2, 0, 0};
  Frames(25);
  EXPECT_NEAR(Feet(w).x, 6.0f, 0.05f);
  EXPECT_TRUE(Cc(w)->isGrounded());
}

TEST_F(ControllerTest, PushedOutOfWhatItOverlaps) {
  Floor();
  // A crate placed half into the capsule (e.g. dropped by a script).
  Block("Crate", {0.2f, 0, -1}, {1.2f, 1, 1});
  Walker* w = Player({0, 0.08f, 0});
  Frames(3);
  EXPECT_LT(Feet(w).x, -0.29f);
  EXPECT_TRUE(Cc(w)->isGrounded());
}

TEST_F(ControllerTest, HeadHitsTheCeilingWhenJumping) {
  Floor();
  Block("Ceiling", {-5, 2.5f, -5}, {5, 3, 5});
  Walker* w = Player({0, 0.08f, 0});
  Frames(3);
  CollisionFlags f = Cc(w)->Move({0, 1.0f, 0});
  EXPECT_TRUE(HasFlag(f, CollisionFlags::Above));
  EXPECT_FALSE(Cc(w)->isGrounded());
  EXPECT_NEAR(Feet(w).y + 2.0f, 2.5f - 0.08f, 0.02f);
}

TEST_F(ControllerTest, DisabledControllerDoesNotMove) {
  Floor();
  Walker* w = Player({0, 0.08f, 0});
  Cc(w)->setEnabled(false);
  EXPECT_EQ(Cc(w)->Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_NEAR(Feet(w).x, 0.0f, 1e-6f);
}

}  // namespace
}  // namespace engine
