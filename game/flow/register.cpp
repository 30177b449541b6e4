/*
 * Ties the flow components to the string names the registry knows them by, with the methods that
 * can be looked up by name. Each name is a literal of its own, so it has to be kept in step by
 * hand when a method is renamed.
 */
#include "engine/content.h"
#include "flow/AnimToTimeline.h"
#include "flow/EndSceneManager.h"
#include "flow/GameManager.h"
#include "flow/SceneLoader.h"
#include "flow/UI_Manager.h"

namespace game {
void RegisterFlow(engine::ComponentRegistry& registry) {
  registry.Register<GameManager>("GameManager")
      .Method("PlayDoorBellSound", &GameManager::PlayDoorBellSound)
      .Method("GameQuit", &GameManager::GameQuit)
      .Method("MainMenu", &GameManager::MainMenu)
      .Method("GameFailed", &GameManager::GameFailed)
      .Method("SkipPunishment", &GameManager::SkipPunishment)
      .Method("SkipPunishmentNow", &GameManager::SkipPunishmentNow);
  registry.Register<UI_Manager>("UI_Manager")
      .Method("EnablePickupCanvas", &UI_Manager::EnablePickupCanvas)
      .Method("DisablePickupCanvas", &UI_Manager::DisablePickupCanvas)
      .Method("EnableDialogueText", &UI_Manager::EnableDialogueText);
  // No methods are named because the loading screen runs entirely from its own Start.
  registry.Register<SceneLoader>("SceneLoader");
  registry.Register<AnimToTimeline>("AnimToTimeline")
      .Method("PlayTimeline", &AnimToTimeline::PlayTimeline)
      .Method("Skip", &AnimToTimeline::Skip)
      .Method("ChangeSceneNow", &AnimToTimeline::ChangeSceneNow);
  // OnTimeLineEnd is not named here; Start subscribes it to the director's stopped event instead.
  registry.Register<EndSceneManager>("EndSceneManager")
      .Method("Restart", &EndSceneManager::Restart)
      .Method("Quit", &EndSceneManager::Quit);
}
}  // namespace game
