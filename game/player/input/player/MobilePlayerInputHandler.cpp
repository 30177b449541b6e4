/*
 * Turns touch controls into the values held by the PlayerInputHandler base. Movement and jumping
 * are pushed by control events hooked up while the component is enabled, whereas look and sprint
 * are polled each frame in Update. Start decides from the player's state machine which controls
 * are shown, and the stick and run field can be swapped at run time.
 */
#include "player/input/player/MobilePlayerInputHandler.h"

#include "player/control/Joystick.h"
#include "player/move/core/Player.h"
#include "player/move/core/PlayerStateMachine.h"
#include "player/control/RunField.h"
#include "player/control/TouchField.h"

namespace Tovik {

void MobilePlayerInputHandler::SetJoystickWithRunField(Joystick* joystick, RunField* runField) {
  auto* self = static_cast<PlayerInputHandler*>(this);
  // The old stick is let go before the reference is overwritten, or it would keep driving the
  // movement alongside the new one.
  if (Joystick* old = _joystick.get()) old->OnJoystickDragged.Remove(self, &PlayerInputHandler::SetMoveInput);
  _joystick = joystick;
  _runField = runField;
  if (joystick) joystick->OnJoystickDragged.Add(self, &PlayerInputHandler::SetMoveInput);
}

void MobilePlayerInputHandler::OnEnable() {
  auto* self = static_cast<PlayerInputHandler*>(this);
  if (engine::Button* b = _jumpButton.get()) b->onClick.Add(self, &PlayerInputHandler::SetJumpInput);
  if (Joystick* j = _joystick.get()) j->OnJoystickDragged.Add(self, &PlayerInputHandler::SetMoveInput);
}

void MobilePlayerInputHandler::OnDisable() {
  if (engine::Button* b = _jumpButton.get()) b->onClick.RemoveAllListeners();
  if (Joystick* j = _joystick.get())
    j->OnJoystickDragged.Remove(static_cast<PlayerInputHandler*>(this), &PlayerInputHandler::SetMoveInput);
}

void MobilePlayerInputHandler::Start() { ActiveButtons(); }

void MobilePlayerInputHandler::ActiveButtons() {
  Player* p = _player.get();
  PlayerStateMachine* sm = p ? p->StateMachine.get() : nullptr;
  // Without a player or a state machine nothing is switched, and the controls keep the visibility
  // they had.
  if (!sm) return;
  if (engine::Button* b = _jumpButton.get()) b->gameObject()->SetActive(sm->JumpState != nullptr);
  if (RunField* f = _runField.get()) f->gameObject()->SetActive(sm->RunState != nullptr);
}

void MobilePlayerInputHandler::Update() {
  // The base keeps the last look it was given, so it is written anew every frame. This class keeps
  // the base DeltaTimeMultiplier, so the swipe is later scaled by frame time.
  if (TouchField* t = _touchField.get()) SetLookInput(t->GetSwipeDirection());
  if (RunField* f = _runField.get()) SetSprintInput(f->InRunField);
}

void MobilePlayerInputHandler::Reflect(engine::Reflector& r) {
  r.field("_player", _player);          // the player, for which controls to show
  r.field("_joystick", _joystick);      // movement stick
  r.field("_runField", _runField);      // sprint area
  r.field("_touchField", _touchField);  // look area
  r.field("_jumpButton", _jumpButton);  // jump button
}

}  // namespace Tovik
