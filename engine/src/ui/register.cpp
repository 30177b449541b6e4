#include "engine/content.h"

namespace engine {
void RegisterUiTypes(ComponentRegistry&) {}
}  // namespace engine
