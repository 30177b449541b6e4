/*
 * Rings the bell through the game manager and sends the mother into BellRing, then reports the tap
 * as an event named by the EventName component on the same object.
 */
#include "enemy/DoorBell.h"

#include "enemy/FemaleAI.h"
#include "engine/log.h"
#include "flow/GameManager.h"
#include "flow/UI_Manager.h"
#include "world/EventName.h"
#include "world/TargetIndicatorManager.h"

void DoorBell::PlaybellSound() {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return;
  gm->PlayDoorBellSound();
  UI_Manager::WriteDialogue("The bell is ringing!");
  if (gm->_femaleAI) gm->_femaleAI->ChangeState(FemaleAI::MomState::BellRing);
  // Reporting comes last, so without an indicator manager the ring still takes effect.
  if (!gm->_targetIndicatorManager) return;
  if (auto* eventName = GetComponent<EventName>()) {
    gm->_targetIndicatorManager->TimerEventSender(eventName->funnelEventName);
  } else {
    engine::Log::Error("DoorBell \"" + name() + "\" carries no EventName; the ring is not reported");
  }
}
