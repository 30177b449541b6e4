#pragma once
// Keeps a book floating in front of the camera, facing the way the camera faces.
#include "engine/math.h"
#include "engine/object.h"

class BookFollower : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> cameraTransform;  // the camera to follow; may be absent
  float distanceFromCamera = 2.0f;                   // units in front of the camera
  engine::Vector3 offset;                            // world-space shift, default zero

  void Reflect(engine::Reflector& r) override;
  void LateUpdate() override;
};
