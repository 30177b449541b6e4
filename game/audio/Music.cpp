#include "audio/Music.h"

#include "audio/ApplicationManager.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/trace.h"

namespace {
const char* kMusicKey = "music_enabled";
const char* kVibrationKey = "vibration_enabled";

std::string TypeName(Music::Type t) {
  const auto& names = engine::EnumNames<Music::Type>::names();
  auto i = static_cast<size_t>(t);
  return i < names.size() ? names[i] : std::to_string(static_cast<int>(t));
}
}  // namespace

void Music::Reflect(engine::Reflector& r) {
  r.field("audioSource", audioSource);  // the music channel (AudioSource)
  r.field("musicClips", musicClips);    // four clip ids, in Type order
}

void Music::OnEnable() {
  instance = this;
  if (audioSource) oldVolume = audioSource->volume;
  Play(Type::LoadingSound);
}

void Music::Play(Type type) {
  if (!audioSource) return;
  if (type != currentType || !audioSource->isPlaying()) StartRoutine(SwitchTo(type));
}

void Music::Play() { Play(currentType); }

void Music::Stop() {
  if (audioSource) audioSource->Stop();
}

void Music::PlayRendomMusic() {
  // Only the outdoor and kitchen tracks are background variety.
  Play(static_cast<Type>(engine::Random::Range(static_cast<int>(Type::BirdsSound),
                                               static_cast<int>(Type::KitchenSound) + 1)));
}

engine::Routine Music::SwitchTo(Type type) {
  // Fade out in steps of 0.2 every 0.1 s of game time.
  while (audioSource && audioSource->volume >= 0.1f) {
    audioSource->volume -= 0.2f;
    co_await engine::WaitForSeconds{0.1f};
  }
  if (!audioSource) co_return;
  audioSource->Stop();
  currentType = type;
  auto index = static_cast<size_t>(type);
  if (index < musicClips.size()) {
    audioSource->clip = musicClips[index];
  } else {
    engine::Log::Error("Music has no clip for track " + TypeName(type));
    audioSource->clip = nullptr;
  }
  // With music off the track stays selected, silent, at the faded volume.
  if (IsEnabled()) {
    audioSource->Play();
    audioSource->volume = oldVolume;
    engine::Trace::Emit("music", {{"track", TypeName(type)}});
  }
}

bool Music::IsEnabled() { return ApplicationManager::GetBool(kMusicKey, true); }

void Music::SetEnabled(bool enabled, bool updateMusic) {
  ApplicationManager::SetBool(kMusicKey, enabled);
  if (updateMusic) UpdateSetting();
}

void Music::UpdateSetting() {
  if (!audioSource) return;
  if (IsEnabled()) {
    Play(currentType);
  } else {
    audioSource->Stop();
  }
}

bool Music::IsVibrationEnabled() { return ApplicationManager::GetBool(kVibrationKey, true); }

void Music::SetVibrationEnabled(bool enabled, bool updateMusic) {
  ApplicationManager::SetBool(kVibrationKey, enabled);
  if (updateMusic) UpdateVibrationSetting();
}

void Music::UpdateVibrationSetting() { ApplicationManager::isVibrationOnoff = IsVibrationEnabled(); }
