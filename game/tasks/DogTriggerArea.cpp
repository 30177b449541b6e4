#include "tasks/DogTriggerArea.h"

#include "engine/physics.h"
#include "engine/reflect.h"
#include "tasks/DogController.h"

void DogTriggerArea::Reflect(engine::Reflector& r) {
  r.field("_DogController", _DogController);  // the dog
}

void DogTriggerArea::OnTriggerEnter(engine::Collider& other) {
  // Only a request: the dog acts on it in its next physics step, once however many areas he entered.
  if (_DogController && other.gameObject()->CompareTag("Player")) _DogController->isPlayerEnterInDogTrigger = true;
}
