#pragma once
// Base of the props driven by a trigger volume: entering and leaving colliders go to the two
// actions below, which derived props fill in.
#include "engine/object.h"

class TriggerHandler : public engine::Behaviour {
 public:
  void OnTriggerEnter(engine::Collider& other) override { OnTriggerEnterAction(other); }
  void OnTriggerExit(engine::Collider& other) override { OnTriggerExitAction(other); }

  virtual void OnTriggerEnterAction(engine::Collider& /*other*/) {}
  virtual void OnTriggerExitAction(engine::Collider& /*other*/) {}
};
