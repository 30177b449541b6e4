#pragma once
// Turns the player towards the enemy in scripted views.
#include "engine/object.h"

class PlayerLookAtEnemy : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> player;
  engine::Ref<engine::SceneObject> enemy;
  float lookSpeed = 2.0f;  // turning rate factor

  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;
  void Update() override;

 private:
  void Turn();
};
