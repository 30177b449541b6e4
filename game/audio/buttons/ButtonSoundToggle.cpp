/*
 * Takes its first state from SoundManager; a click flips the sprite, then goes to the manager or
 * the store.
 */
#include "audio/buttons/ButtonSoundToggle.h"

#include "audio/SoundManager.h"

void ButtonSoundToggle::Setup() {
  MyButton::Setup();
  setIsOn(SoundManager::IsEnabled());
}

void ButtonSoundToggle::OnButtonClick() {
  setIsOn(!isOn);
  if (SoundManager* sound = SoundManager::instance.get())
    sound->SetEnabled(isOn);
  else
    StoreWithoutPlayer("sound_enabled", isOn, "sound manager");
}
