/*
 * Plays the engine's clips through OpenAL. Open or OpenLoopback makes the device and its context
 * current; Play then gets the clip's samples from Buffer, which keeps them per file, and starts a
 * source stored under the engine's voice number. Stop, SetPaused and Update look the voice up by
 * that number and ignore one they do not find, as with a clip that was silent or has ended. A
 * voice can be silenced by its own pause or by the hold on all sound, and it runs only when
 * neither applies.
 */
#include "desktop/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>

#include "engine/content.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace desktop {

// Serves for directions as well as points: (1, 2, 3) becomes (1, 2, -3).
AlPoint ToAl(engine::Vector3 v) { return {v.x, v.y, -v.z}; }

namespace {

// A context on `device`, made current with the house's distance model; when that fails the
// device is closed again and `error` is `failure`.
ALCcontext* MakeCurrentContext(ALCdevice* device, const ALCint* attributes, const char* failure, std::string& error) {
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    // The context goes first, because a device that still has one cannot be closed.
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    error = failure;
    return nullptr;
  }
  // Her steps and voice fade with distance like a voice in a house: full within 1.5 units.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return context;
}

}  // namespace

// Opens the default device. Lack of HRTF is no failure: it gives a warning and ordinary sound, and
// `error` is set only when null is returned.
std::unique_ptr<OpenAlAudio> OpenAlAudio::Open(std::string& error, bool hrtf) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    error = "no sound device";
    return nullptr;
  }
  // Headphone sound (HRTF) where the library offers it; the plain stereo pan otherwise.
  bool canHrtf = alcIsExtensionPresent(device, "ALC_SOFT_HRTF") == ALC_TRUE;
  // Pairs of name and value, ended by 0. They are passed only when the extension is there;
  // otherwise the device keeps its defaults.
  const ALCint attributes[] = {ALC_HRTF_SOFT, hrtf ? ALC_TRUE : ALC_FALSE, 0};
  ALCcontext* context = MakeCurrentContext(device, canHrtf ? attributes : nullptr, "the sound device gave no context", error);
  if (!context) return nullptr;
  std::unique_ptr<OpenAlAudio> a(new OpenAlAudio());
  a->device_ = device;
  a->context_ = context;
  if (canHrtf) {
    ALCint status = ALC_FALSE;
    // The request is only a wish, so the device is asked what it really does.
    alcGetIntegerv(device, ALC_HRTF_SOFT, 1, &status);
    a->hrtf_ = status == ALC_TRUE;
  }
  if (hrtf && !a->hrtf_) engine::Log::Warning("sound: this sound device offers no headphone (HRTF) sound");
  return a;
}

// Opens a device that plays to no speaker: its sound is mixed into memory, and moves on only as
// Render asks for frames.
std::unique_ptr<OpenAlAudio> OpenAlAudio::OpenLoopback(std::string& error, int frequency) {
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    error = "the sound library has no loopback device";
    return nullptr;
  }
  // An extension function has to be looked up at run time; a missing one is treated like a device
  // that would not open.
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  ALCdevice* device = open ? open(nullptr) : nullptr;
  if (!device) {
    error = "the loopback device would not open";
    return nullptr;
  }
  // Two floats per frame, which is the layout Render's buffer relies on.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, frequency, ALC_HRTF_SOFT, ALC_FALSE, 0};
  ALCcontext* context = MakeCurrentContext(device, attributes, "the loopback device gave no context", error);
  if (!context) return nullptr;
  std::unique_ptr<OpenAlAudio> a(new OpenAlAudio());
  a->device_ = device;
  a->context_ = context;
  a->loopback_ = true;
  a->frequency_ = frequency;
  return a;
}

// Returns left and right samples in turn, so 480 frames give 960 floats. On an ordinary device the
// result is silence of that length, and for zero or fewer frames it is empty.
std::vector<float> OpenAlAudio::Render(int frames) {
  std::vector<float> out(static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
  if (!loopback_ || frames <= 0) return out;
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(static_cast<ALCdevice*>(device_), "alcRenderSamplesSOFT"));
  if (render) render(static_cast<ALCdevice*>(device_), out.data(), frames);
  return out;
}

// True only when the device ends up in the state asked for. If it cannot be reset, `hrtf_` keeps
// its former value.
bool OpenAlAudio::SetHrtf(bool on) {
  auto* device = static_cast<ALCdevice*>(device_);
  if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF") != ALC_TRUE) return false;
  auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device, "alcResetDeviceSOFT"));
  if (!reset) return false;
  // A loopback device must be told its format again.
  const ALCint plain[] = {ALC_HRTF_SOFT, on ? ALC_TRUE : ALC_FALSE, 0};
  const ALCint loopback[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                             ALC_FREQUENCY, frequency_, ALC_HRTF_SOFT, on ? ALC_TRUE : ALC_FALSE, 0};
  if (!reset(device, loopback_ ? loopback : plain)) return false;
  ALCint status = ALC_FALSE;
  alcGetIntegerv(device, ALC_HRTF_SOFT, 1, &status);
  hrtf_ = status == ALC_TRUE;
  return hrtf_ == on;
}

// Acts only when the saved setting differs from the last one seen, so it can be called often. Any
// value but 1 counts as off.
void OpenAlAudio::FollowSavedHrtf() {
  int saved = engine::Prefs::GetInt("hrtf_enabled", 0) == 1 ? 1 : 0;
  if (saved == savedHrtf_) return;
  bool first = savedHrtf_ < 0;
  // Stored before the switch is tried, so a refusal is logged once and not on every call.
  savedHrtf_ = saved;
  if (first) return;  // the device was opened with it
  // Only a refused "on" earns the warning. Turning it off on a device without HRTF also returns
  // false, but the log then simply says off.
  if (!SetHrtf(saved == 1) && saved == 1)
    engine::Log::Warning("sound: this sound device offers no headphone (HRTF) sound");
  else
    engine::Log::Info(std::string("sound: headphone (HRTF) sound ") + (hrtf_ ? "on" : "off"));
}

// Lists the voices that are playing or paused, as OpenAL itself reports them. Positions are in
// OpenAL's space, with z turned.
std::vector<OpenAlAudio::SourceState> OpenAlAudio::Sources() const {
  std::vector<SourceState> out;
  for (const auto& [id, v] : voices_) {
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED || state == AL_INITIAL) continue;
    SourceState s;
    s.voice = id;
    s.clip = v.clip;
    s.source = v.object;
    ALint relative = AL_FALSE;
    alGetSourcei(v.source, AL_SOURCE_RELATIVE, &relative);
    s.placed = relative == AL_FALSE;
    alGetSource3f(v.source, AL_POSITION, &s.position.x, &s.position.y, &s.position.z);
    alGetSourcef(v.source, AL_GAIN, &s.gain);
    out.push_back(s);
  }
  return out;
}

AlPoint OpenAlAudio::EarPosition() const {
  AlPoint p{};
  alGetListener3f(AL_POSITION, &p.x, &p.y, &p.z);
  return p;
}

// Sources go before buffers, since OpenAL will not delete a buffer still attached to a source. The
// context must stay current until both are gone.
OpenAlAudio::~OpenAlAudio() {
  for (auto& [id, v] : voices_) {
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }
  for (auto& [file, b] : buffers_)
    if (b) alDeleteBuffers(1, &b);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
}

// Returns the clip's buffer, decoding on first use, or 0 for silence. The 0 is stored as well, so
// a file that cannot be decoded is tried and warned about once.
unsigned OpenAlAudio::Buffer(const engine::AudioClip& clip) {
  if (clip.file.empty()) return 0;
  auto it = buffers_.find(clip.file);
  if (it != buffers_.end()) return it->second;
  ALuint buffer = 0;
  Pcm pcm;
  std::string error;
  if (!DecodeSound(engine::Content::Path(clip.file).string(), pcm, error)) {
    engine::Log::Warning("sound: " + error + "; " + clip.id + " plays silently");
  } else if (!pcm.samples.empty()) {
    alGenBuffers(1, &buffer);
    // OpenAL takes the size in bytes: 1000 samples of 16 bits are 2000.
    alBufferData(buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
                 static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)), pcm.frequency);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      buffer = 0;
    }
  }
  buffers_[clip.file] = buffer;
  return buffer;
}

// Frees the sources that have played out. Only stopped ones go: a voice begun during a hold has
// not started yet and must survive until the hold ends.
void OpenAlAudio::Reap() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    ALint state = AL_STOPPED;
    alGetSourcei(it->second.source, AL_SOURCE_STATE, &state);
    if (state == AL_STOPPED) {
      alDeleteSources(1, &it->second.source);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

void OpenAlAudio::Play(const engine::AudioPlay& play, const engine::AudioClip& clip) {
  // OpenAL has a limited number of sources, so ended ones are given back before a new one is asked
  // for.
  Reap();
  ALuint buffer = Buffer(clip);
  if (!buffer) return;
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return;  // out of voices: this one goes unheard
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(source, AL_GAIN, play.mute ? 0.0f : play.volume);
  // OpenAL accepts only a pitch above zero, so 0 becomes 0.01.
  alSourcef(source, AL_PITCH, std::clamp(play.pitch, 0.01f, 8.0f));
  alSourcei(source, AL_LOOPING, play.loop ? AL_TRUE : AL_FALSE);
  // A source with any spatial blend sounds from its place (OpenAL's space is the engine's with
  // z turned round); the others sound at the ear.
  bool spatial = play.spatialBlend > 0;
  // A relative source at (0, 0, 0) sits at the ear and moves with it.
  alSourcei(source, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
  AlPoint at = spatial ? ToAl(play.position) : AlPoint{0, 0, 0};
  alSource3f(source, AL_POSITION, at.x, at.y, at.z);
  // With the inverse distance model the gain is 1 up to 1.5 units, 1.5 / 3 = 0.5 at 3, and 1.5 /
  // 30 = 0.05 from 30 on. A rolloff of 0 leaves the other sounds at full gain.
  alSourcef(source, AL_REFERENCE_DISTANCE, 1.5f);
  alSourcef(source, AL_MAX_DISTANCE, 30.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, spatial ? 1.0f : 0.0f);
  if (play.pitch < 0) {  // backwards play: start from the end is not supported; stay silent
    alDeleteSources(1, &source);
    return;
  }
  // Not marked as paused even during a hold, so that SetListener starts it when the hold ends.
  voices_[play.voice] = {source, false, spatial, clip.id, play.source};
  if (held_)
    alSourcePause(source);  // paused sources start at the beginning when resumed
  else
    alSourcePlay(source);
}

void OpenAlAudio::Stop(int voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  alSourceStop(it->second.source);
  alDeleteSources(1, &it->second.source);
  voices_.erase(it);
}

// The wish is recorded even during a hold. Resuming then makes no sound yet; SetListener reads the
// flag later and starts the voice.
void OpenAlAudio::SetPaused(int voice, bool paused) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  it->second.paused = paused;
  if (paused)
    alSourcePause(it->second.source);
  else if (!held_)
    alSourcePlay(it->second.source);
}

void OpenAlAudio::Update(int voice, float gain, float pitch, engine::Vector3 position) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  alSourcef(it->second.source, AL_GAIN, std::max(0.0f, gain));
  // Zero or a negative pitch leaves the last one in place.
  if (pitch > 0) alSourcef(it->second.source, AL_PITCH, std::clamp(pitch, 0.01f, 8.0f));
  if (it->second.spatial) {
    AlPoint at = ToAl(position);
    alSource3f(it->second.source, AL_POSITION, at.x, at.y, at.z);
  }
}

// OpenAL wants forward and up as six floats in that order. Both are turned like the position, so
// that directions agree with the sources.
void OpenAlAudio::SetEar(engine::Vector3 position, engine::Vector3 forward, engine::Vector3 up) {
  AlPoint p = ToAl(position), f = ToAl(forward), u = ToAl(up);
  const ALfloat orientation[] = {f.x, f.y, f.z, u.x, u.y, u.z};
  alListener3f(AL_POSITION, p.x, p.y, p.z);
  alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlAudio::SetListener(float volume, bool held) {
  alListenerf(AL_GAIN, std::clamp(volume, 0.0f, 1.0f));
  // Needed because playing a source that already plays starts it over: without this, every call
  // that only sets the volume would restart the voices.
  if (held == held_) return;
  held_ = held;
  for (auto& [id, v] : voices_) {
    // A voice paused on its own stays paused when the hold ends.
    if (v.paused) continue;
    if (held)
      alSourcePause(v.source);
    else
      alSourcePlay(v.source);
  }
}

}  // namespace desktop
