#include "autopilot/Invariants.h"

#include <string>

#include "engine/navigation.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/trace.h"

using namespace engine;

namespace sim {

namespace {

SceneObject* Visible(const std::string& path) {
  SceneObject* o = FindObjectByPath(path);
  return o && o->activeInHierarchy() ? o : nullptr;
}

// Off the mesh by more than this is inside a wall or out of the house's bounds: walls are cut
// out of the mesh, floors and the garden are on it.
constexpr float kOffMesh = 0.8f;

bool NearMesh(Vector3 p) {
  NavMeshHit hit;
  return NavMesh::SamplePosition(p, hit, kOffMesh, NavMesh::AllAreas) && hit.hit;
}

}  // namespace

void Invariants::AfterFrame() {
  auto breach = [this](const std::string& what, const Vector3& at) {
    ++breaches_;
    if (++reported_ > 20) return;
    Trace::Emit("invariant", {{"what", what}, {"scene", SceneManager::GetActiveScene().name},
                              {"at", {at.x, at.y, at.z}}});
  };
  const bool meshed = NavMesh::PolygonCount() > 0;
  if (SceneObject* boy = Visible("Player")) {
    const Vector3 p = boy->transform()->position();
    if (p.y < -0.5f) breach("the boy is below the floor", p);
    // Up on the bed or a crate he is off the mesh by right; at floor height off it is in a wall.
    else if (meshed && p.y < 0.3f && !NearMesh(p)) breach("the boy is inside a wall", p);
  }
  if (SceneObject* her = Visible("Mother"); her && meshed) {
    const Vector3 p = her->transform()->position();
    if (!NearMesh(p)) breach("she is off the navigation mesh", p);
  }
  // An item in the inventory strip is no longer where it was picked up.
  static const std::pair<const char*, const char*> items[] = {
      {"Inventory/Strip/Key_1", "House/BoyRoom/RoomKey"},
      {"Inventory/Strip/Key_7", "House/Kitchen/Meat"},
      {"Inventory/Strip/Key_8", "House/StoreRoom/Shovel"},
      {"Inventory/Strip/Key_9", "House/Garden/DigSite/GateKey"}};
  for (const auto& [button, object] : items)
    if (Visible(button))
      if (SceneObject* o = Visible(object)) breach(std::string("held and still in view: ") + object, o->transform()->position());
}

}  // namespace sim
