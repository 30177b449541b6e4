#pragma once
// The in-game settings panel: opening it pauses the game, locks the player's input and blocks
// world taps; closing it undoes all three.
#include <memory>

#include "engine/object.h"
#include "player/input/InputType.h"
#include "player/settings/InputTypeSetup.h"
#include "player/input/ReactiveProperty.h"
#include "player/settings/SensivitySetup.h"

namespace Tovik {

class PlayerInputTuner;
class SettingsInputTuner;

class Settings : public engine::Behaviour {
 public:
  Tovik::SensivitySetup sensivitySetup;
  Tovik::InputTypeSetup inputTypeSetup;
  engine::Ref<engine::SceneObject> settingsField;  // the panel; active means open

  ~Settings() override;

  void Initialize(PlayerInputTuner* playerInputTuner, SettingsInputTuner* settingsInputTuner,
                  std::shared_ptr<ReactiveProperty<InputType>> currentInputType);
  // Toggles the panel.
  void OnOpenSettings();

  void Reflect(engine::Reflector& r) override;

 private:
  void Unsubscribe();

  engine::Ref<PlayerInputTuner> _playerInputTuner;
  engine::Ref<SettingsInputTuner> _settingsInputTuner;
  bool touchLockBeforeOpening_ = false;  // the world-tap lock as the panel found it
};

}  // namespace Tovik
