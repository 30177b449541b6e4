#pragma once
// Opens and closes the settings panel with two on-screen buttons.
#include "engine/object.h"
#include "engine/ui.h"
#include "player/input/settings/ISettingsInput.h"

namespace Tovik {

class MobileSettingsInputHandler : public engine::Behaviour, public ISettingsInput {
 public:
  engine::Ref<engine::Button> closeButton;

  engine::Event<>& OnOpenSettings() override { return onOpenSettings_; }
  void SetSettingsField(engine::SceneObject* settingsField) override { _settingsField = settingsField; }
  void UpdateUIInput() override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void OnClick();

  engine::Event<> onOpenSettings_;
  engine::Ref<engine::Button> _openSettingsButton;  // on our own object
  engine::Ref<engine::SceneObject> _settingsField;
};

}  // namespace Tovik
