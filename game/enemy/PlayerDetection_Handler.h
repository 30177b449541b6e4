#pragma once
// The mother's sight and the catch that follows it.
#include "enemy/Time_Handler.h"
#include "engine/object.h"

class PlayerDetection_Handler : public Time_Handler {
 public:
  bool isSoundTrigger = true;  // the approach has not yet run in this scene

  void Reflect(engine::Reflector& r) override;

  // The catch trigger: the vision ray and the mother's follow sequence call it.
  void HandlePlayerDetected(engine::SceneObject* player);
};
