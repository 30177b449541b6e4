#pragma once
// A two-state button that shows its `on` or `off` sprite.
#include <string>

#include "audio/buttons/MyButton.h"

namespace engine {
class Sprite;
}

class StateOfButton : public MyButton {
 public:
  bool isOn = false;
  engine::Ref<engine::Sprite> on;   // shown while isOn
  engine::Ref<engine::Sprite> off;  // shown otherwise

  void Reflect(engine::Reflector& r) override;

  bool IsOn() const { return isOn; }
  void setIsOn(bool value) {
    isOn = value;
    UpdateButtons();
  }

  void OnButtonClick() override;
  // Shows the sprite of the present state on this object's image.
  void UpdateButtons();

 protected:
  // With no player in the scene the choice is still stored; the next player applies it.
  static void StoreWithoutPlayer(const std::string& key, bool value, const std::string& player);
};
