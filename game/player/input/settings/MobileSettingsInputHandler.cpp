/*
 * Feeds the open button on its own object and the panel's close button into one click handler,
 * which raises a toggle request and then adjusts the cursor. The buttons are connected only while
 * the component is enabled, and showing or hiding the panel is left to whoever listens.
 */
#include "player/input/settings/MobileSettingsInputHandler.h"

#include "engine/input.h"

namespace Tovik {

void MobileSettingsInputHandler::Awake() { _openSettingsButton = GetComponent<engine::Button>(); }

void MobileSettingsInputHandler::OnEnable() {
  if (!_openSettingsButton) _openSettingsButton = GetComponent<engine::Button>();
  if (engine::Button* b = _openSettingsButton.get()) b->onClick.Add(this, &MobileSettingsInputHandler::OnClick);
  if (engine::Button* b = closeButton.get()) b->onClick.Add(this, &MobileSettingsInputHandler::OnClick);
}

void MobileSettingsInputHandler::OnDisable() {
  if (engine::Button* b = _openSettingsButton.get()) b->onClick.Remove(this, &MobileSettingsInputHandler::OnClick);
  if (engine::Button* b = closeButton.get()) b->onClick.Remove(this, &MobileSettingsInputHandler::OnClick);
}

void MobileSettingsInputHandler::OnClick() {
  onOpenSettings_.Invoke();
  // Comes after the event, so that it sees the state the listeners have left the panel in.
  UpdateUIInput();
}

void MobileSettingsInputHandler::UpdateUIInput() {
  // Only an open panel frees the cursor; a closed or missing one leaves the lock state as it was.
  if (engine::SceneObject* f = _settingsField.get(); f && f->activeSelf())
    engine::Cursor::lockState = engine::CursorLockMode::None;
}

void MobileSettingsInputHandler::Reflect(engine::Reflector& r) {
  r.field("closeButton", closeButton);  // the panel's close button
}

}  // namespace Tovik
