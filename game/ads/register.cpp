#include "engine/content.h"

namespace game {
void RegisterAds(engine::ComponentRegistry&) {}
}  // namespace game
