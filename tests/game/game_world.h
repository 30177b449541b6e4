#pragma once
// The engine's test world with every game component type registered.
#include "engine/content.h"
#include "engine/testing.h"
#include "register_all.h"

namespace gametest {

class GameWorld : public engine::testing::World {
 public:
  explicit GameWorld(uint32_t seed = 1) : World(seed) { game::RegisterAll(engine::ComponentRegistry::Global()); }
};

}  // namespace gametest
