#include "engine/content.h"
#include "world/EventName.h"
#include "world/TargetIndicatorManager.h"

namespace game {
void RegisterWorld(engine::ComponentRegistry& registry) {
  registry.Register<EventName>("EventName");
  registry.Register<TargetIndicatorManager>("TargetIndicatorManager");
}
}  // namespace game
