#pragma once
// What the bot reads of the scene: only what a player sees on screen or in the house.
#include <cmath>
#include <string>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"

namespace sim::seen {

inline engine::SceneObject* Visible(const std::string& path) {
  engine::SceneObject* o = engine::FindObjectByPath(path);
  return o && o->activeInHierarchy() ? o : nullptr;
}

inline float Now() { return static_cast<float>(engine::Time::time); }

inline float Flat(engine::Vector3 a, engine::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

inline float WrapDegrees(float d) {
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}

// The held item's button in the inventory strip ("Key_<id>").
inline std::string ItemButton(int id) { return "Inventory/Strip/Key_" + std::to_string(id); }
inline bool Held(int id) { return Visible(ItemButton(id)) != nullptr; }

// A door stands open when its leaf has swung on the hinge.
inline bool Swung(const std::string& hinge) {
  engine::SceneObject* h = Visible(hinge);
  return h && std::fabs(WrapDegrees(h->transform()->localEulerAngles().y)) > 30;
}

// The words of a text on screen, empty when it is not shown.
inline std::string Shown(const std::string& path) {
  engine::SceneObject* o = Visible(path);
  auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
  return t ? t->text() : std::string();
}

}  // namespace sim::seen
