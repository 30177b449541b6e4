#include "player/settings/Settings.h"

#include "audio/ApplicationManager.h"
#include "enemy/FemaleAI.h"
#include "engine/reflect.h"
#include "flow/GameManager.h"
#include "player/input/player/PlayerInputTuner.h"
#include "player/input/settings/SettingsInputTuner.h"

namespace Tovik {

Settings::~Settings() { Unsubscribe(); }

void Settings::Initialize(PlayerInputTuner* playerInputTuner, SettingsInputTuner* settingsInputTuner,
                          std::shared_ptr<ReactiveProperty<InputType>> currentInputType) {
  _playerInputTuner = playerInputTuner;
  _settingsInputTuner = settingsInputTuner;
  if (settingsInputTuner) settingsInputTuner->Initialize(currentInputType, settingsField.get());
  sensivitySetup.Initialize(playerInputTuner);
  inputTypeSetup.Initialize(currentInputType);
  if (settingsInputTuner) settingsInputTuner->CurrentSettingsInput()->OnOpenSettings().Add(this, &Settings::OnOpenSettings);
}

void Settings::OnOpenSettings() {
  engine::SceneObject* panel = settingsField.get();
  if (!panel) return;
  bool opening = !panel->activeSelf();
  if (PlayerInputTuner* t = _playerInputTuner.get()) t->SetIsLockInput(opening);
  panel->SetActive(opening);
  bool open = panel->activeSelf();
  // Opening keeps world taps off; closing gives back the lock it found, so a panel opened during
  // an inspection or a catch leaves their lock in place.
  if (open) {
    touchLockBeforeOpening_ = ApplicationManager::disableTouch;
    ApplicationManager::disableTouch = true;
  } else {
    ApplicationManager::disableTouch = touchLockBeforeOpening_;
  }
  // The mother's controller owns the pause of the game's time.
  if (GameManager* gm = GameManager::Instance.get())
    if (FemaleAI* mother = gm->_femaleAI.get()) mother->StopResumeTimerForPausePanel(open);
}

void Settings::Unsubscribe() {
  if (SettingsInputTuner* t = _settingsInputTuner.get())
    t->CurrentSettingsInput()->OnOpenSettings().Remove(this, &Settings::OnOpenSettings);
}

void Settings::Reflect(engine::Reflector& r) {
  r.field("sensivitySetup", sensivitySetup);  // {"sensivitySlider": ..., two smoothing sliders}
  r.field("inputTypeSetup", inputTypeSetup);  // {"inputTypeDropdown": ..., "isSaveInputType": false}
  r.field("settingsField", settingsField);    // the panel object
}

}  // namespace Tovik
