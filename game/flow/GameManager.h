#pragma once
// The gameplay scene's meeting point: every component of the scene reaches the player, the
// mother, the clip set, the dialogue line and the objective guidance through this one object.
#include <string>

#include "engine/object.h"

namespace Tovik {
class Player;
}
class UI_Manager;
class TargetIndicatorManager;
class SoundsData;
class RandomDialogues;
class FemaleAI;
class DoorInventory;

class GameManager : public engine::Behaviour {
 public:
  // The live gameplay manager; the next gameplay scene's manager overwrites it. Read it from
  // Start on, never in Awake.
  static inline engine::Ref<GameManager> Instance;
  // The live manager's clip set; null when there is no manager or no clip set.
  static SoundsData* Clips();

  engine::Ref<UI_Manager> uI_Manager;                            // the scene's UI holder
  engine::Ref<Tovik::Player> movementController;                 // the player; its object's position is his position
  engine::Ref<engine::SceneObject> pickupPos;                    // where an inspected object is held
  engine::Ref<TargetIndicatorManager> _targetIndicatorManager;   // objective guidance and timer events
  engine::Ref<SoundsData> SoundData;                             // the clip set every game sound comes from
  engine::Ref<RandomDialogues> _RandomDialogues;                 // the mother's ambient lines
  engine::Ref<FemaleAI> _femaleAI;                               // the mother
  std::string scene1 = "StartingCutScene";                       // loaded by MainMenu and GameFailed
  engine::Ref<engine::SceneObject> PlayerCanvas;                 // the player's control canvas
  engine::Ref<DoorInventory> doorInventory;                      // the door registry

  void Reflect(engine::Reflector& r) override;
  void Awake() override;

  // One ring of the door bell through the sound manager.
  void PlayDoorBellSound();
  void GameQuit();
  void MainMenu();
  void GameFailed();
  void SkipPunishment();
  // The reward of SkipPunishment.
  void SkipPunishmentNow();
};
