#pragma once
// The scene's panels and the single dialogue line every speaker writes into.
#include <string>

#include "engine/object.h"

namespace engine {
class Text;
class Button;
}  // namespace engine

class UI_Manager : public engine::Behaviour {
 public:
  engine::Ref<engine::Text> DialogueText;        // the one subtitle line; last write wins
  engine::Ref<engine::SceneObject> GameplayCanvas;
  engine::Ref<engine::SceneObject> InventoryCanvas;
  engine::Ref<engine::SceneObject> GameFailedCanvas;
  engine::Ref<engine::SceneObject> PickupCanvas;
  engine::Ref<engine::Button> ExitButtonOnPick;
  engine::Ref<engine::Button> ResetButtonOnPick;
  engine::Ref<engine::SceneObject> fadeScreen;   // activating it starts the fade-out
  engine::Ref<engine::SceneObject> TutorialCanvas;

  void Reflect(engine::Reflector& r) override;

  void EnablePickupCanvas();
  void DisablePickupCanvas();
  void EnableDialogueText();

  // Writes the dialogue line (the empty string clears it) and traces it.
  void SetDialogue(const std::string& text);
  // The same through GameManager::Instance; does nothing when the scene has no UI holder.
  static void WriteDialogue(const std::string& text);
};
