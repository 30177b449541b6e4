#include "engine/content.h"
#include "player/Player.h"
#include "player/PlayerData.h"
#include "player/PlayerInputTuner.h"
#include "player/TovikCameraRotation.h"

namespace game {
void RegisterPlayer(engine::ComponentRegistry& registry) {
  using namespace Tovik;
  registry.RegisterAsset<PlayerData>("PlayerData");
  registry.Register<Player>("Player");
  registry.Register<PlayerInputTuner>("PlayerInputTuner");
  registry.Register<TovikCameraRotation>("TovikCameraRotation");
}
}  // namespace game
