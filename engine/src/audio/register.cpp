#include "audio/audio_internal.h"
#include "engine/content.h"

namespace engine {

namespace {
// Clips may be loaded before any scene asks the registry for its types.
const bool kClipLoaderRegistered = (audio::RegisterClipLoader(), true);
}  // namespace

void RegisterAudioTypes(ComponentRegistry& r) {
  (void)kClipLoaderRegistered;
  audio::RegisterClipLoader();
  r.Register<AudioSource>("AudioSource")
      .Method("Play", &AudioSource::Play)
      .Method("Stop", &AudioSource::Stop)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause);
  r.Register<AudioListener>("AudioListener");
}

}  // namespace engine
