#include "tasks/MeatBox.h"

#include "engine/json.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/reflect.h"
#include "tasks/DogController.h"
#include "tasks/GameState.h"
#include "world/doors/KeyScript.h"
#include "world/inventory/InventoryManager.h"

void MeatBox::Reflect(engine::Reflector& r) {
  r.field("_dogController", _dogController);          // the DogController
  r.field("Meat", Meat);                              // the meat object at MeatPosition
  r.field("MeatID", MeatID);                          // inventory number of the meat
  r.field("DetectingColliders", DetectingColliders);  // the dog's trigger area objects
}

void MeatBox::Start() { LoadGameState(); }

void MeatBox::EnableMeat() {
  InventoryManager* inventory = InventoryManager::Instance.get();
  if (!inventory || !inventory->IsCorrectKeySelected(MeatID)) {
    InventoryManager::Message(inventory && inventory->Holds(MeatID) ? "Please select meat from inventory"
                                                                   : "I need to find meat");
    return;
  }
  inventory->RemoveKeyFromInventory(MeatID);
  if (_dogController) _dogController->isEating = true;
  if (Meat) Meat->SetActive(true);
  SaveGameState(true);
  SwitchOffDetectors();
}

void MeatBox::SaveGameState(bool isMeatActive) {
  GameState state;
  state.isEating = _dogController && _dogController->isEating;
  state.isMeatActive = isMeatActive;
  engine::Prefs::SetString(PrefsKey, engine::Json::ToJson(state));
  engine::Prefs::Save();
}

void MeatBox::LoadGameState() {
  if (!engine::Prefs::HasKey(PrefsKey)) return;
  GameState state;
  if (!engine::Json::FromJson(engine::Prefs::GetString(PrefsKey), state)) {
    // Treated as no record at all: the dog quiet, the meat as the scene has it, the areas on.
    engine::Log::Warning("The saved dog state could not be read; the dog starts unfed");
    return;
  }
  if (_dogController) _dogController->isEating = state.isEating;
  if (Meat) Meat->SetActive(state.isMeatActive);
  if (!state.isEating) return;
  SwitchOffDetectors();
  // The meat was used up on the dog: it no longer lies where it was found.
  for (KeyScript* key : engine::FindObjectsOfType<KeyScript>())
    if (key->keyID == MeatID && key->gameObject() != Meat.get()) key->gameObject()->SetActive(false);
}

void MeatBox::SwitchOffDetectors() {
  for (const auto& area : DetectingColliders)
    if (area) area->SetActive(false);
}
