#pragma once
// Sound through OpenAL: each voice the engine starts becomes an OpenAL source playing the clip's
// file (Ogg Vorbis or WAV, decoded once per file). A clip without a file, or one that cannot be
// decoded, plays silently: the engine still keeps its time. Sources with a spatial blend (her
// steps and voice, the dog) sound from where they are, heard from the ear the window places each
// frame (SetEar), with headphone (HRTF) sound when asked for and offered.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace desktop {

// A decoded sound: interleaved signed 16-bit samples.
struct Pcm {
  int frequency = 0;
  int channels = 0;  // 1 or 2
  std::vector<int16_t> samples;
};

// By extension: ".ogg" or ".wav" (8, 16, 24 or 32-bit integer or 32-bit float PCM; more than two
// channels are mixed down to two). False with `error` naming the file and the fault.
bool DecodeSound(const std::string& path, Pcm& out, std::string& error);

class OpenAlAudio : public engine::AudioBackend {
 public:
  // Null with `error` when there is no sound device.
  static std::unique_ptr<OpenAlAudio> Open(std::string& error, bool hrtf = false);
  ~OpenAlAudio() override;

  void Play(const engine::AudioPlay& play, const engine::AudioClip& clip) override;
  void Stop(int voice) override;
  void SetPaused(int voice, bool paused) override;
  void Update(int voice, float gain, float pitch, engine::Vector3 position) override;
  void SetListener(float volume, bool held) override;
  // Where the player hears from: his camera's place and axes, in the engine's space.
  void SetEar(engine::Vector3 position, engine::Vector3 forward, engine::Vector3 up);
  // Headphone sound is on.
  bool hrtf() const { return hrtf_; }

 private:
  OpenAlAudio() = default;
  unsigned Buffer(const engine::AudioClip& clip);  // 0: nothing to hear
  void Reap();  // frees sources that played to their end
  struct Voice {
    unsigned source = 0;
    bool paused = false;
    bool spatial = false;
  };
  void* device_ = nullptr;
  void* context_ = nullptr;
  std::map<std::string, unsigned> buffers_;  // by file; 0 for files that failed
  std::map<int, Voice> voices_;
  bool held_ = false;
  bool hrtf_ = false;
};

// OpenAL's space is right-handed: the engine's point with z turned round.
struct AlPoint {
  float x, y, z;
};
AlPoint ToAl(engine::Vector3 v);

}  // namespace desktop
