#include "world/house/CarryButtons.h"

#include "engine/reflect.h"
#include "tasks/PlayerManager.h"

void CarryButtons::Reflect(engine::Reflector& r) {
  r.field("playerManager", playerManager);  // PlayerManager on the player
  r.field("package", package);              // the crate (with Package and Rigidbody)
  r.field("dropButton", dropButton);        // scene object shown while carrying
}

void CarryButtons::Update() {
  if (!dropButton) return;
  const bool holding = playerManager && playerManager->HoldingSomthing;
  if (dropButton->activeSelf() != holding) dropButton->SetActive(holding);
}

void CarryButtons::Carry() {
  if (playerManager && package && !playerManager->HoldingSomthing) playerManager->PickUpPackage(package.get());
}

void CarryButtons::Drop() {
  if (playerManager) playerManager->DropPackage();
}
