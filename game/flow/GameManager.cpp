#include "flow/GameManager.h"

#include "ads/AdsHandler.h"
#include "audio/Music.h"
#include "audio/SoundManager.h"
#include "audio/SoundsData.h"
#include "enemy/FemaleAI.h"
#include "enemy/RandomDialogues.h"
#include "engine/reflect.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "flow/UI_Manager.h"
#include "player/move/core/Player.h"
#include "world/TargetIndicatorManager.h"
#include "world/doors/DoorInventory.h"

SoundsData* GameManager::Clips() {
  GameManager* gm = Instance.get();
  return gm ? gm->SoundData.get() : nullptr;
}

void GameManager::Reflect(engine::Reflector& r) {
  r.field("uI_Manager", uI_Manager);                            // UI holder
  r.field("movementController", movementController);            // the player
  r.field("pickupPos", pickupPos);                              // inspection hold point
  r.field("_targetIndicatorManager", _targetIndicatorManager);  // objective guidance
  r.field("SoundData", SoundData);                              // clip set, "data/SoundsData"
  r.field("_RandomDialogues", _RandomDialogues);                // ambient lines
  r.field("_femaleAI", _femaleAI);                              // the mother
  r.field("scene1", scene1);                                    // default "StartingCutScene"
  r.field("PlayerCanvas", PlayerCanvas);                        // player control canvas
  r.field("doorInventory", doorInventory);                      // DoorInventory
}

void GameManager::Awake() {
  Instance = this;
  // The music player normally survives from the loading screen; a scene run on its own may
  // have none yet.
  if (Music::instance) Music::instance->Play(Music::Type::GameplaySound);
}

void GameManager::PlayDoorBellSound() {
  if (!SoundData || !SoundManager::instance) return;
  SoundManager::instance->Play(SoundData->_BellSound.get());
}

void GameManager::GameQuit() { engine::Application::Quit(); }

void GameManager::MainMenu() { engine::SceneManager::LoadScene(scene1); }

void GameManager::GameFailed() {
  // The interstitial, if one starts, is shown over the load.
  AdsHandler::RequestInterstitial("GameFailed");
  engine::SceneManager::LoadScene(scene1);
}

void GameManager::SkipPunishment() {
  // Without an ad nothing happens: the failure panel stays for another button.
  engine::Ref<GameManager> self(this);
  AdsHandler::RequestRewarded("SkipPunishment", [self] {
    if (self) self->SkipPunishmentNow();
  });
}

void GameManager::SkipPunishmentNow() {
  if (AdsHandler::Instance) AdsHandler::Instance->ShowRewardedCallBack("Congratulations punishment skipped");
  engine::SceneManager::LoadScene("GamePlay");
}
