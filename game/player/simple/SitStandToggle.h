#pragma once
// A button-driven toggle that slides a character (and optionally a books object) between a
// sitting and a standing height.
#include "engine/object.h"
#include "engine/ui.h"

class SitStandToggle : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> character;
  float sitYPosition = 0;
  float standYPosition = 2.0f;
  float moveSpeed = 2.0f;  // per second
  bool isSitting = false;
  float targetYPosition = 0;
  engine::Ref<engine::Image> Button;
  engine::Ref<engine::Sprite> SelectedSprite, OrignalSprite;
  engine::Ref<engine::SceneObject> Books;  // optional

  void Start() override;
  void Update() override;
  void ToggleSitStand();
  void Reflect(engine::Reflector& r) override;
};
