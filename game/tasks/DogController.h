#pragma once
// The dog: barks at the boy when he walks into one of its trigger areas, which keeps sending
// the mother to him, and walks off to eat once it has been given meat.
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Animator;
}
class FemaleAI;

class DogController : public engine::Behaviour {
 public:
  // The scene's dog; the mother's sight calms it through this.
  static inline engine::Ref<DogController> Instance;

  engine::Ref<engine::Animator> dogAnimator;         // taken from the dog's own object before its first frame
  engine::Ref<FemaleAI> _FemaleAI;                   // the mother
  engine::Ref<engine::SceneObject> MeatPosition;     // where the meat lies
  float speed = 2.0f;                                // units/s walking, and turning rate factor
  bool isEating = false;                             // request: meat given; consumed by the next physics step
  bool isPlayerEnterInDogTrigger = false;            // request: the boy entered a trigger area
  bool startMoving = false;                          // walking to the meat
  bool isBarking = false;                            // barking at the boy, turning towards him
  bool catchPlayer = false;                          // while set the mother is sent to the boy every step
  bool isConditionFalse = false;                     // set by StopBarking; blocks it until cleared

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  void StartBarking();
  void StopBarking();
  void LookAtPlayer();
  void StartEating();
  // The bark clip's sound event.
  void PlayBarkingSound();

 private:
  void WalkToMeat();
  void PlayAnim(const char* state);
  void TurnTowards(engine::Vector3 target, float dt);
  engine::Routine CalmDown();
};
