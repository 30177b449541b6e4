#pragma once
// One of the volumes around the dog: the boy walking in sets the dog barking.
#include "engine/object.h"

class DogController;

class DogTriggerArea : public engine::Behaviour {
 public:
  engine::Ref<DogController> _DogController;  // the dog

  void Reflect(engine::Reflector& r) override;
  void OnTriggerEnter(engine::Collider& other) override;
};
