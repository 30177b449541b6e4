#pragma once
// Stands between the player and the current input source; locked, it reads as no input and
// relays no jump or sit.
#include <memory>

#include "engine/object.h"
#include "player/input/player/IPlayerInput.h"
#include "player/input/SensitiveData.h"

namespace Tovik {

class PlayerInputHandler;

class ProxyPlayerInputHandler : public IPlayerInput {
 public:
  explicit ProxyPlayerInputHandler(std::shared_ptr<SensitiveData> sensitiveData);
  ~ProxyPlayerInputHandler() override;
  ProxyPlayerInputHandler(const ProxyPlayerInputHandler&) = delete;
  ProxyPlayerInputHandler& operator=(const ProxyPlayerInputHandler&) = delete;

  float CalculatedHorizontalLookDirection() const override;
  float CalculatedVerticalLookDirection() const override;
  float LeanDirection() const override;
  bool IsSprint() const override;
  engine::Vector2 MoveDirection() const override;
  engine::Event<>& OnJumpAction() override { return onJumpAction_; }
  engine::Event<>& OnSitAction() override { return onSitAction_; }

  // An absent source is ignored and the current one kept.
  void SetPlayerInputHandler(PlayerInputHandler* handler);
  void SetLockInput(bool isLockInput);

  void JumpAction() { onJumpAction_.Invoke(); }
  void SitAction() { onSitAction_.Invoke(); }

  PlayerInputHandler* currentSource() const { return _playerInputHandler.get(); }
  bool isLocked() const { return _isLockInput; }

 private:
  void SubscribeRelays();
  void UnsubscribeRelays();

  engine::Event<> onJumpAction_, onSitAction_;
  std::shared_ptr<SensitiveData> _sensitiveData;
  engine::Ref<PlayerInputHandler> _playerInputHandler;
  bool _isLockInput = false;
  // Relay tokens on the current source's events; 0 while not subscribed.
  int jumpToken_ = 0, sitToken_ = 0;
  // Lets a relay left on a source that outlives us see that we are gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Tovik
