#include "engine/content.h"
#include "world/EventName.h"
#include "world/TargetIndicatorManager.h"
#include "world/guidance/NavMeshPathDrawer.h"
#include "world/props/AreaDetection.h"
#include "world/props/BlinkLight.h"
#include "world/props/CarpetAnimation.h"
#include "world/props/MaterialOffsetControllerX.h"
#include "world/props/ObjectDisabler.h"
#include "world/props/ObjectsToHide.h"
#include "world/props/PlayTriggerAnimation.h"
#include "world/props/StringArrayClearer.h"
#include "world/props/ToggleObject.h"

namespace game {
void RegisterWorld(engine::ComponentRegistry& registry) {
  registry.Register<EventName>("EventName");
  registry.Register<TargetIndicatorManager>("TargetIndicatorManager")
      .Method("OnHintButtonClick", &TargetIndicatorManager::OnHintButtonClick)
      .Method("GiveHintForTutorial", &TargetIndicatorManager::GiveHintForTutorial)
      .Method("ClearTargetData", &TargetIndicatorManager::ClearTargetData);
  registry.Register<NavMeshPathDrawer>("NavMeshPathDrawer").Method("ResetAll", &NavMeshPathDrawer::ResetAll);
  // Props of the house.
  registry.Register<CarpetAnimation>("CarpetAnimation").Method("FoldCarpet", &CarpetAnimation::FoldCarpet);
  registry.Register<ObjectsToHide>("ObjectsToHide");
  registry.Register<ObjectDisabler>("ObjectDisabler");
  registry.Register<PlayTriggerAnimation>("PlayTriggerAnimation");
  registry.Register<AreaDetection>("AreaDetection");
  registry.Register<MaterialOffsetControllerX>("MaterialOffsetControllerX");
  registry.Register<BlinkLight>("BlinkLight")
      .Method("StartBlinking", &BlinkLight::StartBlinking)
      .Method("StopBlinking", &BlinkLight::StopBlinking);
  registry.Register<ToggleObject>("ToggleObject").Method("ToggleFucntionality", &ToggleObject::ToggleFucntionality);
  registry.Register<StringArrayClearer>("StringArrayClearer");
}
}  // namespace game
