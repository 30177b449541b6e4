/*
 * Gives a loaded scene its navigation mesh and then drives its agents. OnSceneLoaded collects the
 * static triangles from Physics and passes them to BuildForScene, which reads the scene's settings
 * and then builds the mesh, or clears the old one when navigation is switched off or there are no
 * triangles to build from. FrameUpdate ticks the agents held in agents_, where a null slot marks
 * an agent removed since the last clean-up.
 */
#include <algorithm>
#include <string>

#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "navigation/navmesh_build.h"

namespace engine {
namespace {

struct SettingsKey {
  const char* name;
  float NavMeshBuildSettings::*field;
};
// The same six names stand in kKeyList and in the OnlyKeys call below, so a new setting has to be
// added in all three places.
constexpr SettingsKey kKeys[] = {
    {"agentRadius", &NavMeshBuildSettings::agentRadius},
    {"agentHeight", &NavMeshBuildSettings::agentHeight},
    {"agentClimb", &NavMeshBuildSettings::agentClimb},
    {"agentSlope", &NavMeshBuildSettings::agentSlope},
    {"cellSize", &NavMeshBuildSettings::cellSize},
    {"cellHeight", &NavMeshBuildSettings::cellHeight},
};
constexpr const char* kKeyList = "agentRadius, agentHeight, agentClimb, agentSlope, cellSize, cellHeight";

}  // namespace

NavigationSystem::~NavigationSystem() {
  // The mesh belongs to the scene this runtime had loaded; a reset runtime starts without one.
  NavMesh::Clear();
}

bool NavigationSystem::ReadSettings(const nlohmann::json& sceneSettings, LoadContext& ctx,
                                    NavMeshBuildSettings& out) {
  // Starting from the defaults lets a scene name only what it changes; an absent key, or
  // navigation set to true, leaves the defaults in place.
  out = NavMeshBuildSettings{};
  bool wanted = true;
  ctx.IfMember(sceneSettings, "navigation", [&](const nlohmann::json& nav) {
    if (nav.is_boolean()) {
      wanted = nav.get<bool>();
      return;
    }
    ctx.Object(nav, std::string("an object with any of ") + kKeyList + " (numbers), or false for no mesh");
    ctx.OnlyKeys(nav, {"agentRadius", "agentHeight", "agentClimb", "agentSlope", "cellSize", "cellHeight"});
    for (const SettingsKey& k : kKeys)
      ctx.IfMember(nav, k.name, [&](const nlohmann::json& v) { out.*(k.field) = ctx.Float(v); });
  });
  return wanted;
}

bool NavigationSystem::ReadSettings(const nlohmann::json& sceneSettings, const std::string& scene,
                                    NavMeshBuildSettings& out) {
  LoadContext ctx;
  ctx.file = "scene \"" + scene + "\"";
  LoadContext::Scope s(ctx, "settings");
  try {
    if (!ReadSettings(sceneSettings, ctx, out)) return false;
  } catch (const ContentError& e) {
    Log::Error(std::string(e.what()) + "; using the defaults");
    // The exception may come after some keys were already stored, so the half-read settings are
    // dropped as a whole.
    out = NavMeshBuildSettings{};
    return true;
  }
  // Resolving works on a copy, so out keeps the values as the scene wrote them.
  NavMeshBuildSettings check = out;
  const std::string problem = nav::ResolveSettings(check);
  if (!problem.empty()) {
    Log::Error(ctx.file + ": settings.navigation: " + problem + "; building with the default settings instead");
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
  // A false setting has already returned above, so here the member means the scene asked for a
  // mesh; it only decides how loudly a missing one is logged.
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
  // Indexed rather than iterated, since a Tick that adds an agent may make agents_ reallocate.
  for (size_t i = 0; i < count; ++i) {
    NavMeshAgent* agent = agents_[i];
    if (agent && agent->isActiveAndEnabled()) agent->Tick(dt);
  }
  agents_.erase(std::remove(agents_.begin(), agents_.end(), nullptr), agents_.end());
}

void NavigationSystem::Add(NavMeshAgent* agent) {
  // A second entry would tick the same agent twice per frame.
  if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) agents_.push_back(agent);
}

void NavigationSystem::Remove(NavMeshAgent* agent) {
  // Nulled rather than erased: removal may happen while FrameUpdate walks the list.
  std::replace(agents_.begin(), agents_.end(), agent, static_cast<NavMeshAgent*>(nullptr));
}

// Slots nulled by Remove stay until the next FrameUpdate, so size() could count agents that are
// gone.
size_t NavigationSystem::agentCount() const {
  return static_cast<size_t>(std::count_if(agents_.begin(), agents_.end(),
                                           [](const NavMeshAgent* a) { return a != nullptr; }));
}

}  // namespace engine
