#pragma once
// A minimal keyboard-and-mouse first-person controller on a character capsule: walk, crouch,
// gravity, mouse look, slow walk while the scroll wheel turns. Independent of the player stack.
#include "engine/object.h"
#include "engine/physics.h"

class FirstPersonController : public engine::Behaviour {
 public:
  float walkSpeed = 5.0f;               // units/s
  float crouchSpeed = 2.5f;             // units/s
  float gravity = -9.81f;               // units/s^2, negative is down
  float crouchHeight = 1.0f;
  float standHeight = 2.0f;
  float crouchTransitionSpeed = 5.0f;   // per second
  float mouseSensitivity = 100.0f;      // degrees per second per axis unit
  float scrollSpeedMultiplier = 0.5f;
  engine::Ref<engine::SceneObject> playerCamera;  // a child of the body; else the main camera
  engine::Vector3 velocity;             // only y changes
  bool isCrouching = false;
  float cameraPitch = 0;                // degrees
  bool isScrolling = false;
  float currentSpeed = 0;               // units/s when not crouching

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Ref<engine::CharacterController> controller_;
};
