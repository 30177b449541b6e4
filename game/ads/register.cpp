#include "ads/CorvaneDataManager.h"
#include "engine/content.h"

namespace game {
void RegisterAds(engine::ComponentRegistry& registry) {
  registry.Register<CorvaneDataManager>("CorvaneDataManager");
}
}  // namespace game
