#include "engine/content.h"

namespace game {
void RegisterFlow(engine::ComponentRegistry&) {}
}  // namespace game
