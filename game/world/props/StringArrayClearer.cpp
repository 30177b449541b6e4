#include "world/props/StringArrayClearer.h"

#include "audio/ApplicationManager.h"
#include "engine/reflect.h"
#include "world/TargetIndicatorManager.h"
#include "world/doors/DoorInventory.h"

void StringArrayClearer::Reflect(engine::Reflector& r) {
  r.field("_TargetIndicatorManager", _TargetIndicatorManager);  // the scene's guidance
  r.field("_DoorInventory", _DoorInventory);                    // the door registry; default the scene's
}

void StringArrayClearer::OnEnable() {
  if (!ApplicationManager::isDeleteData) return;
  // Not through the gameplay manager, which may not have woken yet.
  DoorInventory* doors = _DoorInventory ? _DoorInventory.get() : engine::FindObjectOfType<DoorInventory>();
  if (doors) doors->ClearDoorData();
  if (TargetIndicatorManager* guidance = _TargetIndicatorManager.get()) guidance->ClearTargetData();
  ApplicationManager::isDeleteData = false;
}
