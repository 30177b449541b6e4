#pragma once
// Base of the game's own buttons: binds the button on its object to OnButtonClick, which the
// derived buttons fill in.
#include "engine/object.h"

namespace engine {
class Button;
}

class MyButton : public engine::Behaviour {
 public:
  void Start() override { Setup(); }
  // Before the first frame: finds the button and listens to its clicks.
  virtual void Setup();
  virtual void OnButtonClick() {}

 protected:
  engine::Ref<engine::Button> button;
};
