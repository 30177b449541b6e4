/*
 * Keeps the one backend that sources play through, and a silent one that records plays and
 * listener state instead of making sound. That record is shared by every SilentAudio and lives
 * outside the objects, so replacing the backend leaves it in place until Clear.
 */
#include "audio/audio_internal.h"

namespace engine {

namespace {
struct SilentRecord {
  std::vector<AudioPlay> plays;
  float listenerVolume = 1.0f;
  bool held = false;
};
SilentRecord& Record() {
  static SilentRecord r;
  return r;
}

std::unique_ptr<AudioBackend>& Slot() {
  static std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudio>();
  return backend;
}
}  // namespace

void SilentAudio::Play(const AudioPlay& play, const AudioClip&) { Record().plays.push_back(play); }
void SilentAudio::Stop(int) {}
void SilentAudio::SetListener(float volume, bool isHeld) {
  Record().listenerVolume = volume;
  Record().held = isHeld;
}
const std::vector<AudioPlay>& SilentAudio::plays() { return Record().plays; }
void SilentAudio::Clear() { Record() = SilentRecord(); }
float SilentAudio::listenerVolume() { return Record().listenerVolume; }
bool SilentAudio::held() { return Record().held; }

// Null puts the silent backend back, so the slot is never empty and backend() can dereference it
// unchecked.
void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
  // Voices playing now were the old backend's; they end with it.
  Slot() = backend ? std::move(backend) : std::make_unique<SilentAudio>();
}

AudioBackend& Audio::backend() { return *Slot(); }

int Audio::activeVoiceCount() {
  auto* sys = AudioSystem::Find();
  return sys ? sys->VoiceCount() : 0;
}

}  // namespace engine
