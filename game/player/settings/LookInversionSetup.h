#pragma once
// Two settings buttons that turn the look round, left-right and up-down, each on its own; both
// off until the player turns them on. The choice is kept in the preferences store
// ("invertHorizontalLookInversion", "invertVerticalLookInversion", 1 = on) and read at start.
#include "engine/object.h"
#include "engine/ui.h"
#include "player/input/player/PlayerInputTuner.h"

namespace Tovik {

class LookInversionSetup : public engine::Behaviour {
 public:
  engine::Ref<PlayerInputTuner> inputTuner;  // default: the gameplay scene's player's
  engine::Ref<engine::Button> horizontalButton, verticalButton;
  engine::Ref<engine::Text> horizontalLabel, verticalLabel;  // "Invert left-right: off"

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void ToggleHorizontal();
  void ToggleVertical();
  void Reflect(engine::Reflector& r) override;

 private:
  void Show();
  SensitiveData* Data() const;
};

}  // namespace Tovik
