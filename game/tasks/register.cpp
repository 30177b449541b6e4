/*
 * Registers gameplay components with the engine's registry under string names, and binds chosen
 * methods by name so that they can be reached through text rather than a direct call.
 */
#include "engine/content.h"
#include "tasks/BookFollower.h"
#include "tasks/DogController.h"
#include "tasks/DogTriggerArea.h"
#include "tasks/GroundDigging.h"
#include "tasks/MeatBox.h"
#include "tasks/Package.h"
#include "tasks/PlayerManager.h"
#include "tasks/StartBookTrigger.h"
#include "tasks/broomHandler.h"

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
  // LoadfadeScreen and LoadNewScene are spelled exactly as broomHandler::Update passes them to
  // Invoke, so a rename has to change both places.
  registry.Register<broomHandler>("broomHandler")
      .Method("EquipBroom", &broomHandler::EquipBroom)
      .Method("UnEquipBroom", &broomHandler::UnEquipBroom)
      .Method("startBrooming", &broomHandler::startBrooming)
      .Method("stopBrooming", &broomHandler::stopBrooming)
      .Method("LoadfadeScreen", &broomHandler::LoadfadeScreen)
      .Method("LoadNewScene", &broomHandler::LoadNewScene);
  registry.Register<GroundDigging>("GroundDigging").Method("StartGroundDigging", &GroundDigging::StartGroundDigging);
  // PickUpPackage and ThrowPackage take arguments and are not bound by name here; DropPackage
  // takes none.
  registry.Register<PlayerManager>("PlayerManager").Method("DropPackage", &PlayerManager::DropPackage);
  registry.Register<Package>("Package");
  registry.Register<BookFollower>("BookFollower");
  // DisableBook is also the string that OnTriggerExitAction hands to Invoke, so the two spellings
  // have to stay equal.
  registry.Register<StartBookTrigger>("StartBookTrigger").Method("DisableBook", &StartBookTrigger::DisableBook);
}
}  // namespace game
