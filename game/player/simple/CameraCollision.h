#pragma once
// Keeps a following camera at its start offset from a target, pulled in to just before the
// first obstacle on the chosen layers.
#include "engine/object.h"

class CameraCollision : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> player;  // followed
  float smoothSpeed = 10.0f;                // per second
  float minDistance = 0.5f;                 // units kept off the obstacle
  int collisionLayers = 0;                  // layer mask
  engine::Vector3 defaultOffset;            // own position minus the player's, at start

  void Start() override;
  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;
};
