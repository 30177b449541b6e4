#pragma once

namespace engine { class ComponentRegistry; }

namespace game {
// Registers every game component type with the content registry, subsystem by subsystem.
// Each game/<subsystem>/register.cpp defines its function.
void RegisterAll(engine::ComponentRegistry& registry);

void RegisterFlow(engine::ComponentRegistry& registry);
void RegisterEnemy(engine::ComponentRegistry& registry);
void RegisterPlayer(engine::ComponentRegistry& registry);
void RegisterWorld(engine::ComponentRegistry& registry);
void RegisterTasks(engine::ComponentRegistry& registry);
void RegisterAudio(engine::ComponentRegistry& registry);
void RegisterAds(engine::ComponentRegistry& registry);
void RegisterAnalytics(engine::ComponentRegistry& registry);
}  // namespace game
