/*
 * Reports the target to the indicator manager as reached, then hides its off-screen indicator; if
 * the target or either manager is missing, it does neither.
 */
#include "world/house/ReachObjective.h"

#include "engine/reflect.h"
#include "flow/GameManager.h"
#include "world/TargetIndicatorManager.h"

void ReachObjective::Reflect(engine::Reflector& r) {
  r.field("target", target);  // Target marker of the objective
}

void ReachObjective::Reach() {
  GameManager* gm = GameManager::Instance.get();
  if (!target || !gm || !gm->_targetIndicatorManager) return;
  gm->_targetIndicatorManager->OnTargetReached(target.get());
  engine::OffScreenIndicator::Hide(target.get());
}
