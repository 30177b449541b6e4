#pragma once
// The touch input source, fed by the stick, the run field, the look area and the jump button.
#include "engine/object.h"
#include "engine/ui.h"
#include "player/input/player/PlayerInputHandler.h"

namespace Tovik {

class Player;
class Joystick;
class RunField;
class TouchField;

class MobilePlayerInputHandler : public PlayerInputHandler {
 public:
  engine::Ref<Player> _player;
  engine::Ref<Joystick> _joystick;
  engine::Ref<RunField> _runField;
  engine::Ref<TouchField> _touchField;
  engine::Ref<engine::Button> _jumpButton;

  void SetJoystickWithRunField(Joystick* joystick, RunField* runField);

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  // Shows the jump button and the run field only where the player has those states.
  void ActiveButtons();
};

}  // namespace Tovik
