#pragma once
// The mother's head follows the boy within her view; her body turns when he is behind her.
#include "engine/object.h"

namespace engine {
class Animator;
}

class CharacterLookAtPlayer : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> player;  // what she looks at
  float maxHeadTurnAngle = 60.0f;           // degrees; head look-at below this
  float lookAtWeight = 1.0f;                // 0..1, head look-at weight
  float turnSpeed = 2.0f;                   // body turning rate factor
  float bodyRotationThreshold = 150.0f;     // degrees; body turns above this
  engine::Ref<engine::Animator> animator;   // receives the look-at target
  bool isInitialized = false;               // set before the first frame

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void Update() override;
  void OnAnimatorIK(int layer) override;

 private:
  float AngleToPlayer() const;
};
