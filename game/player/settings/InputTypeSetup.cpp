/*
 * Lets a dropdown drive a shared input-type property. Initialize fills the options, loads a saved
 * choice into the property, shows the property's value and only then listens; after that each
 * valid dropdown change sets the property and, when saving is on, the store. The link runs one
 * way: later changes to the property from elsewhere do not move the dropdown.
 */
#include "player/settings/InputTypeSetup.h"

#include "player/save/PreferencesSaver.h"

namespace Tovik {

namespace {
// Relies on the enum counting up from 0 without gaps: with two names, 0 and 1 pass, -1 and 2 fail.
bool IsInputType(int v) { return v >= 0 && static_cast<size_t>(v) < engine::EnumNames<InputType>::names().size(); }
}  // namespace

InputTypeSetup::~InputTypeSetup() {
  *alive_ = false;
  RemoveListener();
}

InputTypeSetup& InputTypeSetup::operator=(const InputTypeSetup& o) {
  if (this != &o) {
    inputTypeDropdown = o.inputTypeDropdown;
    isSaveInputType = o.isSaveInputType;
  }
  return *this;
}

void InputTypeSetup::Initialize(std::shared_ptr<ReactiveProperty<InputType>> currentInputType) {
  _saver = std::make_shared<PreferencesSaver>("InputTypeSetup");
  _currentInputType = std::move(currentInputType);
  engine::Dropdown* d = inputTypeDropdown.get();
  if (d) {
    d->ClearOptions();
    d->AddOptions(engine::EnumNames<InputType>::names());
  }
  Load();
  if (d && _currentInputType) d->setValue(static_cast<int>(_currentInputType->Value()));
  // Drops the listener of an earlier Initialize, so one change is not handled twice.
  RemoveListener();
  if (d) {
    std::weak_ptr<bool> alive = alive_;
    token_ = d->onValueChanged.Add([this, alive](int index) {
      if (auto a = alive.lock(); a && *a) OnDropdownChanged(index);
    });
  }
}

void InputTypeSetup::Load() {
  if (!isSaveInputType || !_currentInputType) return;
  // The saver appends its own key, so the store holds this under "currentInputTypeInputTypeSetup".
  _saver->Load<int>("currentInputType", [this](int v) {
    // A damaged value leaves the type InputConfig chose.
    if (!IsInputType(v)) {
      engine::Log::Error("Saved input type " + std::to_string(v) + " is not an input type; it is ignored");
      return;
    }
    _currentInputType->SetValue(static_cast<InputType>(v));
  });
}

void InputTypeSetup::OnDropdownChanged(int index) {
  if (!IsInputType(index) || !_currentInputType) return;
  _currentInputType->SetValue(static_cast<InputType>(index));
  if (isSaveInputType) _saver->Save("currentInputType", index);
}

void InputTypeSetup::RemoveListener() {
  if (engine::Dropdown* d = inputTypeDropdown.get(); d && token_) d->onValueChanged.Remove(token_);
  token_ = 0;
}

void InputTypeSetup::Reflect(engine::Reflector& r) {
  r.field("inputTypeDropdown", inputTypeDropdown);  // "Mobile" / "KeyboardMouse"
  r.field("isSaveInputType", isSaveInputType);      // keep the choice across runs, default false
}

}  // namespace Tovik
