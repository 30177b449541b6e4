#pragma once
// Common base of the input sources: holds what the source last set and scales the look input.
#include <memory>

#include "engine/object.h"
#include "player/input/player/IPlayerInput.h"
#include "player/input/SensitiveData.h"

namespace Tovik {

class PlayerInputHandler : public engine::Behaviour, public IPlayerInput {
 public:
  float CalculatedHorizontalLookDirection() const override;
  float CalculatedVerticalLookDirection() const override;
  float LeanDirection() const override { return leanDirection_; }
  bool IsSprint() const override { return isSprint_; }
  engine::Vector2 MoveDirection() const override { return moveDirection_; }
  engine::Event<>& OnJumpAction() override { return onJumpAction_; }
  engine::Event<>& OnSitAction() override { return onSitAction_; }

  // Frame time for sources whose look input is a rate; 1 where it is already per frame.
  virtual float DeltaTimeMultiplier() const;

  void SetMoveInput(engine::Vector2 newMoveDirection) { moveDirection_ = newMoveDirection; }
  void SetLookInput(engine::Vector2 newLookDirection) { _lookDirection = newLookDirection; }
  void SetSprintInput(bool newSprintState) { isSprint_ = newSprintState; }
  void SetLeanDirection(float leanDirection);
  void SetJumpInput() { onJumpAction_.Invoke(); }
  void SetSitInput() { onSitAction_.Invoke(); }
  void Initialization(std::shared_ptr<SensitiveData> sensitiveData) { _sensitiveData = std::move(sensitiveData); }

  engine::Vector2 lookDirection() const { return _lookDirection; }

 protected:
  engine::Vector2 _lookDirection;  // raw look of this frame: x yaw, y pitch
  std::shared_ptr<SensitiveData> _sensitiveData;

 private:
  float leanDirection_ = 0;
  bool isSprint_ = false;
  engine::Vector2 moveDirection_;  // kept until a source sets another
  engine::Event<> onJumpAction_;
  engine::Event<> onSitAction_;
};

}  // namespace Tovik
