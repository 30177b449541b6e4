#pragma once
// The settings screen's vibration on/off button.
#include "audio/buttons/StateOfButton.h"

class ButtonVibrationToggle : public StateOfButton {
 public:
  void Setup() override;
  void OnButtonClick() override;
};
