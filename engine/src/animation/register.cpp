#include "engine/content.h"

namespace engine {
void RegisterAnimationTypes(ComponentRegistry&) {}
}  // namespace engine
