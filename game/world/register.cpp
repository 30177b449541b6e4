#include "engine/content.h"

namespace game {
void RegisterWorld(engine::ComponentRegistry&) {}
}  // namespace game
