#include "player/input/player/OldPlayerInputHandler.h"

#include "engine/input.h"

namespace Tovik {

using engine::Input;
using engine::KeyCode;
using engine::Vector2;

void OldPlayerInputHandler::Awake() { previousMoveInput = Vector2::zero(); }

void OldPlayerInputHandler::Update() {
  if (Input::GetKeyDown(KeyCode::Space)) SetJumpInput();
  if (Input::GetKeyDown(KeyCode::LeftControl)) SetSitInput();

  if (Input::GetKey(KeyCode::LeftShift)) SetSprintInput(true);
  if (Input::GetKeyUp(KeyCode::LeftShift)) SetSprintInput(false);

  // The raw axes, so letting go of the keys stops the player on that very frame. The
  // keyboard only writes the move while it gives input, and once when it falls to zero,
  // so the on-screen stick's fallback keys are not overwritten every frame.
  Vector2 move(Input::GetAxisRaw("Horizontal"), Input::GetAxisRaw("Vertical"));
  if (previousMoveInput != Vector2::zero() && move == Vector2::zero()) SetMoveInput(Vector2::zero());
  previousMoveInput = move;
  if (move != Vector2::zero()) SetMoveInput(move);

  SetLookInput({Input::GetAxis("Mouse X"), -Input::GetAxis("Mouse Y")});

  if (Input::GetKey(KeyCode::Q)) SetLeanDirection(-1.0f);
  else if (Input::GetKey(KeyCode::E)) SetLeanDirection(1.0f);
  else SetLeanDirection(0.0f);
}

}  // namespace Tovik
