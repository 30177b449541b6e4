#include "engine/content.h"

namespace game {
void RegisterAudio(engine::ComponentRegistry&) {}
}  // namespace game
