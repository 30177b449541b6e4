/*
 * Routes the player's input through one proxy whose source changes with the input type. Initialize
 * builds the proxy around the shared sensitivity record, subscribes to the input type and applies
 * its current value; later changes arrive through ChangeInputHandler. The keyboard source is
 * created on demand on this object, while the touch source is a reference whose object is switched
 * on and off.
 */
#include "player/input/player/PlayerInputTuner.h"

#include "engine/input.h"
#include "engine/reflect.h"
#include "player/input/player/MobilePlayerInputHandler.h"
#include "player/input/player/OldPlayerInputHandler.h"

namespace Tovik {

void PlayerInputTuner::Initialize(std::shared_ptr<ReactiveProperty<InputType>> currentInputType) {
  // The proxy has to exist first, because ChangeInputHandler returns at once without it.
  _proxyPlayerInputHandler = std::make_unique<ProxyPlayerInputHandler>(SensitiveData);
  _currentInputType = std::move(currentInputType);
  if (!_currentInputType) return;
  _currentInputType->Subscribe(this, &PlayerInputTuner::ChangeInputHandler);
  // A subscription reports only later sets, so the present value is applied by hand.
  ChangeInputHandler(_currentInputType->Value());
}

PlayerInputHandler* PlayerInputTuner::GetCurrentPlayerInputHandler(InputType inputType) {
  if (inputType != InputType::KeyboardMouse) return nullptr;
  // Taken from our own object, and added there the first time: kept from then on.
  auto* handler = GetComponent<OldPlayerInputHandler>();
  if (!handler) handler = gameObject()->AddComponent<OldPlayerInputHandler>();
  return handler;
}

void PlayerInputTuner::ChangeInputHandler(InputType inputType) {
  if (!_proxyPlayerInputHandler) return;
  switch (inputType) {
    case InputType::KeyboardMouse:
      _proxyPlayerInputHandler->SetPlayerInputHandler(GetCurrentPlayerInputHandler(inputType));
      if (MobilePlayerInputHandler* m = _mobilePlayerInputHandler.get()) m->gameObject()->SetActive(false);
      engine::Cursor::lockState = engine::CursorLockMode::None;
      break;
    case InputType::Mobile:
      // The keyboard component stays enabled after a switch to touch; it is merely no longer the
      // proxy's source. If the touch reference is null, the proxy ignores it and keeps the source
      // it had.
      _proxyPlayerInputHandler->SetPlayerInputHandler(_mobilePlayerInputHandler.get());
      if (MobilePlayerInputHandler* m = _mobilePlayerInputHandler.get()) m->gameObject()->SetActive(true);
      engine::Cursor::lockState = engine::CursorLockMode::None;
      break;
  }
}

void PlayerInputTuner::SetIsLockInput(bool isLockInput) {
  // A lock requested before Initialize is dropped, not remembered.
  if (_proxyPlayerInputHandler) _proxyPlayerInputHandler->SetLockInput(isLockInput);
}

void PlayerInputTuner::OnDestroy() {
  // The property is shared and may outlive this object, so the handler must not stay in its list.
  if (_currentInputType) _currentInputType->Unsubscribe(this, &PlayerInputTuner::ChangeInputHandler);
}

void PlayerInputTuner::Reflect(engine::Reflector& r) {
  r.field("_mobilePlayerInputHandler", _mobilePlayerInputHandler);  // the touch source
  // Works on the existing record instead of replacing it, so everyone sharing the pointer sees the
  // same values.
  r.field("SensitiveData", *SensitiveData);  // {"Sensitivity": 3, "RotateSpeedSmoothVertical": 10, ...}
}

}  // namespace Tovik
