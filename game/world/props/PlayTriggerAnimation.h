#pragma once
// A volume where the mother plays one animation as she walks in and another as she walks out
// (at the sink, for example).
#include <string>

#include "engine/animation.h"
#include "world/props/TriggerHandler.h"

class PlayTriggerAnimation : public TriggerHandler {
 public:
  std::string TriggerEnterAnim;  // state played when she enters
  std::string TriggerExitAnim;   // state played when she leaves
  engine::Ref<engine::Animator> animator;  // her controller, from the last event

  void Reflect(engine::Reflector& r) override;
  void OnTriggerEnterAction(engine::Collider& other) override;
  void OnTriggerExitAction(engine::Collider& other) override;

 private:
  void PlayOn(engine::Collider& other, const std::string& state);
};
