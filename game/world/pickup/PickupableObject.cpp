/*
 * Brings an object up to an inspection camera and later puts it back. PickUp moves it, sets up the
 * camera, hooks the two screen buttons and turns world taps off through
 * ApplicationManager::disableTouch, which CameraRaycast checks. The exit button leads to
 * ResetObject, which undoes these steps; the reset button leads to ResetPosition, which leaves the
 * inspection running. Start must have run before, as it records the pose and the camera parent to
 * return to.
 */
#include "world/pickup/PickupableObject.h"

#include "audio/ApplicationManager.h"
#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/trace.h"
#include "engine/ui.h"
#include "flow/GameManager.h"
#include "flow/UI_Manager.h"
#include "world/EventName.h"
#include "world/TargetIndicatorManager.h"
#include "world/interaction/CameraRaycast.h"
#include "world/pickup/SmoothRotate.h"

namespace {
UI_Manager* Screens() {
  GameManager* gm = GameManager::Instance.get();
  return gm ? gm->uI_Manager.get() : nullptr;
}
}  // namespace

void PickupableObject::Reflect(engine::Reflector& r) {
  r.field("Camera", Camera);  // the inspection camera object (off while not inspecting)
  r.field("isPickedUp", isPickedUp);  // run-time
}

// The pose is stored in local terms, so the object returns to its place even if its parent has
// moved meanwhile.
void PickupableObject::Start() {
  originalPosition = transform()->localPosition();
  originalRotation = transform()->localRotation();
  if (Camera)
    if (engine::Transform* parent = Camera->transform()->parent()) originalCameraParent = parent->gameObject();
}

void PickupableObject::PickUp() {
  // Also keeps the button listeners below from being added twice.
  if (isPickedUp) return;
  UI_Manager* screens = Screens();
  if (!screens) {
    engine::Log::Warning("\"" + name() + "\" cannot be inspected: the scene has no UI holder with an exit button");
    return;
  }
  // Needs no null test: Screens() finds its result through this same instance.
  GameManager* gm = GameManager::Instance.get();
  engine::AudioListener::volume = kInspectVolume;
  if (gm->SoundData && SoundManager::instance) SoundManager::instance->Play(gm->SoundData->_ItemPickupSound.get());
  if (gm->pickupPos) transform()->SetPositionAndRotation(gm->pickupPos->transform()->position(), engine::Quaternion::identity());
  if (Camera) {
    Camera->SetActive(true);
    // Detached so that the camera can take the player's view by world pose, whatever its usual
    // parent does.
    Camera->transform()->SetParent(nullptr, true);
    CameraRaycast* ray = CameraRaycast::instance.get();
    if (ray && ray->mainCamera)
      Camera->transform()->SetPositionAndRotation(ray->mainCamera->transform()->position(),
                                                  ray->mainCamera->transform()->rotation());
  }
  screens->EnablePickupCanvas();
  if (screens->ExitButtonOnPick) screens->ExitButtonOnPick->onClick.Add(this, &PickupableObject::ResetObject);
  if (screens->ResetButtonOnPick) screens->ResetButtonOnPick->onClick.Add(this, &PickupableObject::ResetPosition);
  isPickedUp = true;
  engine::Trace::Emit("state", {{"object", name()}, {"field", "isPickedUp"}, {"value", true}});
  if (auto* eventName = GetComponent<EventName>(); eventName && gm->_targetIndicatorManager)
    gm->_targetIndicatorManager->TimerEventSender(eventName->funnelEventName);
  ApplicationManager::disableTouch = true;
  if (auto* turner = GetComponent<SmoothRotate>()) turner->isSelected = true;
}

void PickupableObject::ResetObject() {
  engine::AudioListener::volume = 1.0f;
  transform()->setLocalPosition(originalPosition);
  transform()->setLocalRotation(originalRotation);
  isPickedUp = false;
  engine::Trace::Emit("state", {{"object", name()}, {"field", "isPickedUp"}, {"value", false}});
  if (Camera) {
    // A camera that had no parent at Start goes back to the scene root. The local pose is zeroed
    // next, so it must sit exactly on its parent when not in use.
    Camera->transform()->SetParent(originalCameraParent ? originalCameraParent->transform() : nullptr, false);
    Camera->transform()->setLocalPosition(engine::Vector3::zero());
    Camera->transform()->setLocalRotation(engine::Quaternion::identity());
    Camera->SetActive(false);
  }
  UI_Manager* screens = Screens();
  if (!screens) return;
  // Each Add in PickUp needs its Remove here; a listener left behind would let this object react
  // to another one's inspection.
  if (screens->ExitButtonOnPick) screens->ExitButtonOnPick->onClick.Remove(this, &PickupableObject::ResetObject);
  if (screens->ResetButtonOnPick) screens->ResetButtonOnPick->onClick.Remove(this, &PickupableObject::ResetPosition);
  screens->DisablePickupCanvas();
  ApplicationManager::disableTouch = false;
  if (auto* turner = GetComponent<SmoothRotate>()) turner->isSelected = false;
}

void PickupableObject::ResetPosition() {
  if (auto* turner = GetComponent<SmoothRotate>()) turner->ResetRotation();
}
