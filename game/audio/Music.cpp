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
  // A duplicate on its way out leaves the instance with the player that survives.
  if (!Doomed() && instance.get() != this) {
    previous_ = instance;
    instance = this;
  }
  if (audioSource) oldVolume = audioSource->volume;
  Play(Type::LoadingSound);
}

void Music::OnDestroy() {
  // Enabled before its root found itself a duplicate: hand the instance back.
  if (instance.get() == this) instance = previous_;
}

bool Music::Doomed() const {
  for (engine::Transform* t = transform(); t; t = t->parent())
    if (t->gameObject()->destroyRequested()) return true;
  return false;
}

void Music::Play(Type type) {
  // Requests that reach a dying duplicate go to the player it took the instance from.
  if (Doomed() && previous_) {
    previous_->Play(type);
    return;
  }
  if (!audioSource) return;
  if (type != currentType || !audioSource->isPlaying()) StartRoutine(SwitchTo(type, ++latestRequest_));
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

engine::Routine Music::SwitchTo(Type type, unsigned request) {
  // Fade out in steps of 0.2 every 0.1 s of game time. A later request takes the fade over
  // from where it is, so the track asked for last is the one that plays.
  while (audioSource && audioSource->volume >= 0.1f) {
    if (request != latestRequest_) co_return;
    audioSource->volume -= 0.2f;
    co_await engine::WaitForSeconds{0.1f};
  }
  if (!audioSource || request != latestRequest_) co_return;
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
