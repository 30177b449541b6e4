#include "engine/content.h"

namespace engine {
void RegisterNavigationTypes(ComponentRegistry&) {}
}  // namespace engine
