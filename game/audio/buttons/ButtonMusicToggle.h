#pragma once
// The settings screen's music on/off button: a click stops the music or restarts the track.
#include "audio/buttons/StateOfButton.h"

class ButtonMusicToggle : public StateOfButton {
 public:
  void Setup() override;
  void OnButtonClick() override;
};
