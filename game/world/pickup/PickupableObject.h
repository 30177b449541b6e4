#pragma once
// An object the boy can pick up and look at closely: a tap lifts it to the inspection point in
// front of a second camera, swaps the gameplay screen for the inspection screen, halves the
// sound and keeps taps off the world until the exit button puts everything back.
#include "engine/math.h"
#include "engine/object.h"

class PickupableObject : public engine::Behaviour {
 public:
  static constexpr float kInspectVolume = 0.5f;  // listener volume while inspecting

  engine::Vector3 originalPosition;     // local position at home, taken at start
  engine::Quaternion originalRotation;  // local rotation at home, taken at start
  bool isPickedUp = false;
  engine::Ref<engine::SceneObject> Camera;                // the inspection camera object
  engine::Ref<engine::SceneObject> originalCameraParent;  // its parent, taken at start

  void Reflect(engine::Reflector& r) override;
  void Start() override;

  // The "PickupAbleObject" tap. Refused without the scene's UI holder, whose exit button is
  // the only way back to world taps.
  void PickUp();
  // The exit button: home again, world taps back on.
  void ResetObject();
  // The reset button: the turned object back to its home rotation.
  void ResetPosition();
};
