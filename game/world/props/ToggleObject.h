#pragma once
// A two-state animated object (a drawer, a cupboard): each toggle plays the other state.
#include <string>

#include "engine/animation.h"
#include "engine/object.h"
#include "world/doors/DoorScript.h"

class ToggleObject : public engine::Behaviour {
 public:
  engine::Ref<engine::Animator> objectAnimator;  // configured
  std::string openAnimationName;   // state played to open
  std::string closeAnimationName;  // state played to close
  bool isOpen = false;
  // The doors' lock options; only `enabled` and `LockPrefab` are read, at start.
  DoorScript::KeySystem keySystem;

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  void ToggleFucntionality();
};
