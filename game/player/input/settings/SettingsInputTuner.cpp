/*
 * Switches the source of the settings panel's requests with the input type, behind a proxy that
 * callers keep. Initialize stores the panel, subscribes and applies the current type; each later
 * set goes through OnInputChanged, which swaps the source and then updates the cursor. The
 * keyboard source lives on this object and is added on first use.
 */
#include "player/input/settings/SettingsInputTuner.h"

#include "engine/reflect.h"
#include "player/input/settings/MobileSettingsInputHandler.h"
#include "player/input/settings/OldSettingsInputHandler.h"

namespace Tovik {

void SettingsInputTuner::Initialize(std::shared_ptr<ReactiveProperty<InputType>> currentInputType,
                                    engine::SceneObject* settingsField) {
  _currentInputType = std::move(currentInputType);
  // Stored before ChangeInputHandler runs, since that hands the panel to the chosen source.
  _settingsField = settingsField;
  if (!_currentInputType) return;
  _currentInputType->Subscribe(this, &SettingsInputTuner::OnInputChanged);
  ChangeInputHandler(_currentInputType->Value());
}

void SettingsInputTuner::ChangeInputHandler(InputType inputType) {
  MobileSettingsInputHandler* mobile = mobileSettingsInputHandler.get();
  // The touch buttons go off whatever the type is, and come back on only in the Mobile branch.
  if (mobile) mobile->gameObject()->SetActive(false);
  if (inputType == InputType::KeyboardMouse) {
    auto* old = GetComponent<OldSettingsInputHandler>();
    if (!old) old = gameObject()->AddComponent<OldSettingsInputHandler>();
    _proxySettingsInputHandler->SetSettingsInputHandler(old);
  } else if (inputType == InputType::Mobile) {
    _proxySettingsInputHandler->SetSettingsInputHandler(mobile);
    if (mobile) mobile->gameObject()->SetActive(true);
  }
  // Each source holds its own panel reference, so the new one must be given it after the swap. The
  // keyboard source also sets the cursor lock here.
  _proxySettingsInputHandler->SetSettingsField(_settingsField.get());
}

void SettingsInputTuner::OnInputChanged(InputType inputType) {
  ChangeInputHandler(inputType);
  // The touch source leaves the cursor alone when it takes the panel, so the update is asked for
  // separately.
  _proxySettingsInputHandler->UpdateUIInput();
}

void SettingsInputTuner::OnDestroy() {
  if (_currentInputType) _currentInputType->Unsubscribe(this, &SettingsInputTuner::OnInputChanged);
}

void SettingsInputTuner::Reflect(engine::Reflector& r) {
  r.field("mobileSettingsInputHandler", mobileSettingsInputHandler);  // the on-screen panel buttons
}

}  // namespace Tovik
