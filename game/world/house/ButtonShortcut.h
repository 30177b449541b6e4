#pragma once
// A key for an on-screen button, for the keyboard and mouse, whose captured cursor cannot reach
// the buttons: pressing `key` while the button shows clicks it. Carry and Dig on F, Drop on G,
// Throw on T.
#include <string>

#include "engine/input.h"
#include "engine/object.h"

class ButtonShortcut : public engine::Behaviour {
 public:
  std::string key;  // one letter, "A" to "Z"

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;

 private:
  engine::KeyCode code_ = engine::KeyCode::None;
};
