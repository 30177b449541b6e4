#include "engine/content.h"

namespace game {
void RegisterEnemy(engine::ComponentRegistry&) {}
}  // namespace game
