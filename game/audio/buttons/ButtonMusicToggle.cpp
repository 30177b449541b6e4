/*
 * Takes its first state from Music; a click flips the sprite first, then informs the player or the
 * store.
 */
#include "audio/buttons/ButtonMusicToggle.h"

#include "audio/Music.h"

void ButtonMusicToggle::Setup() {
  MyButton::Setup();
  setIsOn(Music::IsEnabled());
}

void ButtonMusicToggle::OnButtonClick() {
  setIsOn(!isOn);
  if (Music* music = Music::instance.get())
    music->SetEnabled(isOn, true);
  else
    StoreWithoutPlayer("music_enabled", isOn, "music player");
}
