#pragma once
// The settings screen's headphone sound (HRTF) on/off button, kept in "hrtf_enabled" (1 = on,
// off when absent). The window's sound follows the key at once where the sound library can
// switch it while playing; without a sound device only the choice is kept.
#include "audio/buttons/StateOfButton.h"

class ButtonHrtfToggle : public StateOfButton {
 public:
  static constexpr const char* kKey = "hrtf_enabled";

  void Setup() override;
  void OnButtonClick() override;
};
