/*
 * Shows an object while the boy stands in a trigger volume. The trigger callbacks only record his
 * presence in inside_; Update combines it with the selected item and the controls' visibility,
 * since those can change while he stands still.
 */
#include "world/house/ShowWhilePlayerInside.h"

#include "player/move/core/Player.h"
#include "world/inventory/InventoryManager.h"

namespace {
// The tag alone is not enough: the collider's own object must also carry the Player component.
bool IsBoy(const engine::Collider& c) {
  return c.gameObject()->CompareTag("Player") && c.gameObject()->GetComponent<Tovik::Player>();
}
}  // namespace

void ShowWhilePlayerInside::Reflect(engine::Reflector& r) {
  r.field("target", target);                  // scene object shown while he is inside
  r.field("requiredItemID", requiredItemID);  // int, default -1 (no item needed)
  r.field("controls", controls);              // scene object, e.g. the control canvas
}

void ShowWhilePlayerInside::Start() {
  if (target) target->SetActive(false);
}

bool ShowWhilePlayerInside::ItemInHand() const {
  // Any negative number means no item is needed, so 0 counts as a real item.
  if (requiredItemID < 0) return true;
  InventoryManager* inventory = InventoryManager::Instance.get();
  return inventory && inventory->selectedKeyID == requiredItemID;
}

void ShowWhilePlayerInside::Update() {
  if (!target) return;
  const bool show = inside_ && ItemInHand() && (!controls || controls->activeInHierarchy());
  if (target->activeSelf() != show) target->SetActive(show);
}

void ShowWhilePlayerInside::OnTriggerEnter(engine::Collider& other) {
  if (IsBoy(other)) inside_ = true;
}

void ShowWhilePlayerInside::OnTriggerExit(engine::Collider& other) {
  if (IsBoy(other)) inside_ = false;
}
