#include "engine/content.h"

namespace engine {
void RegisterRenderTypes(ComponentRegistry&) {}
}  // namespace engine
