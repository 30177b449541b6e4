#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "navigation/navmesh_build.h"

namespace engine {
namespace {

struct SettingsKey {
  const char* name;
  float NavMeshBuildSettings::*field;
};
constexpr SettingsKey kKeys[] = {
    {"agentRadius", &NavMeshBuildSettings::agentRadius},
    {"agentHeight", &NavMeshBuildSettings::agentHeight},
    {"agentClimb", &NavMeshBuildSettings::agentClimb},
    {"agentSlope", &NavMeshBuildSettings::agentSlope},
    {"cellSize", &NavMeshBuildSettings::cellSize},
    {"cellHeight", &NavMeshBuildSettings::cellHeight},
};
constexpr const char* kKeyList = "agentRadius, agentHeight, agentClimb, agentSlope, cellSize, cellHeight";

std::string Where(const std::string& scene, const std::string& member) {
  return "scene \"" + scene + "\": settings.navigation" + member + ": ";
}

}  // namespace

NavigationSystem::~NavigationSystem() {
  // The mesh belongs to the scene this runtime had loaded; a reset runtime starts without one.
  NavMesh::Clear();
}

bool NavigationSystem::ReadSettings(const nlohmann::json& sceneSettings, const std::string& scene,
                                    NavMeshBuildSettings& out) {
  out = NavMeshBuildSettings{};
  if (!sceneSettings.is_object() || !sceneSettings.contains("navigation")) return true;
  const nlohmann::json& nav = sceneSettings["navigation"];
  if (nav.is_boolean()) return nav.get<bool>();
  if (!nav.is_object()) {
    Log::Error(Where(scene, "") + "expected an object with any of " + kKeyList +
               " (numbers), or false for no mesh; got " + nav.dump() + "; using the defaults");
    return true;
  }
  for (const auto& [key, value] : nav.items()) {
    const SettingsKey* known = nullptr;
    for (const SettingsKey& k : kKeys)
      if (key == k.name) known = &k;
    if (!known) {
      Log::Error(Where(scene, "." + key) + "unknown member (expected " + kKeyList + ")");
      continue;
    }
    if (!value.is_number()) {
      Log::Error(Where(scene, "." + key) + "expected a number, got " + value.dump() +
                 "; using the default " + std::to_string(out.*(known->field)));
      continue;
    }
    out.*(known->field) = value.get<float>();
  }
  NavMeshBuildSettings check = out;
  const std::string problem = nav::ResolveSettings(check);
  if (!problem.empty()) {
    Log::Error(Where(scene, "") + problem + "; building with the default settings instead");
    out = NavMeshBuildSettings{};
  }
  return true;
}

bool NavigationSystem::BuildForScene(const nlohmann::json& sceneSettings,
                                     const std::vector<Vector3>& vertices,
                                     const std::vector<int>& indices, const std::string& scene,
                                     bool agentsPresent) {
  NavMeshBuildSettings settings;
  if (!ReadSettings(sceneSettings, scene, settings)) {
    NavMesh::Clear();
    return false;
  }
  const bool asked = sceneSettings.is_object() && sceneSettings.contains("navigation");
  const bool needed = agentsPresent || asked;
  if (indices.empty()) {
    NavMesh::Clear();
    const std::string line = "scene \"" + scene + "\" has no static colliders: no navigation mesh";
    if (needed) {
      Log::Warning(line + (agentsPresent ? "; its agents have nothing to walk on" : ""));
    } else {
      Log::Info(line);
    }
    return false;
  }
  std::string error;
  if (nav::BuildMesh(vertices, indices, settings, error)) return true;
  const std::string line = "scene \"" + scene + "\": no navigation mesh: " + error;
  if (needed) {
    Log::Error(line + "; set settings.navigation to false if the scene needs none");
  } else {
    Log::Info(line);
  }
  return false;
}

void NavigationSystem::OnSceneLoaded(const nlohmann::json& sceneSettings) {
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  Physics::CollectStaticGeometry(vertices, indices);
  BuildForScene(sceneSettings, vertices, indices, Runtime::Get().activeSceneName(), agentCount() > 0);
}

void NavigationSystem::FrameUpdate(float dt) {
  const size_t count = agents_.size();  // agents added meanwhile start next frame
  for (size_t i = 0; i < count; ++i) {
    NavMeshAgent* agent = agents_[i];
    if (agent && agent->isActiveAndEnabled()) agent->Tick(dt);
  }
  agents_.erase(std::remove(agents_.begin(), agents_.end(), nullptr), agents_.end());
}

void NavigationSystem::Add(NavMeshAgent* agent) {
  if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
}

void NavigationSystem::Remove(NavMeshAgent* agent) {
  // Nulled rather than erased: removal may happen while FrameUpdate walks the list.
  std::replace(agents_.begin(), agents_.end(), agent, static_cast<NavMeshAgent*>(nullptr));
}

size_t NavigationSystem::agentCount() const {
  return static_cast<size_t>(std::count_if(agents_.begin(), agents_.end(),
                                           [](const NavMeshAgent* a) { return a != nullptr; }));
}

}  // namespace engine
