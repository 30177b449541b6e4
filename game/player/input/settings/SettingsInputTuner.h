/*
 * Ties the shared input type to a proxy that outlasts every source change, so a pointer from
 * CurrentSettingsInput can be kept for as long as this component lives.
 */
#pragma once
// Chooses what opens the settings panel: the on-screen buttons in touch mode, Tab with
// keyboard and mouse.
#include <memory>

#include "engine/object.h"
#include "player/input/InputType.h"
#include "player/input/settings/ProxySettingsInputHandler.h"
#include "player/input/ReactiveProperty.h"

namespace Tovik {

class MobileSettingsInputHandler;

class SettingsInputTuner : public engine::Behaviour {
 public:
  engine::Ref<MobileSettingsInputHandler> mobileSettingsInputHandler;

  // With a null input type the panel is stored, but nothing is subscribed and no source is chosen.
  void Initialize(std::shared_ptr<ReactiveProperty<InputType>> currentInputType, engine::SceneObject* settingsField);
  // Swaps the source and gives it the panel; OnInputChanged, the subscribed handler, adds the
  // cursor update.
  void ChangeInputHandler(InputType inputType);
  void OnInputChanged(InputType inputType);
  ISettingsInput* CurrentSettingsInput() const { return _proxySettingsInputHandler.get(); }

  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

 private:
  // Built with the component, so it is there before Initialize, though it has no source until
  // then.
  std::unique_ptr<ProxySettingsInputHandler> _proxySettingsInputHandler = std::make_unique<ProxySettingsInputHandler>();
  std::shared_ptr<ReactiveProperty<InputType>> _currentInputType;
  engine::Ref<engine::SceneObject> _settingsField;
};

}  // namespace Tovik
