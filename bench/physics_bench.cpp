// Costs of the physics world in a house-sized room: a ray cast among ~50 colliders, one physics
// step with a few bodies and triggers, and one character capsule move.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/physics.h"
#include "engine/testing.h"
#include "engine/time.h"

namespace {

using namespace engine;

BoxCollider* Block(const char* name, Vector3 centre, Vector3 size) {
  BoxCollider* b = CreateObject(name)->AddComponent<BoxCollider>();
  b->size = size;
  b->transform()->setPosition(centre);
  return b;
}

// A 20 x 20 floor, four walls, a 6 x 7 grid of furniture blocks and three trigger zones:
// 50 colliders.
void Room() {
  Block("Floor", {0, -0.5f, 0}, {20, 1, 20});
  Block("WallN", {0, 1.5f, 10}, {20, 3, 0.2f});
  Block("WallS", {0, 1.5f, -10}, {20, 3, 0.2f});
  Block("WallE", {10, 1.5f, 0}, {0.2f, 3, 20});
  Block("WallW", {-10, 1.5f, 0}, {0.2f, 3, 20});
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 7; ++j)
      Block("Furniture", {-7.5f + 3.0f * static_cast<float>(i), 0.4f, -8.0f + 2.6f * static_cast<float>(j)},
            {0.8f, 0.8f, 0.8f});
  for (int i = 0; i < 3; ++i) Block("Zone", {-6.0f + 6.0f * static_cast<float>(i), 1, 0}, {2, 2, 2})->isTrigger = true;
}

void BM_Raycast(benchmark::State& state) {
  testing::World world;
  Room();
  RaycastHit hit;
  Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit);  // first query builds the world
  int i = 0;
  for (auto _ : state) {
    float a = static_cast<float>(i++ % 64) * (6.2831853f / 64.0f);
    bool got = Physics::Raycast({0, 0.5f, 0.3f}, {std::cos(a), -0.02f, std::sin(a)}, hit, 30.0f);
    benchmark::DoNotOptimize(got);
    benchmark::DoNotOptimize(hit.distance);
  }
}
BENCHMARK(BM_Raycast);

// One frame with exactly one physics step: four crates bouncing, a kinematic cart sweeping
// through the three zones and the capsule standing in one of them.
void BM_PhysicsStep(benchmark::State& state) {
  testing::World world;
  Room();
  Rigidbody* crates[4];
  for (int i = 0; i < 4; ++i) {
    SceneObject* o = CreateObject("Crate");
    o->transform()->setPosition({-6.0f + 4.0f * static_cast<float>(i), 3, 2});
    o->AddComponent<BoxCollider>()->size = {0.6f, 0.6f, 0.6f};
    crates[i] = o->AddComponent<Rigidbody>();
  }
  SceneObject* cart = CreateObject("Cart");
  cart->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  cart->AddComponent<Rigidbody>()->isKinematic = true;
  CharacterController* cc = CreateObject("Player")->AddComponent<CharacterController>();
  cc->transform()->setPosition({0, 0.1f, 0});
  int frame = 0;
  for (auto _ : state) {
    float t = static_cast<float>(frame) * 0.02f;
    cart->transform()->setPosition({8.0f * std::sin(t), 1, 0});
    // Keep the crates awake: kick one every frame.
    crates[frame % 4]->AddForce({0, 3, 0}, ForceMode::Impulse);
    world.Step(1, 0.02f);
    ++frame;
  }
}
BENCHMARK(BM_PhysicsStep);

void BM_ControllerMove(benchmark::State& state) {
  testing::World world;
  Room();
  CharacterController* cc = CreateObject("Player")->AddComponent<CharacterController>();
  cc->center = {0, 1, 0};
  cc->transform()->setPosition({-8.5f, 0.1f, -9});
  Time::deltaTime = 0.02f;
  cc->Move({0, -0.1f, 0});
  int i = 0;
  for (auto _ : state) {
    // Walk along the south wall and back, pressing into it and the furniture.
    float dir = (i++ / 200) % 2 == 0 ? 1.0f : -1.0f;
    CollisionFlags f = cc->Move({dir * 0.08f, -0.004f, -0.02f});
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_ControllerMove);

}  // namespace
