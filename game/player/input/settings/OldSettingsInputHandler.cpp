/*
 * Polls for Tab each frame, raises the toggle request and then sets the cursor lock from the
 * panel's resulting state. A missing panel counts as closed, so the cursor is locked.
 */
#include "player/input/settings/OldSettingsInputHandler.h"

#include "engine/input.h"

namespace Tovik {

void OldSettingsInputHandler::Update() {
  // With no subscriber the key does nothing, and the cursor is not touched either.
  if (engine::Input::GetKeyDown(engine::KeyCode::Tab) && !onOpenSettings_.empty()) {
    onOpenSettings_.Invoke();
    UpdateUIInput();
  }
}

void OldSettingsInputHandler::SetSettingsField(engine::SceneObject* settingsField) {
  _settingsField = settingsField;
  UpdateUIInput();
}

void OldSettingsInputHandler::UpdateUIInput() {
  engine::SceneObject* f = _settingsField.get();
  bool open = f && f->activeSelf();
  engine::Cursor::lockState = open ? engine::CursorLockMode::None : engine::CursorLockMode::Locked;
}

}  // namespace Tovik
