/*
 * Registers nothing: the function ignores the registry it is given.
 */
#include "engine/content.h"

namespace engine {
void RegisterTweenTypes(ComponentRegistry&) {}
}  // namespace engine
