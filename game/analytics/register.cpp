/*
 * Registers the two analytics components under their class names, with no methods bound by name.
 */
#include "analytics/AnalyticsManager.h"
#include "analytics/AnalyticsStarter.h"
#include "engine/content.h"

namespace game {
void RegisterAnalytics(engine::ComponentRegistry& registry) {
  registry.Register<AnalyticsManager>("AnalyticsManager");
  registry.Register<AnalyticsStarter>("AnalyticsStarter");
}
}  // namespace game
