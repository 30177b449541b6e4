#pragma once
// Owns the input proxy and the look sensitivity, and switches the proxy's source with the
// input type.
#include <memory>

#include "engine/object.h"
#include "player/input/InputType.h"
#include "player/input/player/ProxyPlayerInputHandler.h"
#include "player/input/ReactiveProperty.h"
#include "player/input/SensitiveData.h"

namespace Tovik {

class IPlayerInput;
class MobilePlayerInputHandler;
class PlayerInputHandler;

class PlayerInputTuner : public engine::Behaviour {
 public:
  engine::Ref<MobilePlayerInputHandler> _mobilePlayerInputHandler;
  // The one sensitivity record: the camera reads it, the settings write it. Shared with the
  // proxy and the sources, so none of them outlives it.
  std::shared_ptr<Tovik::SensitiveData> SensitiveData = std::make_shared<Tovik::SensitiveData>();

  // Called once by the bootstrap on its creation, before the player's Initialize.
  void Initialize(std::shared_ptr<ReactiveProperty<InputType>> currentInputType);
  void ChangeInputHandler(InputType inputType);

  // The proxy; null before Initialize.
  IPlayerInput* CurrentPlayerInputHandler() const { return _proxyPlayerInputHandler.get(); }
  ProxyPlayerInputHandler* proxy() const { return _proxyPlayerInputHandler.get(); }
  void SetIsLockInput(bool isLockInput);

  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;

 private:
  PlayerInputHandler* GetCurrentPlayerInputHandler(InputType inputType);

  std::unique_ptr<ProxyPlayerInputHandler> _proxyPlayerInputHandler;
  std::shared_ptr<ReactiveProperty<InputType>> _currentInputType;
};

}  // namespace Tovik
