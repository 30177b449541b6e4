/*
 * Follows one press at a time across frames and, when the release lands close enough to the start,
 * casts a ray and calls the handler registered for the hit object's tag. Unless touches are
 * disabled, Update runs HandleInput, which keeps the open press in isTouchValid and
 * inputStartPosition, and passes a finished tap to ProcessRaycast. The handler's answer then
 * decides whether FindAndProcessTarget reports the object as reached. Awake has to fill
 * tagHandlers first, since a tag without an entry is ignored.
 */
#include "world/interaction/CameraRaycast.h"

#include <vector>

#include "audio/ApplicationManager.h"
#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "enemy/DoorBell.h"
#include "engine/camera.h"
#include "engine/indicator.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/ui.h"
#include "flow/GameManager.h"
#include "tasks/MeatBox.h"
#include "world/EventName.h"
#include "world/TargetIndicatorManager.h"
#include "world/doors/DoorScript.h"
#include "world/doors/DoorsController.h"
#include "world/doors/KeyScript.h"
#include "world/inventory/InventoryManager.h"
#include "world/pickup/PickupableObject.h"
#include "world/props/CarpetAnimation.h"

namespace {
// Needs a hit that Physics::Raycast has filled in, because the collider is read without a test.
engine::SceneObject* Tapped(const engine::RaycastHit& hit) { return hit.collider->gameObject(); }
}  // namespace

CameraRaycast::CameraRaycast() = default;

void CameraRaycast::Reflect(engine::Reflector& r) {
  r.field("mainCamera", mainCamera);                              // the player's Camera
  r.field("rayCastDetectionDistance", rayCastDetectionDistance);  // reach, default 2
  r.field("interactableLayer", interactableLayer);                // layer mask
  r.field("workTouchLayer", workTouchLayer);                      // layer mask of pass-through UI
  r.field("inputStartPosition", inputStartPosition);              // run-time
  r.field("inputEndPosition", inputEndPosition);                  // run-time
  r.field("isTouchValid", isTouchValid);                          // run-time
}

// The first instance stays. A later one asks for its own removal and returns before filling its
// table, so a tap it might still read would find no handler.
void CameraRaycast::Awake() {
  if (instance && instance.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  InitializeTagHandlers();
}

// Tags are compared as exact, case-sensitive strings, so renaming a tag on a scene object makes
// its taps do nothing, without a warning. A new kind of object needs both a handler and an entry
// here.
void CameraRaycast::InitializeTagHandlers() {
  // Wraps a member function as a TagHandler. The lambdas hold a bare this, which works because the
  // table is a member of the same object and goes away with it.
  auto bind = [this](bool (CameraRaycast::*handler)(const engine::RaycastHit&)) {
    return [this, handler](const engine::RaycastHit& hit) { return (this->*handler)(hit); };
  };
  tagHandlers["PickupAbleObject"] = bind(&CameraRaycast::HandlePickupableObject);
  tagHandlers["DoorBell"] = bind(&CameraRaycast::HandleDoorBellRinging);
  tagHandlers["Vase"] = bind(&CameraRaycast::HandleVase);
  tagHandlers["Key"] = bind(&CameraRaycast::HandleKey);
  tagHandlers["Carpet"] = bind(&CameraRaycast::HandleCarpetFoldedAnim);
  tagHandlers["AnimatedObjects"] = bind(&CameraRaycast::HandleAnimatedObject);
  tagHandlers["Door"] = bind(&CameraRaycast::HandleDoor);
  tagHandlers["Meat"] = bind(&CameraRaycast::HandleMeatBox);
}

void CameraRaycast::Update() {
  // While inspecting, caught or in the settings, no press or release is even recorded.
  if (ApplicationManager::disableTouch) return;
  engine::Vector3 at;
  if (HandleInput(at)) ProcessRaycast(at);
}

// Answers true only in the frame in which a tap completes. A press merely opens the record and
// answers false; a drag answers false as well, although screenPosition then already holds its
// release point.
bool CameraRaycast::HandleInput(engine::Vector3& screenPosition) {
  screenPosition = engine::Vector3::zero();
  if (engine::Input::touchCount() > 0) {
    // The first finger only; the mouse is ignored while any finger is down.
    const engine::Touch touch = engine::Input::GetTouch(0);
    // True from this call means that the press may go on to the world, so the negation is the
    // refusal. The test runs in every phase of the touch: a finger that slides onto blocking UI
    // loses its press even before it lifts.
    if (!IsTouchOverUI(touch)) {
      isTouchValid = false;
      return false;
    }
    const engine::Vector3 at{touch.position.x, touch.position.y, 0.0f};
    if (touch.phase == engine::TouchPhase::Began) {
      inputStartPosition = at;
      isTouchValid = true;
      return false;
    }
    if (touch.phase != engine::TouchPhase::Ended) return false;
    inputEndPosition = at;
  } else if (engine::Input::GetMouseButtonDown(0)) {
    const engine::Vector3 at = engine::Input::mousePosition();
    if (!IsPointerOverUI(at)) {
      isTouchValid = false;
      return false;
    }
    inputStartPosition = at;
    isTouchValid = true;
    return false;
  } else if (engine::Input::GetMouseButtonUp(0)) {
    // Not UI-tested: a click begun in the world and let go over a button still acts.
    inputEndPosition = engine::Input::mousePosition();
  } else {
    return false;
  }
  screenPosition = inputEndPosition;
  return JudgeRelease();
}

// Closes the press before measuring, so a drag uses it up just as a tap does. From (100, 200) to
// (103, 204) the distance is exactly 5, which is not below kTapSlop, so that is a drag; a release
// at (102, 203) is about 3.6 away and is a tap.
bool CameraRaycast::JudgeRelease() {
  if (!isTouchValid) return false;
  isTouchValid = false;
  return engine::Vector3::Distance(inputStartPosition, inputEndPosition) < kTapSlop;
}

bool CameraRaycast::IsTouchOverUI(const engine::Touch& touch) const {
  return MayReachWorld(touch.fingerId, touch.position);
}

bool CameraRaycast::IsPointerOverUI(engine::Vector3 mousePosition) const {
  return MayReachWorld(engine::EventSystem::kMouseLeftId, {mousePosition.x, mousePosition.y});
}

// With no event system, or no UI under the pointer, the press passes at once. Otherwise the
// results are read in the order RaycastAll gives them and the first one on a deciding layer
// settles it. Other layers are skipped, and if none decides, the press is blocked.
bool CameraRaycast::MayReachWorld(int pointerId, engine::Vector2 position) const {
  engine::EventSystem* events = engine::EventSystem::current();
  if (!events || !events->IsPointerOverGameObject(pointerId)) return true;
  std::vector<engine::RaycastResult> under;
  events->RaycastAll(position, under);
  for (const engine::RaycastResult& r : under) {
    if (!r.gameObject) continue;
    const int layer = r.gameObject->layer();
    if (layer == engine::LayerMask::UI) return false;
    // Tests one bit of the mask: with workTouchLayer at 256 only bit 8 is set, so an object on
    // layer 8 lets the press through and one on layer 9 does not.
    if ((workTouchLayer & (1 << layer)) != 0) return true;
  }
  return false;
}

void CameraRaycast::ProcessRaycast(engine::Vector3 screenPosition) {
  if (!mainCamera) return;
  const engine::Ray ray = mainCamera->ScreenPointToRay(screenPosition);
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray, hit, rayCastDetectionDistance, interactableLayer)) return;
  engine::SceneObject* tapped = Tapped(hit);
  // Uses find because operator[] would add an empty function for an unknown tag, and calling that
  // throws.
  auto handler = tagHandlers.find(tapped->tag());
  if (handler == tagHandlers.end()) return;
  // A handler may destroy what was tapped, so the object is held in a Ref and tested again after
  // the call, before its components are read.
  const engine::Ref<engine::SceneObject> keep = tapped;
  if (handler->second(hit) && keep) FindAndProcessTarget(keep.get());
}

void CameraRaycast::FindAndProcessTarget(engine::SceneObject* tapped) const {
  auto* target = tapped->GetComponent<engine::Target>();
  GameManager* gm = GameManager::Instance.get();
  if (!target || !gm || !gm->_targetIndicatorManager) return;
  gm->_targetIndicatorManager->OnTargetReached(target);
  engine::OffScreenIndicator::Hide(target);
}

// The tap counts even when the component is missing or PickUp declines.
bool CameraRaycast::HandlePickupableObject(const engine::RaycastHit& hit) {
  if (auto* pickup = Tapped(hit)->GetComponent<PickupableObject>()) pickup->PickUp();
  return true;
}

bool CameraRaycast::HandleDoorBellRinging(const engine::RaycastHit& hit) {
  if (auto* bell = Tapped(hit)->GetComponent<DoorBell>()) bell->PlaybellSound();
  return true;
}

// The vase is recognised only so that tapping it still counts for the guidance.
bool CameraRaycast::HandleVase(const engine::RaycastHit&) { return true; }

bool CameraRaycast::HandleKey(const engine::RaycastHit& hit) {
  engine::SceneObject* tapped = Tapped(hit);
  auto* key = tapped->GetComponent<KeyScript>();
  GameManager* gm = GameManager::Instance.get();
  if (!key || !gm) return true;
  // Before the capacity test, so a refused key sounds too.
  if (gm->SoundData && SoundManager::instance) SoundManager::instance->Play(gm->SoundData->_InventryPickupSound.get());
  InventoryManager* inventory = InventoryManager::Instance.get();
  if (!inventory) {
    engine::Log::Warning("No key inventory in the scene; key \"" + tapped->name() + "\" stays where it is");
    return false;
  }
  // Slots are counted by buttons: with a maximum of 6, five buttons leave room for one more item
  // and six refuse it.
  if (static_cast<int>(inventory->inventoryButtons.size()) >= inventory->MaxInventorySlots) {
    engine::Log::Info("Inventory full! Cannot pick up more items.");
    // The key stays in the world, so its objective is not reached either.
    return false;
  }
  // The tapped object is handed over to be deactivated, not destroyed, so its EventName can still
  // be read below.
  inventory->AddKeyToInventory(key->NormalSprite.get(), key->SelectedSprite.get(), key->keyID, key->keyName, tapped);
  auto* eventName = tapped->GetComponent<EventName>();
  if (!eventName) {
    engine::Log::Warning("Key \"" + tapped->name() + "\" carries no EventName; its pickup is not reported");
  } else if (gm->_targetIndicatorManager) {
    gm->_targetIndicatorManager->TimerEventSender(eventName->funnelEventName);
  }
  return true;
}

bool CameraRaycast::HandleCarpetFoldedAnim(const engine::RaycastHit& hit) {
  if (auto* carpet = Tapped(hit)->GetComponent<CarpetAnimation>()) carpet->FoldCarpet();
  return true;
}

bool CameraRaycast::HandleAnimatedObject(const engine::RaycastHit& hit) {
  engine::SceneObject* tapped = Tapped(hit);
  // A fridge with a door component runs both.
  const engine::Ref<DoorsController> fridge = tapped->GetComponent<DoorsController>();
  DoorScript* door = tapped->GetComponent<DoorScript>();
  // A lock that stays shut is no step on the way: its objective stays open.
  const bool refused = door && !door->Tap();
  // Runs even when the door refused; a refusal only changes the answer returned.
  if (fridge) fridge->ToggleDoor();
  return !refused;
}

bool CameraRaycast::HandleDoor(const engine::RaycastHit& hit) {
  // The leaf's collider sits on a child of the door.
  if (auto* door = Tapped(hit)->GetComponentInParent<DoorScript>()) door->ClosedDoor();
  return true;
}

bool CameraRaycast::HandleMeatBox(const engine::RaycastHit& hit) {
  if (auto* box = Tapped(hit)->GetComponent<MeatBox>()) box->EnableMeat();
  return true;
}
