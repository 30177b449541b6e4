/*
 * Hides the listed objects on enable and shows them on disable.
 */
#include "world/props/ObjectsToHide.h"

#include "engine/reflect.h"

void ObjectsToHide::Reflect(engine::Reflector& r) {
  r.field("Objects", Objects);  // list of scene objects, configured
}

void ObjectsToHide::OnEnable() { ShowAll(false); }

// Every listed object still present is switched on, even one that was off before.
void ObjectsToHide::OnDisable() { ShowAll(true); }

void ObjectsToHide::ShowAll(bool shown) {
  for (const auto& object : Objects)
    if (engine::SceneObject* o = object.get()) o->SetActive(shown);
}
