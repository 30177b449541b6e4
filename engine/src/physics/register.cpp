#include "engine/content.h"

namespace engine {
void RegisterPhysicsTypes(ComponentRegistry&) {}
}  // namespace engine
