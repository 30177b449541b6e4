/*
 * Turns an object by finger or mouse while isSelected is set, and lets a hidden key out when the
 * object is tipped over. Update checks the tilt before it applies the drag, so a turn made in one
 * frame is judged in the next. Drag turns pointer movement into pixel steps for Turn, while
 * CheckUpsideDown starts RevealKey, which runs on across frames without looking at isSelected
 * again.
 */
#include "world/pickup/SmoothRotate.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "engine/input.h"
#include "engine/reflect.h"
#include "engine/time.h"
#include "flow/GameManager.h"
#include "world/doors/KeyScript.h"
#include "world/inventory/InventoryManager.h"

void SmoothRotate::Reflect(engine::Reflector& r) {
  r.field("rotationSpeed", rotationSpeed);  // degrees per pixel, default 1
  r.field("keyPrefab", keyPrefab);          // template object of the hidden key (inactive)
  r.field("keySpawnPoint", keySpawnPoint);  // where the key appears
  r.field("spawnDelay", spawnDelay);        // seconds, default 1
  r.field("isSelected", isSelected);        // run-time
  r.field("hasKeyDropped", hasKeyDropped);  // run-time
}

void SmoothRotate::Start() { originalRotation = transform()->rotation(); }

void SmoothRotate::Update() {
  if (!isSelected) return;
  if (keyPrefab) CheckUpsideDown();
  Drag();
}

void SmoothRotate::Drag() {
  // A touch takes the whole frame and returns, so the mouse branch below cannot turn the object a
  // second time.
  if (engine::Input::touchCount() > 0) {
    const engine::Touch touch = engine::Input::GetTouch(0);
    switch (touch.phase) {
      case engine::TouchPhase::Ended:
        isRotating = false;
        break;
      case engine::TouchPhase::Moved:
        // Movement counts only once a Began has set lastTouchPosition; without that the first step
        // would be measured from an old point.
        if (!isRotating) break;
        Turn(touch.position - lastTouchPosition);
        lastTouchPosition = touch.position;
        break;
      case engine::TouchPhase::Began:
        lastTouchPosition = touch.position;
        isRotating = true;
        break;
      default:
        break;
    }
    return;
  }
  const engine::Vector3 mouse = engine::Input::mousePosition();
  const engine::Vector2 at{mouse.x, mouse.y};
  if (engine::Input::GetMouseButtonDown(0)) {
    lastTouchPosition = at;
    isRotating = true;
  } else if (engine::Input::GetMouseButton(0) && isRotating) {
    Turn(at - lastTouchPosition);
    lastTouchPosition = at;
  } else if (engine::Input::GetMouseButtonUp(0)) {
    isRotating = false;
  }
}

void SmoothRotate::Turn(engine::Vector2 delta) {
  // With speed 1, a drag of (30, -10) gives -30 degrees about up, and (5, 20) gives 20 about
  // right. Equal sizes go to the vertical drag.
  if (std::fabs(delta.x) > std::fabs(delta.y)) transform()->Rotate(engine::Vector3::up(), -delta.x * rotationSpeed, false);
  else transform()->Rotate(engine::Vector3::right(), delta.y * rotationSpeed, false);
}

// hasKeyDropped stays set, so turning the object over again after a reset brings no second key.
void SmoothRotate::ResetRotation() { transform()->setRotation(originalRotation); }

void SmoothRotate::CheckUpsideDown() {
  if (hasKeyDropped) return;
  // The dot product is the cosine of the tilt away from straight down: 20 degrees off gives 0.94
  // and passes, 30 degrees off gives 0.87 and does not.
  if (engine::Vector3::Dot(transform()->up(), engine::Vector3::down()) <= kUpsideDown) return;
  // Set before the wait begins, or each frame spent upside down during spawnDelay would start
  // another routine.
  hasKeyDropped = true;
  StartRoutine(RevealKey());
}

engine::Routine SmoothRotate::RevealKey() {
  co_await engine::WaitForSeconds{spawnDelay};
  engine::SceneObject* templ = keyPrefab.get();
  if (!templ) co_return;
  // After a restart the key may be held already: no second copy comes out.
  auto* inside = templ->GetComponent<KeyScript>();
  InventoryManager* inventory = InventoryManager::Instance.get();
  if (inside && inventory && inventory->Holds(inside->keyID)) co_return;
  const engine::Vector3 at = keySpawnPoint ? keySpawnPoint->transform()->position() : transform()->position();
  const engine::Ref<engine::SceneObject> key = engine::Instantiate(templ, at, engine::Quaternion::identity());
  // Scaled to zero while still inactive, so the key is not seen at full size for a frame.
  key->transform()->setLocalScale(engine::Vector3::zero());
  key->SetActive(true);
  float elapsed = 0.0f;
  while (elapsed < kGrowSeconds) {
    elapsed += engine::Time::deltaTime;
    // The key may be gone after any wait, so it is tested before each use. Growth is linear: 0.25
    // s gives half size.
    if (!key) co_return;
    key->transform()->setLocalScale(engine::Vector3::one() * engine::Mathf::Clamp01(elapsed / kGrowSeconds));
    co_await engine::NextFrame{};
  }
  if (!key) co_return;
  key->transform()->setLocalScale(engine::Vector3::one());
  if (SoundsData* clips = GameManager::Clips(); clips && SoundManager::instance)
    SoundManager::instance->Play(clips->_KeyDropSound.get());
}
