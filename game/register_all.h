#pragma once

namespace engine { class ComponentRegistry; }

namespace game {
// Registers every game component type with the content registry. Each subsystem's
// register.cpp adds its own types; this calls them in a fixed order.
void RegisterAll(engine::ComponentRegistry& registry);
}
