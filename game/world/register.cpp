/*
 * Fills the component registry with the world's types, each under a string name, and gives some of
 * them methods that are registered by name as well. The function runs straight through without
 * conditions, and its results go into the registry passed in. The strings are independent of the
 * C++ identifiers: renaming a class in code leaves its registered name alone, while editing a
 * string changes the name that a lookup must use.
 */
#include "engine/content.h"
#include "world/EventName.h"
#include "world/TargetIndicatorManager.h"
#include "world/guidance/NavMeshPathDrawer.h"
#include "world/house/ButtonShortcut.h"
#include "world/house/CarryButtons.h"
#include "world/house/ReachObjective.h"
#include "world/house/ShowWhilePlayerInside.h"
#include "world/props/AreaDetection.h"
#include "world/props/BlinkLight.h"
#include "world/props/CarpetAnimation.h"
#include "world/props/MaterialOffsetControllerX.h"
#include "world/props/ObjectDisabler.h"
#include "world/props/ObjectsToHide.h"
#include "world/props/PlayTriggerAnimation.h"
#include "world/props/StringArrayClearer.h"
#include "world/props/ToggleObject.h"
#include "world/doors/DoorInventory.h"
#include "world/doors/DoorScript.h"
#include "world/doors/DoorsController.h"
#include "world/doors/KeyScript.h"
#include "world/interaction/CameraRaycast.h"
#include "world/inventory/InventoryManager.h"
#include "world/pickup/PickupableObject.h"
#include "world/pickup/RotatingObjectController.h"
#include "world/pickup/SmoothRotate.h"

namespace game {
void RegisterWorld(engine::ComponentRegistry& registry) {
  registry.Register<EventName>("EventName");
  // ClearTargetData is also called directly from StringArrayClearer, so a change to it affects
  // both paths.
  registry.Register<TargetIndicatorManager>("TargetIndicatorManager")
      .Method("OnHintButtonClick", &TargetIndicatorManager::OnHintButtonClick)
      .Method("GiveHintForTutorial", &TargetIndicatorManager::GiveHintForTutorial)
      .Method("ClearTargetData", &TargetIndicatorManager::ClearTargetData);
  registry.Register<NavMeshPathDrawer>("NavMeshPathDrawer").Method("ResetAll", &NavMeshPathDrawer::ResetAll);
  // Props of the house.
  registry.Register<CarpetAnimation>("CarpetAnimation").Method("FoldCarpet", &CarpetAnimation::FoldCarpet);
  // This type and the four after it register no methods, as they act through engine callbacks:
  // enable and disable, trigger events, start and update.
  registry.Register<ObjectsToHide>("ObjectsToHide");
  registry.Register<ObjectDisabler>("ObjectDisabler");
  registry.Register<PlayTriggerAnimation>("PlayTriggerAnimation");
  registry.Register<AreaDetection>("AreaDetection");
  registry.Register<MaterialOffsetControllerX>("MaterialOffsetControllerX");
  // Both methods take no arguments; SetBlinkInterval, which needs a number, is not registered.
  registry.Register<BlinkLight>("BlinkLight")
      .Method("StartBlinking", &BlinkLight::StartBlinking)
      .Method("StopBlinking", &BlinkLight::StopBlinking);
  // The spelling is part of the registered name, so correcting the string alone would break
  // lookups that use the present one.
  registry.Register<ToggleObject>("ToggleObject").Method("ToggleFucntionality", &ToggleObject::ToggleFucntionality);
  // Needs no method: its work is done in OnEnable, and only when isDeleteData is set.
  registry.Register<StringArrayClearer>("StringArrayClearer");
  registry.Register<ShowWhilePlayerInside>("ShowWhilePlayerInside");
  registry.Register<ReachObjective>("ReachObjective").Method("Reach", &ReachObjective::Reach);
  registry.Register<CarryButtons>("CarryButtons")
      .Method("Carry", &CarryButtons::Carry)
      .Method("Drop", &CarryButtons::Drop)
      .Method("Throw", &CarryButtons::Throw);
  registry.Register<ButtonShortcut>("ButtonShortcut");
  // Tapping the world: the ray, the inventory, doors and locks, pick-up and inspection.
  registry.Register<CameraRaycast>("CameraRaycast");
  registry.Register<InventoryManager>("InventoryManager");
  registry.Register<KeyScript>("KeyScript");
  // PlayAnimatedObject is the call the route test uses for doors 1 and 2 and the main gate; the
  // fridge door goes through ToggleDoor of DoorsController instead.
  registry.Register<DoorScript>("DoorScript")
      .Method("PlayAnimatedObject", &DoorScript::PlayAnimatedObject)
      .Method("ClosedDoor", &DoorScript::ClosedDoor)
      .Method("OpenDoor", &DoorScript::OpenDoor)
      .Method("CloseDoor", &DoorScript::CloseDoor)
      .Method("Unlock", &DoorScript::Unlock)
      .Method("OpenMianLockDoor", &DoorScript::OpenMianLockDoor)
      .Method("LoadGameEndScene", &DoorScript::LoadGameEndScene);
  registry.Register<DoorInventory>("DoorInventory").Method("ClearDoorData", &DoorInventory::ClearDoorData);
  registry.Register<DoorsController>("DoorsController")
      .Method("ToggleDoor", &DoorsController::ToggleDoor)
      .Method("ClearText", &DoorsController::ClearText);
  // PickUp and ResetObject form a pair, since world taps come back with ResetObject.
  registry.Register<PickupableObject>("PickupableObject")
      .Method("PickUp", &PickupableObject::PickUp)
      .Method("ResetObject", &PickupableObject::ResetObject)
      .Method("ResetPosition", &PickupableObject::ResetPosition);
  // Turn is left out because it needs a drag distance; dragging reaches it through Update.
  registry.Register<SmoothRotate>("SmoothRotate").Method("ResetRotation", &SmoothRotate::ResetRotation);
  // Driven by pointer events and read through GetRotationInput, so no method is registered.
  registry.Register<RotatingObjectController>("RotatingObjectController");
}
}  // namespace game
