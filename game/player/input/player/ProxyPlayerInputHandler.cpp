/*
 * Gives the player one fixed input object while the real source behind it is exchanged or locked.
 * Look, move, lean and sprint are forwarded on each read and give zero or false when locked or
 * without a source. Jump and sit are instead relayed by subscriptions on the source's events,
 * which are dropped on lock and on exchange. Listeners attach to the proxy's own events, so they
 * survive a change of source.
 */
#include "player/input/player/ProxyPlayerInputHandler.h"

#include "player/input/player/PlayerInputHandler.h"

namespace Tovik {

ProxyPlayerInputHandler::ProxyPlayerInputHandler(std::shared_ptr<SensitiveData> sensitiveData)
    : _sensitiveData(std::move(sensitiveData)) {}

ProxyPlayerInputHandler::~ProxyPlayerInputHandler() {
  *alive_ = false;
  UnsubscribeRelays();
}

float ProxyPlayerInputHandler::CalculatedHorizontalLookDirection() const {
  PlayerInputHandler* s = _playerInputHandler.get();
  return _isLockInput || !s ? 0.0f : s->CalculatedHorizontalLookDirection();
}

float ProxyPlayerInputHandler::CalculatedVerticalLookDirection() const {
  PlayerInputHandler* s = _playerInputHandler.get();
  return _isLockInput || !s ? 0.0f : s->CalculatedVerticalLookDirection();
}

float ProxyPlayerInputHandler::LeanDirection() const {
  PlayerInputHandler* s = _playerInputHandler.get();
  return _isLockInput || !s ? 0.0f : s->LeanDirection();
}

bool ProxyPlayerInputHandler::IsSprint() const {
  PlayerInputHandler* s = _playerInputHandler.get();
  return !_isLockInput && s && s->IsSprint();
}

engine::Vector2 ProxyPlayerInputHandler::MoveDirection() const {
  PlayerInputHandler* s = _playerInputHandler.get();
  return _isLockInput || !s ? engine::Vector2::zero() : s->MoveDirection();
}

void ProxyPlayerInputHandler::SetPlayerInputHandler(PlayerInputHandler* handler) {
  if (!handler) return;
  // Must run before the reference changes: the tokens belong to the old source's events, and
  // afterwards that source could no longer be reached to remove them.
  UnsubscribeRelays();
  _playerInputHandler = handler;
  // Every source gets the same record, so a changed sensitivity applies to touch and keyboard
  // alike.
  handler->Initialization(_sensitiveData);
  // While locked no relay is made; SetLockInput(false) later adds them to whichever source is
  // current by then.
  if (!_isLockInput) SubscribeRelays();
}

void ProxyPlayerInputHandler::SetLockInput(bool isLockInput) {
  _isLockInput = isLockInput;
  if (isLockInput) UnsubscribeRelays();
  else SubscribeRelays();
}

void ProxyPlayerInputHandler::SubscribeRelays() {
  PlayerInputHandler* s = _playerInputHandler.get();
  if (!s || jumpToken_ != 0) return;  // one relay per source, however often we unlock
  std::weak_ptr<bool> alive = alive_;
  jumpToken_ = s->OnJumpAction().Add([this, alive] {
    if (auto a = alive.lock(); a && *a) JumpAction();
  });
  sitToken_ = s->OnSitAction().Add([this, alive] {
    if (auto a = alive.lock(); a && *a) SitAction();
  });
}

void ProxyPlayerInputHandler::UnsubscribeRelays() {
  if (PlayerInputHandler* s = _playerInputHandler.get()) {
    if (jumpToken_) s->OnJumpAction().Remove(jumpToken_);
    if (sitToken_) s->OnSitAction().Remove(sitToken_);
  }
  // Cleared even when the source is gone and nothing could be removed, or the token check in
  // SubscribeRelays would refuse to relay the next source.
  jumpToken_ = sitToken_ = 0;
}

}  // namespace Tovik
