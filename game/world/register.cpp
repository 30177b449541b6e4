#include "engine/content.h"
#include "world/EventName.h"
#include "world/TargetIndicatorManager.h"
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
  registry.Register<TargetIndicatorManager>("TargetIndicatorManager");
  registry.Register<CameraRaycast>("CameraRaycast");
  registry.Register<InventoryManager>("InventoryManager");
  registry.Register<KeyScript>("KeyScript");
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
  registry.Register<PickupableObject>("PickupableObject")
      .Method("PickUp", &PickupableObject::PickUp)
      .Method("ResetObject", &PickupableObject::ResetObject)
      .Method("ResetPosition", &PickupableObject::ResetPosition);
  registry.Register<SmoothRotate>("SmoothRotate").Method("ResetRotation", &SmoothRotate::ResetRotation);
  registry.Register<RotatingObjectController>("RotatingObjectController");
}
}  // namespace game
