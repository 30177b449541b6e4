#include "engine/content.h"

namespace game {
void RegisterAnalytics(engine::ComponentRegistry&) {}
}  // namespace game
