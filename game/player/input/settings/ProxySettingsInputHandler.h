#pragma once
// Relays the current panel source's open/close requests; follows the input type.
#include <memory>

#include "engine/object.h"
#include "player/input/settings/ISettingsInput.h"

namespace Tovik {

class ProxySettingsInputHandler : public ISettingsInput {
 public:
  ProxySettingsInputHandler() = default;
  ~ProxySettingsInputHandler() override;
  ProxySettingsInputHandler(const ProxySettingsInputHandler&) = delete;
  ProxySettingsInputHandler& operator=(const ProxySettingsInputHandler&) = delete;

  engine::Event<>& OnOpenSettings() override { return onOpenSettings_; }
  void SetSettingsField(engine::SceneObject* settingsField) override;
  void UpdateUIInput() override;

  // `source` is a component that is also an ISettingsInput; an absent one is ignored.
  template <class S>
  void SetSettingsInputHandler(S* source) {
    Set(source, source);
  }
  ISettingsInput* currentSettingsInput() const { return owner_ ? current_ : nullptr; }

 private:
  void Set(engine::Behaviour* owner, ISettingsInput* source);
  void Detach();

  engine::Event<> onOpenSettings_;
  engine::Ref<engine::Behaviour> owner_;  // the source component, so a destroyed one reads as none
  ISettingsInput* current_ = nullptr;
  int relayToken_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Tovik
