#pragma once
// Opens and closes the settings panel with the Tab key, locking the cursor while it is closed.
#include "engine/object.h"
#include "player/input/settings/ISettingsInput.h"

namespace Tovik {

class OldSettingsInputHandler : public engine::Behaviour, public ISettingsInput {
 public:
  engine::Event<>& OnOpenSettings() override { return onOpenSettings_; }
  // Taking the panel also captures the cursor while it is closed, so the mouse looks about from
  // the first frame of keyboard-and-mouse play (not only after the first Tab).
  void SetSettingsField(engine::SceneObject* settingsField) override;
  void UpdateUIInput() override;

  void Update() override;

 private:
  engine::Event<> onOpenSettings_;
  engine::Ref<engine::SceneObject> _settingsField;
};

}  // namespace Tovik
