/*
 * Finds the button on first enable; the kept reference then marks the listener as added.
 */
#include "audio/buttons/ButtonClickSound.h"

#include "engine/ui.h"

void ButtonClickSound::OnEnable() {
  if (myButton) return;
  myButton = GetComponent<engine::Button>();
  if (myButton) myButton->onClick.Add(this, &ButtonClickSound::PlayButtonClickSound);
}
