#include "engine/content.h"

namespace engine {
void RegisterIndicatorTypes(ComponentRegistry&) {}
}  // namespace engine
