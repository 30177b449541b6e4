/*
 * Starts from Music's vibration state and passes each flip to the player; without one, it stores
 * before calling Music's static update.
 */
#include "audio/buttons/ButtonVibrationToggle.h"

#include "audio/Music.h"

void ButtonVibrationToggle::Setup() {
  MyButton::Setup();
  setIsOn(Music::IsVibrationEnabled());
}

void ButtonVibrationToggle::OnButtonClick() {
  setIsOn(!isOn);
  if (Music* music = Music::instance.get()) {
    music->SetVibrationEnabled(isOn, true);
    return;
  }
  StoreWithoutPlayer("vibration_enabled", isOn, "music player");
  Music::UpdateVibrationSetting();
}
