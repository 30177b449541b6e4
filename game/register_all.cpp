/*
 * Gives one entry point that passes the same registry to each subsystem's registration function in
 * turn.
 */
#include "register_all.h"

#include "engine/content.h"

namespace game {
void RegisterAll(engine::ComponentRegistry& registry) {
  RegisterFlow(registry);
  RegisterEnemy(registry);
  RegisterPlayer(registry);
  RegisterWorld(registry);
  RegisterTasks(registry);
  RegisterAudio(registry);
  RegisterAds(registry);
  RegisterAnalytics(registry);
}
}  // namespace game
