/*
 * Ties three look sliders to the tuner's SensitiveData record and to the preferences store.
 * Initialize sets the ranges, shows the record's values, lays stored values over them and pushes
 * the result back into the record, and only then listens. From then on a slider move updates its
 * field of the record and saves all three sliders. The slider order (sensitivity, horizontal,
 * vertical) is shared by tokens_, the listener index and OnSliderChanged, so it must change in all
 * of them together.
 */
#include "player/settings/SensivitySetup.h"

#include "player/input/player/PlayerInputTuner.h"
#include "player/save/PreferencesSaver.h"

namespace Tovik {

// The flag drops before the listeners are removed, so a callback that still fires finds it false,
// or already gone, and returns without touching this object.
SensivitySetup::~SensivitySetup() {
  *alive_ = false;
  RemoveListeners();
}

SensivitySetup& SensivitySetup::operator=(const SensivitySetup& o) {
  if (this != &o) {
    sensivitySlider = o.sensivitySlider;
    cameraSpeedSmoothHorizontalSlider = o.cameraSpeedSmoothHorizontalSlider;
    cameraSpeedSmoothVerticalSlider = o.cameraSpeedSmoothVerticalSlider;
  }
  return *this;
}

void SensivitySetup::Initialize(PlayerInputTuner* playerInputTuner) {
  _playerInputTuner = playerInputTuner;
  _saver = std::make_shared<PreferencesSaver>("SensivitySetup");
  engine::Slider* s = sensivitySlider.get();
  engine::Slider* h = cameraSpeedSmoothHorizontalSlider.get();
  engine::Slider* v = cameraSpeedSmoothVerticalSlider.get();
  // The range goes in before the value, because a slider clamps to the range it has at that
  // moment: 50 set under an old maximum of 1 would be cut to 1.
  if (s) {
    s->setMinValue(SensitiveData::minSensitivity);
    s->setMaxValue(SensitiveData::MaxSensitivity);
  }
  if (h) h->setMaxValue(SensitiveData::MaxRotateSpeedSmooth);
  if (v) v->setMaxValue(SensitiveData::MaxRotateSpeedSmooth);
  if (playerInputTuner) {
    const Tovik::SensitiveData& data = *playerInputTuner->SensitiveData;
    if (s) s->setValue(data.Sensitivity);
    if (h) h->setValue(data.RotateSpeedSmoothHorizontal);
    if (v) v->setValue(data.RotateSpeedSmoothVertical);
  }
  // A key absent from the store leaves its slider on the value set just above.
  Load();
  // Listening only from here on, so loading writes nothing.
  RemoveListeners();
  std::weak_ptr<bool> alive = alive_;
  engine::Slider* sliders[3] = {s, h, v};
  // The index is captured by value, so each listener keeps its own number after the loop ends.
  for (int i = 0; i < 3; ++i)
    if (sliders[i])
      tokens_[i] = sliders[i]->onValueChanged.Add([this, alive, i](float value) {
        if (auto a = alive.lock(); a && *a) OnSliderChanged(i, value);
      });
}

void SensivitySetup::Load() {
  engine::Slider* s = sensivitySlider.get();
  engine::Slider* h = cameraSpeedSmoothHorizontalSlider.get();
  engine::Slider* v = cameraSpeedSmoothVerticalSlider.get();
  // A slider clamps what the store holds to its range.
  _saver->Load<float>("sensivitySlider", [s](float x) { if (s) s->setValue(x); });
  _saver->Load<float>("cameraSpeedSmoothHorizontalSlider", [h](float x) { if (h) h->setValue(x); });
  _saver->Load<float>("cameraSpeedSmoothVerticalSlider", [v](float x) { if (v) v->setValue(x); });
  PlayerInputTuner* tuner = _playerInputTuner.get();
  if (!tuner) return;
  Tovik::SensitiveData& data = *tuner->SensitiveData;
  // The record takes the slider's clamped value, not the stored one: with a 3..60 range, a stored
  // 80 gives 60.
  if (s) data.SetSensitivity(s->value());
  if (h) data.SetRotateSpeedSmoothHorizontal(h->value());
  if (v) data.SetRotateSpeedSmoothVertical(v->value());
}

void SensivitySetup::OnSliderChanged(int which, float value) {
  if (PlayerInputTuner* tuner = _playerInputTuner.get()) {
    Tovik::SensitiveData& data = *tuner->SensitiveData;
    if (which == 0) data.SetSensitivity(value);
    else if (which == 1) data.SetRotateSpeedSmoothHorizontal(value);
    else data.SetRotateSpeedSmoothVertical(value);
  }
  Save();
}

void SensivitySetup::Save() {
  // The saver exists only after Initialize; before that a save does nothing.
  if (!_saver) return;
  if (engine::Slider* s = sensivitySlider.get()) _saver->Save("sensivitySlider", s->value());
  if (engine::Slider* h = cameraSpeedSmoothHorizontalSlider.get()) _saver->Save("cameraSpeedSmoothHorizontalSlider", h->value());
  if (engine::Slider* v = cameraSpeedSmoothVerticalSlider.get()) _saver->Save("cameraSpeedSmoothVerticalSlider", v->value());
}

void SensivitySetup::RemoveListeners() {
  engine::Slider* sliders[3] = {sensivitySlider.get(), cameraSpeedSmoothHorizontalSlider.get(),
                                cameraSpeedSmoothVerticalSlider.get()};
  for (int i = 0; i < 3; ++i) {
    // A token of 0 means no listener, so this can run before the first Initialize or twice in a
    // row.
    if (sliders[i] && tokens_[i]) sliders[i]->onValueChanged.Remove(tokens_[i]);
    tokens_[i] = 0;
  }
}

void SensivitySetup::Reflect(engine::Reflector& r) {
  r.field("sensivitySlider", sensivitySlider);                                      // look sensitivity, 3..60
  r.field("cameraSpeedSmoothHorizontalSlider", cameraSpeedSmoothHorizontalSlider);  // body yaw smoothing, ..30
  r.field("cameraSpeedSmoothVerticalSlider", cameraSpeedSmoothVerticalSlider);      // camera pitch smoothing, ..30
}

}  // namespace Tovik
