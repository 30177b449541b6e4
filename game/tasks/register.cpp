#include "engine/content.h"
#include "tasks/DogController.h"
#include "tasks/DogTriggerArea.h"
#include "tasks/MeatBox.h"
#include "tasks/PunishmentStub.h"

namespace game {
void RegisterTasks(engine::ComponentRegistry& registry) {
  registry.Register<DogController>("DogController")
      .Method("StartBarking", &DogController::StartBarking)
      .Method("StopBarking", &DogController::StopBarking)
      .Method("LookAtPlayer", &DogController::LookAtPlayer)
      .Method("StartEating", &DogController::StartEating)
      .Method("PlayBarkingSound", &DogController::PlayBarkingSound);
  registry.Register<DogTriggerArea>("DogTriggerArea");
  registry.Register<MeatBox>("MeatBox").Method("EnableMeat", &MeatBox::EnableMeat);
  registry.Register<PunishmentStub>("PunishmentStub").Method("LoadNextScene", &PunishmentStub::LoadNextScene);
}
}  // namespace game
