/*
 * Shows the stored choice at setup; a click flips it, stores it and saves the preferences
 * immediately.
 */
#include "audio/buttons/ButtonHrtfToggle.h"

#include "audio/ApplicationManager.h"
#include "engine/prefs.h"

void ButtonHrtfToggle::Setup() {
  MyButton::Setup();
  setIsOn(ApplicationManager::GetBool(kKey, false));
}

void ButtonHrtfToggle::OnButtonClick() {
  setIsOn(!isOn);
  ApplicationManager::SetBool(kKey, isOn);
  engine::Prefs::Save();
}
