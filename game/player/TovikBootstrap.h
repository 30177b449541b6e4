#pragma once
// Wires the player's control stack on its creation, in a fixed order: the input-type
// property, the input tuner, the player, the settings.
#include <memory>

#include "engine/object.h"
#include "player/input/InputType.h"
#include "player/input/ReactiveProperty.h"

namespace Tovik {

class InputConfig;
class PlayerInputTuner;
class SettingsInputTuner;
class Player;
class Settings;

class TovikBootstrap : public engine::Behaviour {
 public:
  engine::Ref<InputConfig> inputConfigData;
  engine::Ref<PlayerInputTuner> playerInputTuner;
  engine::Ref<SettingsInputTuner> settingsInputTuner;
  engine::Ref<Player> player;
  engine::Ref<Settings> settings;

  // The scene's one input-type property; null before Awake.
  std::shared_ptr<ReactiveProperty<InputType>> currentInputType;

  void Awake() override;
  void Reflect(engine::Reflector& r) override;
};

}  // namespace Tovik
