#pragma once
// Binds the three look sliders to the sensitivity record and keeps them in the store.
#include <memory>

#include "engine/object.h"
#include "engine/ui.h"
#include "player/save/ISaver.h"

namespace Tovik {

class PlayerInputTuner;

class SensivitySetup {
 public:
  engine::Ref<engine::Slider> sensivitySlider;
  engine::Ref<engine::Slider> cameraSpeedSmoothHorizontalSlider;
  engine::Ref<engine::Slider> cameraSpeedSmoothVerticalSlider;

  SensivitySetup() = default;
  ~SensivitySetup();
  // Copies carry the configured sliders only; the run-time wiring stays with the original.
  SensivitySetup(const SensivitySetup& o) { *this = o; }
  SensivitySetup& operator=(const SensivitySetup& o);

  void Initialize(PlayerInputTuner* playerInputTuner);
  // Writes all three slider values, each followed by a write of the store.
  void Save();

  void Reflect(engine::Reflector& r);

 private:
  void Load();
  void OnSliderChanged(int which, float value);
  void RemoveListeners();

  engine::Ref<PlayerInputTuner> _playerInputTuner;
  std::shared_ptr<ISaver> _saver;
  int tokens_[3] = {0, 0, 0};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Tovik
