/*
 * Tells analytics when the player enters an area other than the one in the shared LastStayArea,
 * then stores the new one there.
 */
#include "world/props/AreaDetection.h"

#include "analytics/AnalyticsManager.h"
#include "audio/ApplicationManager.h"
#include "engine/physics.h"
#include "engine/reflect.h"

void AreaDetection::Reflect(engine::Reflector& r) {
  r.field("areaName", areaName);  // area name, configured
}

void AreaDetection::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag("Player")) return;
  if (ApplicationManager::LastStayArea == areaName) return;
  if (AnalyticsManager* analytics = AnalyticsManager::Instance.get())
    analytics->PlayerLocationDetatils("Home", areaName);
  // Stored even when there is no analytics manager.
  ApplicationManager::LastStayArea = areaName;
}
