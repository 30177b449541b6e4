#include "world/doors/DoorScript.h"

#include "audio/SoundManager.h"
#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/physics.h"
#include "engine/reflect.h"
#include "engine/scene.h"
#include "engine/trace.h"
#include "flow/GameManager.h"
#include "flow/UI_Manager.h"
#include "world/EventName.h"
#include "world/TargetIndicatorManager.h"
#include "world/doors/DoorInventory.h"
#include "world/inventory/InventoryManager.h"

namespace {
bool IsMother(const engine::Collider& other) { return other.gameObject()->CompareTag("Enemy"); }

// What the boy sees change on a door: it opening or closing, its padlock going.
void TraceState(const engine::Component& door, const char* field, bool value) {
  engine::Trace::Emit("state", {{"object", door.name()}, {"field", field}, {"value", value}});
}
}  // namespace

void DoorScript::DoorControls::Reflect(engine::Reflector& r) {
  r.field("openingSpeed", openingSpeed);      // default 1
  r.field("closingSpeed", closingSpeed);      // default 1.3
  r.field("closeStartFrom", closeStartFrom);  // normalized time, default 0.6
  r.field("autoClose", autoClose);            // default false
}

void DoorScript::AnimNames::Reflect(engine::Reflector& r) {
  r.field("OpeningAnim", OpeningAnim);  // default "Door_open"
  r.field("LockedAnim", LockedAnim);    // default "Door_locked"
}

void DoorScript::DoorSounds::Reflect(engine::Reflector& r) {
  r.field("enabled", enabled);          // default true
  r.field("open", open);                // clip id
  r.field("close", close);              // clip id
  r.field("closed", closed);            // clip id: locked
  r.field("pitchRandom", pitchRandom);  // default 0.2
}

void DoorScript::DoorTexts::Reflect(engine::Reflector& r) {
  r.field("enabled", enabled);          // default false
  r.field("openingText", openingText);  // default "Press [BUTTON] to open"
  r.field("closingText", closingText);  // default "Press [BUTTON] to close"
  r.field("lockText", lockText);        // default "You need a key!"
}

void DoorScript::KeySystem::Reflect(engine::Reflector& r) {
  r.field("enabled", enabled);        // default false: no lock
  r.field("isUnlock", isUnlock);      // default false
  r.field("LockPrefab", LockPrefab);  // the padlock object
}

void DoorScript::Reflect(engine::Reflector& r) {
  r.field("isLightSwitch", isLightSwitch);    // default false
  r.field("RoomLight", RoomLight);            // light object switched with the door
  r.field("doorID", doorID);                  // default 0
  r.field("isDoor", isDoor);                  // default false
  r.field("isWindow", isWindow);              // default false
  r.field("isMainGate", isMainGate);          // default false
  r.field("isFemaleAi", isFemaleAi);          // run-time, default false
  r.field("controls", controls);              // DoorControls
  r.field("AnimationNames", AnimationNames);  // AnimNames
  r.field("doorSounds", doorSounds);          // DoorSounds
  r.field("doorTexts", doorTexts);            // DoorTexts
  r.field("keySystem", keySystem);            // KeySystem
  r.field("Opened", Opened);                  // run-time, default false
}

void DoorScript::Awake() {
  // A static leaf would be baked into the navigation mesh as a wall; as a kinematic body it is
  // left out (the mesh is built after the scene's Awake), and its volume still meets her.
  if (!GetComponentInParent<engine::Rigidbody>()) {
    auto* body = gameObject()->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
  }
}

void DoorScript::Start() {
  if (!keySystem.enabled && keySystem.LockPrefab) keySystem.LockPrefab->SetActive(false);
  doorAnimation = GetComponent<engine::Animation>();
  _colliders.clear();
  for (engine::Collider* c : gameObject()->GetComponents<engine::Collider>()) _colliders.emplace_back(c);
}

void DoorScript::OnTriggerEnter(engine::Collider& other) {
  if (!IsMother(other) || !isDoor || Opened) return;
  isFemaleAi = true;
  OpenDoor();
}

void DoorScript::OnTriggerExit(engine::Collider& other) {
  if (!IsMother(other) || !isDoor || !Opened) return;
  isFemaleAi = false;
  CloseDoor();
}

bool DoorScript::Tap() {
  if (isWindow) {
    WindowFunctionality();
    return true;
  }
  return isMainGate ? MainDoorFunctionality() : DoorFunctionality();
}

void DoorScript::StopEffectsIfStill() const {
  // A tap on a still door cuts off the effect sounding on the shared channel.
  if (doorAnimation && doorAnimation->isPlaying()) return;
  SoundManager* sounds = SoundManager::instance.get();
  if (sounds && sounds->audioSource && sounds->audioSource->isPlaying()) sounds->audioSource->Stop();
}

bool DoorScript::DoorFunctionality() {
  StopEffectsIfStill();
  if (Opened) return true;
  if (!keySystem.enabled) {
    OpenDoor();
    return true;
  }
  if (UseSelectedKey() || keySystem.isUnlock) {
    OpenLockDoor();
    return true;
  }
  PlayClosedFXs();
  LockText();
  return false;
}

bool DoorScript::MainDoorFunctionality() {
  StopEffectsIfStill();
  if (!keySystem.enabled) return true;
  if (!UseSelectedKey()) {
    PlayClosedFXs();
    LockText();
    return false;
  }
  GameManager* gm = GameManager::Instance.get();
  if (gm && gm->uI_Manager && gm->uI_Manager->fadeScreen) gm->uI_Manager->fadeScreen->SetActive(true);
  // Spent: taps in the second before the ending loads do nothing.
  keySystem.enabled = false;
  Invoke("LoadGameEndScene", kEndSceneSeconds);
  return true;
}

void DoorScript::WindowFunctionality() {
  StopEffectsIfStill();
  if (Opened) CloseDoor();
  else OpenDoor();
}

// With this door's key selected: the registry unlocks every door of the number and the key
// leaves the inventory.
bool DoorScript::UseSelectedKey() {
  InventoryManager* inventory = InventoryManager::Instance.get();
  if (!inventory || !inventory->IsCorrectKeySelected(doorID)) return false;
  GameManager* gm = GameManager::Instance.get();
  if (gm && gm->doorInventory) gm->doorInventory->CollectKey(doorID);
  inventory->RemoveKeyFromInventory(doorID);
  return true;
}

void DoorScript::OpenLockDoor() {
  if (keySystem.LockPrefab) {
    keySystem.LockPrefab->SetActive(false);
    TraceState(*this, "padlock", false);
    Invoke("OpenDoor", kPadlockSeconds);
  } else {
    OpenDoor();
  }
  keySystem.enabled = false;
}

void DoorScript::PlayClosedFXs() {
  if (!doorSounds.closed) return;
  PlaySound(doorSounds.closed.get());
  if (!doorAnimation) return;
  if (engine::AnimationState* locked = doorAnimation->GetState(AnimationNames.LockedAnim)) {
    locked->setNormalizedTime(0);
    locked->speed = 1;
    doorAnimation->Play(AnimationNames.LockedAnim);
  }
}

void DoorScript::LockText() const {
  InventoryManager* inventory = InventoryManager::Instance.get();
  if (!inventory) return;
  // Held but not selected: ask for it; not held at all: the door's own text.
  if (inventory->ShowMsgIfKeyIsNotCorrect(doorID)) inventory->ShowMessage("Please select correct key from inventory");
  else inventory->ShowMessage(doorTexts.lockText);
}

void DoorScript::OpenDoor() {
  if (doorTexts.enabled) InventoryManager::Message(doorTexts.openingText);
  if (engine::AnimationState* clip = doorAnimation ? doorAnimation->GetState(AnimationNames.OpeningAnim) : nullptr) {
    clip->speed = controls.openingSpeed;  // forwards from where it is
    doorAnimation->Play(AnimationNames.OpeningAnim);
  }
  if (doorSounds.open && doorSounds.enabled) PlaySound(doorSounds.open.get());
  Opened = true;
  TraceState(*this, "Opened", true);
  if (isLightSwitch && RoomLight) RoomLight->SetActive(true);
  // Her own doors keep their volume on, so she can close them as she leaves.
  if (!isFemaleAi) SetOwnColliders(false);
  // Every opening reports the funnel step, hers too: the analytics funnel counts door openings.
  GameManager* gm = GameManager::Instance.get();
  if (auto* eventName = GetComponent<EventName>(); eventName && gm && gm->_targetIndicatorManager)
    gm->_targetIndicatorManager->TimerEventSender(eventName->funnelEventName);
}

void DoorScript::CloseDoor() {
  if (doorTexts.enabled) InventoryManager::Message(doorTexts.closingText);
  if (engine::AnimationState* clip = doorAnimation ? doorAnimation->GetState(AnimationNames.OpeningAnim) : nullptr) {
    clip->speed = -controls.closingSpeed;
    const float at = clip->normalizedTime();
    // Mid-run it turns back where it is; finished or never started, it closes from closeStartFrom.
    if (!(at > 0.0f && at < kReverseUntil)) clip->setNormalizedTime(controls.closeStartFrom);
    doorAnimation->Play(AnimationNames.OpeningAnim);
  }
  if (doorSounds.close && doorSounds.enabled) PlaySound(doorSounds.close.get());
  Opened = false;
  TraceState(*this, "Opened", false);
  if (isLightSwitch && RoomLight) RoomLight->SetActive(false);
  if (!isFemaleAi) SetOwnColliders(true);
}

void DoorScript::ClosedDoor() {
  if (Opened && !controls.autoClose) CloseDoor();
}

void DoorScript::LoadGameEndScene() { engine::SceneManager::LoadScene(kEndScene); }

void DoorScript::SetOwnColliders(bool on) {
  for (const auto& c : _colliders)
    if (c) c->setEnabled(on);
}

void DoorScript::PlaySound(engine::AudioClip* clip) const {
  if (SoundManager* sounds = SoundManager::instance.get()) sounds->Play(clip);
}
