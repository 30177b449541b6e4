/*
 * Registers Target with the component registry under the name "Target".
 */
#include "engine/content.h"
#include "engine/indicator.h"

namespace engine {

void RegisterIndicatorTypes(ComponentRegistry& r) { r.Register<Target>("Target"); }

}  // namespace engine
