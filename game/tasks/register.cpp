#include "engine/content.h"

namespace game {
void RegisterTasks(engine::ComponentRegistry&) {}
}  // namespace game
