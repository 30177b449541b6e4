/*
 * Keeps the held items, their buttons and the saved JSON record in step. Adding or removing an
 * item updates keyData and inventoryButtons, lays out the strip and writes the record; the
 * selection lives in memory only. Rebuild, run from Start and on later scene loads, drops the list
 * and the buttons and reads them back, so whatever was not saved is lost there. A button is tied
 * to its item by a name made from the item number, and its click leads to SelectKey.
 */
#include "world/inventory/InventoryManager.h"

#include <cmath>

#include "engine/content.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/reflect.h"
#include "engine/runtime.h"
#include "engine/trace.h"
#include "engine/ui.h"
#include "flow/GameManager.h"
#include "flow/UI_Manager.h"
#include "world/doors/DoorInventory.h"
#include "world/doors/KeyScript.h"

namespace {
// ButtonFor searches for this same name, so making and finding a button must share the format:
// item 3 is "Key_3".
std::string ButtonName(int keyID) { return "Key_" + std::to_string(keyID); }

std::string AssetId(const engine::Sprite* sprite) { return sprite ? sprite->id : std::string(); }

// A saved picture that no longer loads leaves its button without one.
engine::Sprite* SpriteById(const std::string& id) {
  if (id.empty()) return nullptr;
  std::string error;
  // The cast also gives null when the id names an asset that is not a sprite, so that case ends in
  // the warning too.
  auto* sprite = dynamic_cast<engine::Sprite*>(engine::AssetDatabase::Load(id, error));
  if (!sprite) engine::Log::Warning("Inventory picture \"" + id + "\" is gone: " + error);
  return sprite;
}
}  // namespace

void InventoryManager::Reflect(engine::Reflector& r) {
  r.field("inventoryParent", inventoryParent);              // RectTransform of the strip
  r.field("inventoryButtonPrefab", inventoryButtonPrefab);  // Button template (an Image on it)
  r.field("animatedObjectText", animatedObjectText);        // Text of the message line
  r.field("MaxInventorySlots", MaxInventorySlots);          // default 6
  r.field("selectedKeyID", selectedKeyID);                  // default -1
}

void InventoryManager::Awake() {
  if (Instance && Instance.get() != this) {
    // A later scene's copy: the surviving inventory stays the one.
    engine::Destroy(gameObject());
    return;
  }
  Instance = this;
  engine::DontDestroyOnLoad(gameObject());
  // The inventory outlives the scene its entries point into, so it has to look up the world
  // objects again after each load. A duplicate has returned above and never subscribes.
  engine::Runtime::Get().sceneLoaded.Add(this, &InventoryManager::OnSceneLoaded);
}

void InventoryManager::Start() {
  // Keeps a duplicate that asked for removal in Awake from building a second set of buttons.
  if (Instance.get() != this) return;
  Rebuild();
}

void InventoryManager::OnDestroy() {
  if (Instance.get() == this) engine::Runtime::Get().sceneLoaded.Remove(this, &InventoryManager::OnSceneLoaded);
}

void InventoryManager::OnSceneLoaded(const std::string& /*scene*/) {
  // The first scene's load comes before Start, which rebuilds anyway.
  if (!started()) return;
  PointUiHolderAtThisStrip();
  Rebuild();
}

// The new scene's UI holder was wired to its own copy of the inventory, which has just removed
// itself: the part it means (the strip it hides during an inspection) is this one's, at the
// same place under the inventory's object.
void InventoryManager::PointUiHolderAtThisStrip() const {
  GameManager* gm = GameManager::Instance.get();
  UI_Manager* ui = gm ? gm->uI_Manager.get() : nullptr;
  engine::SceneObject* meant = ui ? ui->InventoryCanvas.get() : nullptr;
  auto* copy = meant ? meant->GetComponentInParent<InventoryManager>() : nullptr;
  // Goes on only when the canvas belongs to another inventory that has asked for its own removal.
  // A canvas under this inventory, or under none, stays as it is.
  if (!copy || copy == this || !copy->gameObject()->destroyRequested()) return;
  std::string relative;
  // Walks up from the wanted part to the copy, putting each parent's name in front, so "Strip"
  // grows to "Canvas/Strip". The walk ends because copy was found on this very chain.
  for (engine::Transform* t = meant->transform(); t != copy->transform(); t = t->parent())
    relative = t->gameObject()->name() + (relative.empty() ? "" : "/" + relative);
  // An empty path means that the copy's own object was wired, so this object takes its place.
  engine::Transform* mine = relative.empty() ? transform() : transform()->Find(relative);
  ui->InventoryCanvas = mine ? mine->gameObject() : nullptr;
}

// The pointer leads into the keyData vector, so do not keep it across an add or an erase.
const InventoryManager::KeyEntry* InventoryManager::Find(int keyID) const {
  for (const auto& [id, entry] : keyData)
    if (id == keyID) return &entry;
  return nullptr;
}

InventoryManager::KeyEntry* InventoryManager::FindMutable(int keyID) {
  return const_cast<KeyEntry*>(Find(keyID));
}

engine::SceneObject* InventoryManager::ButtonFor(int keyID) const {
  const std::string name = ButtonName(keyID);
  for (const auto& button : inventoryButtons)
    if (button && button->name() == name) return button.get();
  return nullptr;
}

void InventoryManager::SetButtonPicture(int keyID, engine::Sprite* picture) const {
  if (engine::SceneObject* button = ButtonFor(keyID))
    if (auto* image = button->GetComponent<engine::Image>()) image->sprite = picture;
}

// Without a template or a strip the item stays in keyData but has nothing to click.
void InventoryManager::MakeButton(int keyID, engine::Sprite* picture) {
  if (!inventoryButtonPrefab || !inventoryParent) {
    engine::Log::Warning("InventoryManager has no button template or strip; item " + std::to_string(keyID) +
                         " gets no button");
    return;
  }
  engine::SceneObject* button = engine::Instantiate(inventoryButtonPrefab->gameObject(), inventoryParent->transform());
  button->setName(ButtonName(keyID));
  engine::ShowUi(button, true);
  if (auto* image = button->GetComponent<engine::Image>()) image->sprite = picture;
  if (auto* widget = button->GetComponent<engine::Button>()) {
    // The click holds a Ref and tests it, so a click arriving after the manager is gone does
    // nothing.
    engine::Ref<InventoryManager> self = this;
    widget->onClick.Add([self, keyID] {
      if (self) self->SelectKey(keyID);
    });
  }
  inventoryButtons.emplace_back(button);
}

void InventoryManager::AddKeyToInventory(engine::Sprite* normalSprite, engine::Sprite* selectedSprite, int keyID,
                                         const std::string& keyName, engine::SceneObject* objectToHide) {
  // An item already held gets no second button and no save; its object is hidden and an empty
  // selection is filled. Rebuild relies on this branch.
  if (Holds(keyID)) {
    if (objectToHide) objectToHide->SetActive(false);
    if (selectedKeyID == -1) SelectKey(keyID);
    return;
  }
  // The path is taken while the object is at hand, because SaveInventory falls back on it once the
  // Ref is empty.
  keyData.emplace_back(keyID, KeyEntry{keyName, normalSprite, selectedSprite, objectToHide,
                                       objectToHide ? objectToHide->path() : std::string()});
  MakeButton(keyID, normalSprite);
  UpdateInventoryLayout();
  if (objectToHide) objectToHide->SetActive(false);
  // Fills an empty selection only, so picking up a further item does not change the one in use.
  if (selectedKeyID == -1) SelectKey(keyID);
  SaveInventory();
}

void InventoryManager::RemoveKeyFromInventory(int keyID) {
  if (engine::SceneObject* button = ButtonFor(keyID)) {
    // The button leaves the list before the layout runs, so the later ones close the gap: with
    // three buttons, removing index 1 moves the last from index 2 to 1.
    std::erase_if(inventoryButtons, [button](const auto& b) { return b.get() == button; });
    std::erase_if(keyData, [keyID](const auto& item) { return item.first == keyID; });
    engine::TraceUi(*button, false);
    engine::Destroy(button);
    UpdateInventoryLayout();
  }
  if (selectedKeyID == keyID) {
    // No neighbour takes over; the selection stays empty until something is selected again.
    selectedKeyID = -1;
    engine::Trace::Emit("state", {{"object", name()}, {"field", "selectedKeyID"}, {"value", -1}});
  }
  SaveInventory();
}

void InventoryManager::SelectKey(int keyID) {
  // The old picture goes back first, so selecting the current item again still ends with its
  // selected picture.
  if (const KeyEntry* old = Find(selectedKeyID)) SetButtonPicture(selectedKeyID, old->normalSprite.get());
  selectedKeyID = keyID;
  engine::Trace::Emit("state", {{"object", name()}, {"field", "selectedKeyID"}, {"value", keyID}});
  if (const KeyEntry* chosen = Find(keyID)) {
    SetButtonPicture(keyID, chosen->selectedSprite.get());
    ShowMessage(chosen->name);
  }
}

// The last button of a row needs no gap after it, so one spacing is added to the strip's width
// before dividing. With a strip of 340 and buttons 100 wide the pitch is 120 and 360 / 120 gives 3
// per row; index 4 then falls in row 1, column 1, at (120, -120).
void InventoryManager::UpdateInventoryLayout() {
  if (!inventoryButtonPrefab || !inventoryParent) return;
  auto* templateRect = inventoryButtonPrefab->GetComponent<engine::RectTransform>();
  const float width = templateRect ? templateRect->rect().width : 0.0f;
  const float pitch = width + kButtonSpacing;
  // A template with no width leaves nothing to divide by: one row, as when none fits.
  const int perRow =
      pitch > 0.0f ? static_cast<int>(std::floor((inventoryParent->rect().width + kButtonSpacing) / pitch)) : 0;
  for (size_t i = 0; i < inventoryButtons.size(); ++i) {
    engine::SceneObject* button = inventoryButtons[i].get();
    // An empty entry still uses up its index and leaves a hole in the row.
    if (!button) continue;
    const int index = static_cast<int>(i);
    // Not even one across: every button in the first row.
    const int row = perRow > 0 ? index / perRow : 0;
    const int column = perRow > 0 ? index - row * perRow : index;
    if (auto* rect = button->GetComponent<engine::RectTransform>())
      rect->setAnchoredPosition({pitch * static_cast<float>(column), -pitch * static_cast<float>(row)});
    button->transform()->setLocalScale(engine::Vector3::one());
  }
}

// Writes the whole record anew from keyData, which keeps the pickup order. An object that still
// exists gives its current path, otherwise the remembered one is used.
void InventoryManager::SaveInventory() {
  _inventoryWrapper.items.clear();
  for (const auto& [id, entry] : keyData)
    _inventoryWrapper.items.push_back({id, entry.name, AssetId(entry.normalSprite.get()),
                                       AssetId(entry.selectedSprite.get()),
                                       entry.objectToHide ? entry.objectToHide->path() : entry.objectPath});
  engine::Prefs::SetString(kPrefsKey, engine::Json::ToJson(_inventoryWrapper));
  engine::Prefs::Save();
}

// Expects the list and the buttons to be cleared, as Rebuild does; it appends a button for each
// saved item. With no record stored it leaves both empty.
void InventoryManager::LoadInventory() {
  if (!engine::Prefs::HasKey(kPrefsKey)) return;
  InventoryWrapper saved;
  if (!engine::Json::FromJson(engine::Prefs::GetString(kPrefsKey), saved))
    engine::Log::Warning("The saved inventory could not be read; starting with none");
  _inventoryWrapper = saved;
  for (const InventoryItem& item : saved.items) {
    KeyEntry entry{item.keyName, SpriteById(item.normalSprite), SpriteById(item.selectedSprite), nullptr,
                   item.objectToHide};
    // The object may not be in this scene. The Ref then stays empty, while objectPath keeps the
    // saved path for the next save.
    if (!item.objectToHide.empty()) entry.objectToHide = engine::FindObjectByPath(item.objectToHide);
    if (KeyEntry* held = FindMutable(item.keyID)) *held = entry;
    else keyData.emplace_back(item.keyID, entry);
    // A repeated number still gets its own button, as it was saved.
    MakeButton(item.keyID, entry.normalSprite.get());
  }
  UpdateInventoryLayout();
}

void InventoryManager::Rebuild() {
  // Remembered before the reset below, since the store does not hold the selection.
  const int previous = selectedKeyID;
  for (auto& button : inventoryButtons)
    if (button) engine::Destroy(button.get());
  inventoryButtons.clear();
  keyData.clear();
  selectedKeyID = -1;
  LoadInventory();
  if (const KeyEntry* kept = Find(previous)) {
    // Set directly and not through SelectKey, so a scene load does not show the item's name again.
    selectedKeyID = previous;
    SetButtonPicture(previous, kept->selectedSprite.get());
  }
  // Every entry is held already: this only hides the world objects and selects the first.
  const auto entries = keyData;
  for (const auto& [id, entry] : entries)
    AddKeyToInventory(entry.normalSprite.get(), entry.selectedSprite.get(), id, entry.name, entry.objectToHide.get());
  HideHeldKeysInWorld();
}

// Goes by number over the KeyScript objects found, so it also covers a key whose saved path no
// longer leads to it.
void InventoryManager::HideHeldKeysInWorld() const {
  // Held, or used up on a door saved as unlocked: either way not lying in the world any more.
  for (KeyScript* key : engine::FindObjectsOfType<KeyScript>())
    if (Holds(key->keyID) || DoorInventory::IsDoorUnlocked(key->keyID)) key->gameObject()->SetActive(false);
}

void InventoryManager::ShowMessage(const std::string& text) {
  // The old routine must stop first, or its blanking would hit the new text: a message at 0 s and
  // another at 1 s would leave the second only half a second.
  if (message_) StopRoutine(message_);
  message_ = StartRoutine(MessageRoutine(text));
}

void InventoryManager::Message(const std::string& text) {
  if (InventoryManager* inventory = Instance.get()) inventory->ShowMessage(text);
}

// Takes the text by value, because a coroutine can outlive the string its caller passed.
engine::Routine InventoryManager::MessageRoutine(std::string text) {
  SetLine(text);
  co_await engine::WaitForSeconds{kMessageSeconds};
  SetLine("");
}

void InventoryManager::SetLine(const std::string& text) {
  // Read before the text is replaced. Blanking a line that showed a name is traced, blanking an
  // empty one is not; with no text widget the line counts as blank, yet a real message is still
  // traced.
  const bool wasBlank = !animatedObjectText || animatedObjectText->text().empty();
  if (animatedObjectText) animatedObjectText->setText(text);
  // A blank written over a blank line is nothing the player sees.
  if (!(text.empty() && wasBlank)) engine::Trace::Emit("message", {{"text", text}});
}
