#include "world/props/StringArrayClearer.h"

#include "audio/ApplicationManager.h"
#include "engine/reflect.h"
#include "world/TargetIndicatorManager.h"
#include "world/doors/DoorInventory.h"

void StringArrayClearer::Reflect(engine::Reflector& r) {
  r.field("_TargetIndicatorManager", _TargetIndicatorManager);  // the scene's guidance
}

void StringArrayClearer::OnEnable() {
  if (!ApplicationManager::isDeleteData) return;
  // Found in the scene, not through the manager, which may not have woken yet.
  if (auto* doors = engine::FindObjectOfType<DoorInventory>()) doors->ClearDoorData();
  if (TargetIndicatorManager* guidance = _TargetIndicatorManager.get()) guidance->ClearTargetData();
  ApplicationManager::isDeleteData = false;
}
