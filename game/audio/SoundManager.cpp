/*
 * Plays effects on one channel and loops on another. Awake settles the single instance before
 * Start applies the stored preference. UpdateSetting turns that preference into the mute state of
 * both channels, so the play methods do not check it themselves.
 */
#include "audio/SoundManager.h"

#include "audio/ApplicationManager.h"
#include "engine/log.h"

namespace {
const char* kSoundKey = "sound_enabled";
}

void SoundManager::Reflect(engine::Reflector& r) {
  r.field("audioSource", audioSource);          // effects channel (AudioSource)
  r.field("loopAudioSource", loopAudioSource);  // looping channel (AudioSource)
  r.field("otherClips", otherClips);            // clip ids, in Others order
}

void SoundManager::Awake() {
  if (instance && instance.get() != this) {
    // A later scene's copy: the surviving one stays the single sound manager.
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
}

void SoundManager::Start() {
  if (instance.get() != this) return;
  UpdateSetting();
}

void SoundManager::Play(engine::AudioClip* clip) {
  if (!audioSource || !clip) return;
  // The channel is shared, so a pitch set by an earlier user is put back before the one-shot.
  audioSource->pitch = 1.0f;
  audioSource->PlayOneShot(clip);
}

engine::AudioClip* SoundManager::OtherClip(Others type) const {
  auto i = static_cast<size_t>(type);
  // An index past the list and an empty slot are treated alike: both are logged and give null,
  // which the callers assign as the clip.
  if (i >= otherClips.size() || !otherClips[i]) {
    engine::Log::Error("SoundManager has no clip for sound " + std::to_string(static_cast<int>(type)));
    return nullptr;
  }
  return otherClips[i].get();
}

void SoundManager::Play(Others type, float volume) {
  if (!audioSource) return;
  // The volume stays on the channel: after a click at 0.5, later one-shots play at 0.5 until
  // something changes it.
  audioSource->volume = volume;
  audioSource->clip = OtherClip(type);
  audioSource->Play();
}

void SoundManager::PlayLooping(Others type, float /*volume*/) {
  if (!loopAudioSource) return;
  loopAudioSource->volume = 0.25f;
  loopAudioSource->clip = OtherClip(type);
  loopAudioSource->Play();
}

void SoundManager::StopLooping() {
  if (loopAudioSource) loopAudioSource->Stop();
}

bool SoundManager::IsEnabled() { return ApplicationManager::GetBool(kSoundKey, true); }

void SoundManager::SetEnabled(bool enabled) {
  // The preference is stored first because UpdateSetting reads it back from the store.
  ApplicationManager::SetBool(kSoundKey, enabled);
  UpdateSetting();
}

void SoundManager::UpdateSetting() {
  const bool muted = !IsEnabled();
  if (audioSource) audioSource->mute = muted;
  if (loopAudioSource) loopAudioSource->mute = muted;
}
