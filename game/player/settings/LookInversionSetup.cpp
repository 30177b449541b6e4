/*
 * Flips two look-inversion flags in the SensitiveData record held by the player's input tuner, and
 * mirrors them in the preferences store and two labels. Start finds the tuner, loads both flags
 * and shows them; each toggle then flips its flag, writes the store and refreshes the labels. The
 * record is the working state: the store is read only in Start.
 */
#include "player/settings/LookInversionSetup.h"

#include "engine/prefs.h"
#include "flow/GameManager.h"
#include "player/move/core/Player.h"

namespace Tovik {

namespace {
// These strings name choices already saved; with a renamed key the old choice is no longer found
// and reads as off.
constexpr const char* kHorizontalKey = "invertHorizontalLookInversion";
constexpr const char* kVerticalKey = "invertVerticalLookInversion";
}  // namespace

SensitiveData* LookInversionSetup::Data() const {
  PlayerInputTuner* tuner = inputTuner.get();
  return tuner ? tuner->SensitiveData.get() : nullptr;
}

void LookInversionSetup::Start() {
  // Without a configured tuner, the gameplay scene's player's.
  if (!inputTuner.get())
    if (GameManager* gm = GameManager::Instance.get())
      if (Player* p = gm->movementController.get()) inputTuner = p->GetComponent<PlayerInputTuner>();
  if (SensitiveData* d = Data()) {
    // The stored value replaces whatever the record held: an absent key gives 0, so off, and a
    // non-zero number gives on.
    d->invertHorizontal = engine::Prefs::GetInt(kHorizontalKey, 0) != 0;
    d->invertVertical = engine::Prefs::GetInt(kVerticalKey, 0) != 0;
  }
  Show();
}

void LookInversionSetup::OnEnable() {
  // Added on enable and removed on disable with the same object and method, so switching the
  // component off and on does not stack handlers; two on one button would cancel each other out.
  if (auto* b = horizontalButton.get()) b->onClick.Add(this, &LookInversionSetup::ToggleHorizontal);
  if (auto* b = verticalButton.get()) b->onClick.Add(this, &LookInversionSetup::ToggleVertical);
}

void LookInversionSetup::OnDisable() {
  if (auto* b = horizontalButton.get()) b->onClick.Remove(this, &LookInversionSetup::ToggleHorizontal);
  if (auto* b = verticalButton.get()) b->onClick.Remove(this, &LookInversionSetup::ToggleVertical);
}

void LookInversionSetup::ToggleHorizontal() {
  SensitiveData* d = Data();
  // Without a record nothing is flipped or saved, and the label keeps its text.
  if (!d) return;
  d->invertHorizontal = !d->invertHorizontal;
  engine::Prefs::SetInt(kHorizontalKey, d->invertHorizontal ? 1 : 0);
  engine::Prefs::Save();
  Show();
}

void LookInversionSetup::ToggleVertical() {
  SensitiveData* d = Data();
  if (!d) return;
  d->invertVertical = !d->invertVertical;
  engine::Prefs::SetInt(kVerticalKey, d->invertVertical ? 1 : 0);
  engine::Prefs::Save();
  Show();
}

void LookInversionSetup::Show() {
  SensitiveData* d = Data();
  if (!d) return;
  if (auto* t = horizontalLabel.get()) t->setText(std::string("Invert left-right: ") + (d->invertHorizontal ? "on" : "off"));
  if (auto* t = verticalLabel.get()) t->setText(std::string("Invert up-down: ") + (d->invertVertical ? "on" : "off"));
}

void LookInversionSetup::Reflect(engine::Reflector& r) {
  r.field("inputTuner", inputTuner);              // the player's tuner, whose look it turns
  r.field("horizontalButton", horizontalButton);  // toggles left-right
  r.field("verticalButton", verticalButton);      // toggles up-down
  r.field("horizontalLabel", horizontalLabel);    // shows "Invert left-right: on/off"
  r.field("verticalLabel", verticalLabel);        // shows "Invert up-down: on/off"
}

}  // namespace Tovik
