#pragma once
// The engine's test world with every game component type registered.
#include "engine/content.h"
#include "engine/runtime.h"
#include "engine/testing.h"
#include "register_all.h"

namespace gametest {

class GameWorld : public engine::testing::World {
 public:
  // On a phone, as in the sim: scenes with the player start with the touch controls.
  explicit GameWorld(uint32_t seed = 1) : World(seed) {
    game::RegisterAll(engine::ComponentRegistry::Global());
    engine::Application::SetMobilePlatform(true);
  }
};

}  // namespace gametest
