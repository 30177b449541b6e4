#include "engine/content.h"
#include "engine/navigation.h"

namespace engine {
// Agents join NavigationSystem as they are attached, so a scene with agents always has it.
void RegisterNavigationTypes(ComponentRegistry& registry) {
  registry.Register<NavMeshAgent>("NavMeshAgent");
}
}  // namespace engine
