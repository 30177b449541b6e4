#pragma once
// Shared by the audio sources, the clip loader and the backends.
#include <vector>

#include "engine/audio.h"
#include "engine/runtime.h"

namespace engine {

namespace audio {
void RegisterClipLoader();
}  // namespace audio

// Keeps the sources that have voices and tells the backend what changed, once a frame in
// phase 8 (after the timelines, which start sounds).
class AudioSystem : public System {
 public:
  ~AudioSystem() override;
  int frameOrder() const override { return 45; }
  void FrameUpdate(float dt) override;

  static AudioSystem* Find() { return Runtime::Get().FindSystem<AudioSystem>(); }
  static AudioSystem& Get() { return Runtime::Get().GetSystem<AudioSystem>(); }

  int NewVoiceId() { return nextVoice_++; }
  void Track(AudioSource* source);
  int VoiceCount() const;
  // Tells the backend the listener state when it changed.
  void SyncListener();

 private:
  std::vector<Ref<AudioSource>> sources_;
  static inline int nextVoice_ = 1;  // the backend outlives resets, so ids never repeat
  float sentVolume_ = -1;
  int sentHeld_ = -1;
};

}  // namespace engine
