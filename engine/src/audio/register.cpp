#include "engine/content.h"

namespace engine {
void RegisterAudioTypes(ComponentRegistry&) {}
}  // namespace engine
