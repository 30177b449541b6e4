#pragma once
// The package crate's buttons: Carry picks the crate up into the boy's hands, Drop lets it fall
// where he stands. The Drop button shows while he carries something.
#include "engine/object.h"

class PlayerManager;

class CarryButtons : public engine::Behaviour {
 public:
  engine::Ref<PlayerManager> playerManager;    // on the player
  engine::Ref<engine::SceneObject> package;    // the crate
  engine::Ref<engine::SceneObject> dropButton; // shown while something is carried

  void Reflect(engine::Reflector& r) override;
  void Update() override;
  // Button targets.
  void Carry();
  void Drop();
};
