#pragma once
// The sound-effects player: the shared one-shot effects channel every gameplay Part uses,
// a looping channel, and the sound preference.
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/reflect.h"

class SoundManager : public engine::Behaviour {
 public:
  // Indexes otherClips.
  enum class Others : int { NormalButtonClick = 0 };

  static inline engine::Ref<SoundManager> instance;

  engine::Ref<engine::AudioSource> audioSource;      // the shared effects channel
  engine::Ref<engine::AudioSource> loopAudioSource;  // the looping channel
  std::vector<engine::Ref<engine::AudioClip>> otherClips;  // one per Others value

  void Reflect(engine::Reflector& r) override;
  void Awake() override;
  void Start() override;

  // A one-shot on the effects channel at pitch 1 and the channel's volume.
  void Play(engine::AudioClip* clip);
  // Makes otherClips[type] the effects channel's main clip and plays it at `volume`.
  void Play(Others type, float volume);
  // The looping channel always plays at 0.25, whatever `volume` says.
  void PlayLooping(Others type, float volume);
  void StopLooping();

  static bool IsEnabled();
  static bool IsMuted() { return !IsEnabled(); }
  void SetEnabled(bool enabled);
  // Mutes both channels while sound is off.
  void UpdateSetting();

 private:
  engine::AudioClip* OtherClip(Others type) const;
};

template <>
struct engine::EnumNames<SoundManager::Others> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n = {"NormalButtonClick"};
    return n;
  }
};
