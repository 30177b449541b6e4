/*
 * Switches the scene's panels between play and inspection, and writes the shared dialogue line.
 * Speakers without a reference to this object go through the static WriteDialogue, which finds it
 * by way of GameManager and hands over to SetDialogue.
 */
#include "flow/UI_Manager.h"

#include "engine/reflect.h"
#include "engine/trace.h"
#include "engine/ui.h"
#include "flow/GameManager.h"

namespace {
// Panels left unassigned are skipped, so a scene may leave some out.
void Show(const engine::Ref<engine::SceneObject>& panel, bool visible) {
  if (panel) panel->SetActive(visible);
}
}  // namespace

void UI_Manager::Reflect(engine::Reflector& r) {
  r.field("DialogueText", DialogueText);            // the dialogue line (Text)
  r.field("GameplayCanvas", GameplayCanvas);        // gameplay controls panel
  r.field("InventoryCanvas", InventoryCanvas);      // key strip panel
  r.field("GameFailedCanvas", GameFailedCanvas);    // failure panel
  r.field("PickupCanvas", PickupCanvas);            // inspection panel
  r.field("ExitButtonOnPick", ExitButtonOnPick);    // inspection close button
  r.field("ResetButtonOnPick", ResetButtonOnPick);  // inspection reset button
  r.field("fadeScreen", fadeScreen);                // full-screen fade panel
  r.field("TutorialCanvas", TutorialCanvas);        // tutorial prompt panel
}

void UI_Manager::EnablePickupCanvas() {
  // The play panels go before the inspection panel comes, so the two sets are not active together;
  // DisablePickupCanvas mirrors this order.
  Show(GameplayCanvas, false);
  Show(InventoryCanvas, false);
  Show(PickupCanvas, true);
}

void UI_Manager::DisablePickupCanvas() {
  Show(PickupCanvas, false);
  Show(GameplayCanvas, true);
  Show(InventoryCanvas, true);
}

void UI_Manager::EnableDialogueText() {
  if (DialogueText) DialogueText->gameObject()->SetActive(true);
}

void UI_Manager::SetDialogue(const std::string& text) {
  // Traced even when the scene has no text object to show it.
  engine::Trace::Emit("dialogue", {{"text", text}});
  if (DialogueText) DialogueText->setText(text);
}

void UI_Manager::WriteDialogue(const std::string& text) {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !gm->uI_Manager) return;
  gm->uI_Manager->SetDialogue(text);
}
