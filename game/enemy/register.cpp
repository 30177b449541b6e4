/*
 * Ties the enemy-side components to the string names the registry knows them by, along with the
 * methods that can be looked up by name. The strings are independent of the C++ identifiers, so
 * renaming a class or method does not change its registered name.
 */
#include "enemy/CameraShake.h"
#include "enemy/CharacterLookAtPlayer.h"
#include "enemy/DoorBell.h"
#include "enemy/FemaleAI.h"
#include "enemy/PlayerDetection_Handler.h"
#include "enemy/PlayerLookAtEnemy.h"
#include "enemy/RandomDialogues.h"
#include "engine/content.h"

namespace game {
void RegisterEnemy(engine::ComponentRegistry& registry) {
  registry.Register<FemaleAI>("FemaleAI")
      .Method("ResetTimer", &FemaleAI::ResetTimer)
      .Method("ClearText", &FemaleAI::ClearText)
      .Method("HandleCheckingRoomState", &FemaleAI::HandleCheckingRoomState);
  // TimerFunc is not named here because Time_Handler::Update calls it directly as a virtual when
  // the countdown ends.
  registry.Register<PlayerDetection_Handler>("PlayerDetection_Handler")
      .Method("AfterFunc", &PlayerDetection_Handler::AfterFunc)
      .Method("DelayShake", &PlayerDetection_Handler::DelayShake)
      .Method("LoadNextSceneInSequence", &PlayerDetection_Handler::LoadNextSceneInSequence);
  registry.Register<RandomDialogues>("RandomDialogues").Method("ClearText", &RandomDialogues::ClearText);
  registry.Register<CharacterLookAtPlayer>("CharacterLookAtPlayer");
  registry.Register<PlayerLookAtEnemy>("PlayerLookAtEnemy");
  registry.Register<CameraShake>("CameraShake");
  registry.Register<DoorBell>("DoorBell").Method("PlaybellSound", &DoorBell::PlaybellSound);
}
}  // namespace game
