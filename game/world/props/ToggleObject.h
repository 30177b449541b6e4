#pragma once
// A two-state animated object (a drawer, a cupboard): each toggle plays the other state.
#include <string>

#include "engine/animation.h"
#include "engine/object.h"

class ToggleObject : public engine::Behaviour {
 public:
  // The lock options shared with doors; only `enabled` and `LockPrefab` are read, at start.
  struct KeySystem {
    bool enabled = false;
    bool isUnlock = false;
    engine::Ref<engine::SceneObject> LockPrefab;  // the padlock object
    void Reflect(engine::Reflector& r);
  };

  engine::Ref<engine::Animator> objectAnimator;  // configured
  std::string openAnimationName;   // state played to open
  std::string closeAnimationName;  // state played to close
  bool isOpen = false;
  KeySystem keySystem;

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  void ToggleFucntionality();
};
