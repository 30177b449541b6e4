/*
 * Plays clips as voices whose positions are worked out from the engine's clock, without asking the
 * backend, so clips end at the same time whichever backend is set. Sync brings a source's voices
 * up to now and drops the ended ones; calls that read or change playback run it first, except a
 * plain Stop. StartVoice hands a voice to the backend and has AudioSystem track the source, whose
 * frame update then sends later gain, pitch and position changes until no voices are left.
 */
#include <algorithm>
#include <cmath>

#include "audio/audio_internal.h"
#include "engine/log.h"
#include "engine/trace.h"

namespace engine {

namespace {
constexpr double kEndSlack = 1e-5;  // float frame times summed; a clip ends on its last frame

bool Held() { return AudioListener::pause; }
}  // namespace

void AudioSource::Reflect(Reflector& r) {
  Behaviour::Reflect(r);
  r.field("clip", clip);
  r.field("playOnAwake", playOnAwake);
  r.field("loop", loop);
  r.field("mute", mute);
  r.field("volume", volume);
  r.field("pitch", pitch);
  r.field("spatialBlend", spatialBlend);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnRemoved() { Stop(); }

// Play stops the old main voice before it starts another, so the first match is the only one. The
// pointer goes into voices_, so call Sync before this and not while the pointer is in use.
AudioSource::Voice* AudioSource::mainVoice() const {
  for (Voice& v : voices_)
    if (!v.oneShot) return &v;
  return nullptr;
}

void AudioSource::Sync() const {
  const double now = Time::time;
  const bool held = Held();
  const double speed = std::fabs(static_cast<double>(pitch));
  bool ended = false;
  for (Voice& v : voices_) {
    // Pitch 2 moves a voice 1 second in half a second of clock time; a negative pitch counts by
    // its size, so the voice still reaches an end.
    if (!v.paused && !held) v.position += (now - v.syncedAt) * speed;
    // Moved on even while paused or held, so that the silent time is not added to the position on
    // resuming.
    v.syncedAt = now;
    AudioClip* c = v.clip.get();
    // The main voice plays `clip`: replacing or removing the clip ends it.
    if (!c || (!v.oneShot && c != clip.get())) {
      // Ids start at 1, so a negative one marks the voice as ended and still tells the loop below
      // which id to stop.
      v.id = -v.id;
      ended = true;
      continue;
    }
    double length = c->length;
    if (v.position < length - kEndSlack) continue;
    if (!v.oneShot && loop && length > 0) {
      // Keeps the overshoot: position 2.5 in a 2 second clip becomes 0.5. A remainder within the
      // slack of the end counts as a new start.
      v.position = std::fmod(v.position, length);
      if (v.position > length - kEndSlack) v.position = 0;
      continue;
    }
    if (!v.oneShot && loop) continue;  // an empty looping clip plays on, silent
    v.id = -v.id;
    ended = true;
  }
  if (!ended) return;
  for (Voice& v : voices_)
    if (v.id < 0) Audio::backend().Stop(-v.id);
  std::erase_if(voices_, [](const Voice& v) { return v.id < 0; });
}

void AudioSource::StartVoice(AudioClip* c, float volumeScale, bool oneShot) {
  AudioSystem& sys = AudioSystem::Get();
  // The backend gets the current listener state before the voice starts, not at the next frame
  // update.
  sys.SyncListener();
  Voice v;
  v.id = sys.NewVoiceId();
  v.clip = c;
  v.syncedAt = Time::time;
  v.volumeScale = volumeScale;
  v.oneShot = oneShot;
  voices_.push_back(v);
  sys.Track(this);

  AudioPlay p;
  p.voice = v.id;
  p.clip = c->id;
  p.source = name();
  p.oneShot = oneShot;
  // Only the source volume is capped at 1: volume 0.5 with scale 3 gives 1.5.
  p.volume = Mathf::Clamp01(volume) * std::max(0.0f, volumeScale);
  p.pitch = pitch;
  p.mute = mute;
  p.loop = !oneShot && loop;
  p.listenerVolume = Mathf::Clamp01(AudioListener::volume);
  p.spatialBlend = spatialBlend;
  p.position = transform()->position();
  p.time = Time::time;
  p.length = c->length;
  // Set on the stored copy, since v was copied into the list. FrameUpdate computes the gain in the
  // same way, so an unchanged voice compares equal and needs no update.
  voices_.back().sentGain = p.mute ? 0.0f : p.volume;
  voices_.back().sentPitch = p.pitch;
  Audio::backend().Play(p, *c);

  nlohmann::json fields = {{"clip", c->id}, {"source", name()}, {"mode", oneShot ? "oneshot" : "main"}};
  if (mute) fields["muted"] = true;
  Trace::Emit("sound", std::move(fields));
}

// Here 0 marks a voice for removal, as its id has already gone to the backend.
void AudioSource::StopVoice(bool oneShots, bool main) const {
  for (Voice& v : voices_)
    if (v.oneShot ? oneShots : main) {
      Audio::backend().Stop(v.id);
      v.id = 0;
    }
  std::erase_if(voices_, [](const Voice& v) { return v.id == 0; });
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source (" + name() + ")");
    return;
  }
  Sync();
  // Playing again restarts the main voice and leaves the one-shots running.
  StopVoice(false, true);
  if (clip) StartVoice(clip.get(), 1.0f, false);
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("PlayOneShot without a clip on " + name());
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source (" + name() + ")");
    return;
  }
  Sync();
  StartVoice(oneShot, volumeScale, true);
}

void AudioSource::Stop() { StopVoice(true, true); }

void AudioSource::Pause() {
  // Counts the time up to this moment while the voices still run; once they are marked paused,
  // Sync would drop it.
  Sync();
  for (Voice& v : voices_)
    if (!v.paused) {
      v.paused = true;
      Audio::backend().SetPaused(v.id, true);
    }
}

void AudioSource::UnPause() {
  // Moves syncedAt to now while the voices are still paused, so the pause itself is not counted as
  // playing time.
  Sync();
  for (Voice& v : voices_)
    if (v.paused) {
      v.paused = false;
      Audio::backend().SetPaused(v.id, false);
    }
}

bool AudioSource::isPlaying() const {
  Sync();
  Voice* v = mainVoice();
  return v && !v->paused;
}

float AudioSource::time() const {
  Sync();
  Voice* v = mainVoice();
  return v ? static_cast<float>(v->position) : 0.0f;
}

void AudioSource::setTime(float seconds) {
  Sync();
  if (Voice* v = mainVoice()) {
    float length = v->clip ? v->clip->length : 0.0f;
    // A time past the end lands on the length, where the next Sync ends the voice or, when
    // looping, wraps it to 0.
    v->position = Mathf::Clamp(seconds, 0.0f, length);
  }
}

int AudioSource::oneShotCount() const {
  Sync();
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.oneShot; }));
}

// ---- the system ----

AudioSystem::~AudioSystem() {
  for (auto& s : sources_)
    if (AudioSource* src = s.get()) src->Stop();
  // A reset runtime starts with a fresh ear and an empty record.
  AudioListener::volume = 1.0f;
  AudioListener::pause = false;
  SilentAudio::Clear();
}

void AudioSystem::Track(AudioSource* source) {
  for (auto& s : sources_)
    if (s.get() == source) return;
  sources_.push_back(source);
}

void AudioSystem::SyncListener() {
  float volume = Mathf::Clamp01(AudioListener::volume);
  // A time scale of 0 holds the backend as the pause flag does. The sent values start at -1, which
  // neither value can be, so the first call gets through.
  int held = (AudioListener::pause || Time::timeScale == 0.0f) ? 1 : 0;
  if (volume == sentVolume_ && held == sentHeld_) return;
  sentVolume_ = volume;
  sentHeld_ = held;
  Audio::backend().SetListener(volume, held == 1);
}

void AudioSystem::FrameUpdate(float) {
  SyncListener();
  for (auto& s : sources_) {
    AudioSource* src = s.get();
    if (!src) continue;
    // Sync can erase voices, so it must run before the loop over them starts.
    src->Sync();
    float gain = src->mute ? 0.0f : Mathf::Clamp01(src->volume);
    Vector3 at = src->transform()->position();
    for (auto& v : src->voices_) {
      float g = gain * std::max(0.0f, v.volumeScale);
      // A source with any spatial blend is sent every frame, because its position may have moved
      // and the last one sent is not kept.
      if (g != v.sentGain || src->pitch != v.sentPitch || src->spatialBlend > 0.0f) {
        v.sentGain = g;
        v.sentPitch = src->pitch;
        Audio::backend().Update(v.id, g, src->pitch, at);
      }
    }
  }
  // Erased after the loop to keep its iterators valid; a dropped source is tracked again by its
  // next StartVoice.
  std::erase_if(sources_, [](const Ref<AudioSource>& s) { return !s || s->voices_.empty(); });
}

int AudioSystem::VoiceCount() const {
  int n = 0;
  for (auto& s : sources_)
    if (AudioSource* src = s.get()) {
      // Without this, voices that ended since the last frame would be counted. Paused voices do
      // count.
      src->Sync();
      n += static_cast<int>(src->voices_.size());
    }
  return n;
}

}  // namespace engine
