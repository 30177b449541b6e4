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

// OpenAL's space is right-handed: the engine's point with z turned round.
struct AlPoint {
  float x, y, z;
};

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
  // A device that plays into memory instead of a sound card (Render): for tests. Null with
  // `error` when the library cannot.
  static std::unique_ptr<OpenAlAudio> OpenLoopback(std::string& error, int frequency = 44100);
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
  // Turns headphone sound on or off while playing, where the library can (the sources go on);
  // false when the device does not offer it.
  bool SetHrtf(bool on);
  // Follows the saved choice ("hrtf_enabled") once it changes, e.g. from the settings' toggle.
  void FollowSavedHrtf();

  // What OpenAL itself holds for each voice playing or paused: for tests.
  struct SourceState {
    int voice = 0;
    std::string clip;     // the clip's id
    std::string source;   // the name of the playing source's object
    bool placed = false;  // heard from its position (else at the ear)
    AlPoint position{};  // OpenAL's space
    float gain = 0;
  };
  std::vector<SourceState> Sources() const;
  AlPoint EarPosition() const;
  // Mixes `frames` sample frames of the loopback device: interleaved stereo floats.
  std::vector<float> Render(int frames);

 private:
  OpenAlAudio() = default;
  unsigned Buffer(const engine::AudioClip& clip);  // 0: nothing to hear
  void Reap();  // frees sources that played to their end
  struct Voice {
    unsigned source = 0;
    bool paused = false;
    bool spatial = false;
    std::string clip, object;  // the clip id and the name of the source's object
  };
  bool loopback_ = false;
  int frequency_ = 0;  // of a loopback device
  int savedHrtf_ = -1;  // the saved choice last followed
  void* device_ = nullptr;
  void* context_ = nullptr;
  std::map<std::string, unsigned> buffers_;  // by file; 0 for files that failed
  std::map<int, Voice> voices_;
  bool held_ = false;
  bool hrtf_ = false;
};

AlPoint ToAl(engine::Vector3 v);

}  // namespace desktop
