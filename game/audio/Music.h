#pragma once
// The background-music player: four tracks, a fade-out before every switch, and the music
// and vibration preferences.
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/routine.h"

class Music : public engine::Behaviour {
 public:
  // Indexes musicClips.
  enum class Type : int { LoadingSound = 0, GameplaySound = 1, BirdsSound = 2, KitchenSound = 3 };

  // The last music player enabled.
  static inline engine::Ref<Music> instance;

  engine::Ref<engine::AudioSource> audioSource;          // the music channel
  std::vector<engine::Ref<engine::AudioClip>> musicClips;  // one per Type, in value order

  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;
  void OnDestroy() override;

  // Switches to `type` unless that track is already the one playing.
  void Play(Type type);
  void Play();
  void Stop();
  void PlayRendomMusic();

  static bool IsEnabled();
  static bool IsMuted() { return !IsEnabled(); }
  void SetEnabled(bool enabled, bool updateMusic);
  void UpdateSetting();
  static bool IsVibrationEnabled();
  void SetVibrationEnabled(bool enabled, bool updateMusic);
  static void UpdateVibrationSetting();

  // The track last selected, audible or not.
  Type currentTrack() const { return currentType; }

 private:
  engine::Routine SwitchTo(Type type, unsigned request);
  // The copy of the audio root that a reloaded scene brings along is being destroyed.
  bool Doomed() const;

  Type currentType = Type::LoadingSound;
  float oldVolume = 1.0f;
  unsigned latestRequest_ = 0;      // the switch that decides the track
  engine::Ref<Music> previous_;     // the player this one took the instance from
};

template <>
struct engine::EnumNames<Music::Type> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"LoadingSound", "GameplaySound", "BirdsSound",
                                               "KitchenSound"};
    return n;
  }
};
