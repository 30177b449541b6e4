#pragma once
// The settings screen's sound on/off button: a click mutes or unmutes both effect channels.
#include "audio/buttons/StateOfButton.h"

class ButtonSoundToggle : public StateOfButton {
 public:
  void Setup() override;
  void OnButtonClick() override;
};
