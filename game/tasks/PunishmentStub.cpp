/*
 * Shows the chore text once at start, when a text target is set, then uses a delayed call by name
 * to load the next scene after `delay` seconds.
 */
#include "tasks/PunishmentStub.h"

#include "engine/reflect.h"
#include "engine/scene.h"
#include "engine/ui.h"

void PunishmentStub::Reflect(engine::Reflector& r) {
  r.field("choreText", choreText);  // Text showing the chore
  r.field("chore", chore);          // default ""
  r.field("nextScene", nextScene);  // default "dev/MotherCycleAway"
  r.field("delay", delay);          // seconds, default 3
}

void PunishmentStub::Start() {
  if (choreText) choreText->setText(chore);
  Invoke("LoadNextScene", delay);
}

void PunishmentStub::LoadNextScene() { engine::SceneManager::LoadScene(nextScene); }
