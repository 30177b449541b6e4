#pragma once
// Opens and closes the settings panel with the Tab key, locking the cursor while it is closed.
#include "engine/object.h"
#include "player/input/settings/ISettingsInput.h"

namespace Tovik {

class OldSettingsInputHandler : public engine::Behaviour, public ISettingsInput {
 public:
  engine::Event<>& OnOpenSettings() override { return onOpenSettings_; }
  void SetSettingsField(engine::SceneObject* settingsField) override { _settingsField = settingsField; }
  void UpdateUIInput() override;

  void Update() override;

 private:
  engine::Event<> onOpenSettings_;
  engine::Ref<engine::SceneObject> _settingsField;
};

}  // namespace Tovik
