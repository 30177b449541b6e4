#include "world/props/StringArrayClearer.h"

#include "audio/ApplicationManager.h"
#include "engine/reflect.h"
#include "world/TargetIndicatorManager.h"

void StringArrayClearer::Reflect(engine::Reflector& r) {
  r.field("_TargetIndicatorManager", _TargetIndicatorManager);  // the scene's guidance
}

void StringArrayClearer::OnEnable() {
  if (!ApplicationManager::isDeleteData) return;
  if (TargetIndicatorManager* guidance = _TargetIndicatorManager.get()) guidance->ClearTargetData();
  ApplicationManager::isDeleteData = false;
}
