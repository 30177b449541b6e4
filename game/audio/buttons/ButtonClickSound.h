#pragma once
// Binds a click sound to an ordinary button, once per component however often it is enabled.
#include "engine/object.h"

namespace engine {
class Button;
}

class ButtonClickSound : public engine::Behaviour {
 public:
  void OnEnable() override;
  // Plays nothing: buttons that carry this stay silent.
  void PlayButtonClickSound() {}

 private:
  engine::Ref<engine::Button> myButton;
};
