#include "engine/content.h"

namespace game {
void RegisterPlayer(engine::ComponentRegistry&) {}
}  // namespace game
