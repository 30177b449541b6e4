#include "world/TargetIndicatorManager.h"

#include "analytics/AnalyticsManager.h"
#include "audio/ApplicationManager.h"
#include "engine/reflect.h"
#include "engine/ui.h"

void TargetIndicatorManager::Reflect(engine::Reflector& r) {
  r.field("LevelString", LevelString);  // decimal text, default "101"
  r.field("hintButton", hintButton);    // UI button, configured
}

std::string TargetIndicatorManager::SubLocation(const std::string& lastStayArea) {
  static const std::string prefix = "PlayerIn_";
  std::string out = lastStayArea;
  for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at))
    out.erase(at, prefix.size());
  return out;
}

void TargetIndicatorManager::TimerEventSender(const std::string& funnelStep) {
  const std::string subLocation = SubLocation(ApplicationManager::LastStayArea);
  if (AnalyticsManager* analytics = AnalyticsManager::Instance.get())
    analytics->TimerEventDetatils(funnelStep, LevelString, "Home", subLocation);
}
