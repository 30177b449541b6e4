#pragma once
// The key inventory: the keys (and the meat and the shovel) the boy carries, one button each in
// the inventory strip, at most one selected; and the one short message line of the gameplay
// screen. Survives scene loads; saved as "InventoryData" after every change and rebuilt from
// the store on every scene entry, so a record deleted by a cutscene or a wipe really empties it.
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "world/inventory/InventoryItem.h"

namespace engine {
class Button;
class RectTransform;
class Sprite;
class Text;
}  // namespace engine

class InventoryManager : public engine::Behaviour {
 public:
  static inline engine::Ref<InventoryManager> Instance;
  static constexpr const char* kPrefsKey = "InventoryData";
  static constexpr float kMessageSeconds = 1.5f;  // a message's time on the line
  static constexpr float kButtonSpacing = 20.0f;  // UI units between buttons, across and down

  // One item held.
  struct KeyEntry {
    std::string name;
    engine::Ref<engine::Sprite> normalSprite;
    engine::Ref<engine::Sprite> selectedSprite;
    engine::Ref<engine::SceneObject> objectToHide;
    std::string objectPath;  // objectToHide's scene path, kept for saving once it is gone
  };

  InventoryWrapper _inventoryWrapper;                      // the record last written or read
  engine::Ref<engine::RectTransform> inventoryParent;      // the strip; its width sets the row length
  engine::Ref<engine::Button> inventoryButtonPrefab;       // template of one item button
  engine::Ref<engine::Text> animatedObjectText;            // the message line
  int MaxInventorySlots = 6;                               // enforced by the key pickup, not here
  std::vector<engine::Ref<engine::SceneObject>> inventoryButtons;  // display order, "Key_<n>"
  std::vector<std::pair<int, KeyEntry>> keyData;           // items held, in the order picked up
  int selectedKeyID = -1;                                  // -1: none

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void AddKeyToInventory(engine::Sprite* normalSprite, engine::Sprite* selectedSprite, int keyID,
                         const std::string& keyName, engine::SceneObject* objectToHide);
  void RemoveKeyFromInventory(int keyID);
  void SelectKey(int keyID);
  bool IsCorrectKeySelected(int doorID) const { return selectedKeyID == doorID; }
  // Whether an item with this number is held, selected or not.
  bool ShowMsgIfKeyIsNotCorrect(int doorID) const { return Holds(doorID); }
  bool Holds(int keyID) const { return Find(keyID) != nullptr; }
  const KeyEntry* Find(int keyID) const;
  // Shows `text` on the message line for 1.5 s, replacing any message at once.
  void ShowMessage(const std::string& text);
  void UpdateInventoryLayout();
  void SaveInventory();

  // Throws away what is held in memory and reads it again from the store: buttons in saved
  // order, keys held or used up on a saved door hidden in the world by number, a selection
  // (the previous one when still held, else the first item, whose name shows).
  void Rebuild();
  // Shows the message through the live inventory; nothing when there is none.
  static void Message(const std::string& text);

 private:
  KeyEntry* FindMutable(int keyID);
  engine::SceneObject* ButtonFor(int keyID) const;
  void MakeButton(int keyID, engine::Sprite* picture);
  void SetButtonPicture(int keyID, engine::Sprite* picture) const;
  void LoadInventory();
  void HideHeldKeysInWorld() const;
  void OnSceneLoaded(const std::string& scene);
  void PointUiHolderAtThisStrip() const;
  void SetLine(const std::string& text);
  engine::Routine MessageRoutine(std::string text);

  engine::RoutineHandle message_;
};
