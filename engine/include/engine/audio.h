#pragma once
// Sound: clips, sources that play them, the listener, and the backend that makes them heard.
//
// Clips are assets with ids under "clips/" ("clips/CheckBoy"). Every clip is listed in
// content/audio/clips.json:
//   {"clips": {"clips/CheckBoy": {"file": "voice/CheckBoy.ogg", "length": 2.1}, ...}}
// "file" (relative to content/audio/, Ogg Vorbis or WAV) is optional; the length comes from the
// file when there is one and it can be read, else from "length". A spoken line may carry its
// "text" and its "voice" (the speaker) for the sound generator; the engine does not read them.
//
// Playback time: the engine keeps every voice's position itself, on scaled game time, whatever
// backend makes the sound. A paused game (time scale 0) or AudioListener::pause freezes every
// voice where it is, so a wait of a clip's length (scaled time too) stays in step with the
// sound. A voice plays length / |pitch| seconds of game time.
//
// A source has one main voice (clip, Play, Stop, isPlaying, loop) and any number of one-shots
// (PlayOneShot) that overlap each other and the main clip. Changing `clip` stops the main
// voice; Stop stops everything; disabling the source or deactivating its object stops it too.
//
// A runtime reset (a new test World) stops every voice, puts AudioListener back to volume 1
// unpaused, and empties SilentAudio's record.
#include <memory>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/object.h"

namespace engine {

class AudioClip : public Asset {
 public:
  std::string name;   // the last part of the id: "CheckBoy"
  float length = 0;   // seconds at pitch 1
  std::string file;   // content-relative path of the sound file, "" when there is none
  int frequency = 0;  // samples per second, 0 when not read from a file
  int channels = 0;

  // A clip made in code (tests, generated content), added to the asset database.
  static AudioClip* Create(const std::string& id, float length);
  // Loads "clips/<name>" through the manifest; null with `error` naming the id on failure.
  static AudioClip* Load(const std::string& id, std::string& error);
};

class AudioSource : public Behaviour {
 public:
  Ref<AudioClip> clip;
  bool playOnAwake = true;  // plays `clip` whenever the source is enabled
  bool loop = false;
  bool mute = false;  // a muted voice keeps its time and stays playing, unheard
  float volume = 1.0f;  // 0..1 (values outside are clamped when played)
  float pitch = 1.0f;   // playback speed; 2 plays a clip in half the time
  float spatialBlend = 0.0f;  // 0 = flat, 1 = fully placed at the object's position

  // Starts `clip` from its beginning on the main voice (restarting it when it plays). Nothing
  // happens without a clip; a disabled source logs a warning and stays silent.
  void Play();
  // Stops the main voice and every one-shot.
  void Stop();
  // Holds and resumes the main voice and the one-shots.
  void Pause();
  void UnPause();
  // Plays `oneShot` once at volume × volumeScale, overlapping whatever plays.
  void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);
  // True while the main voice plays (and is not paused); one-shots do not count.
  bool isPlaying() const;
  // Position of the main voice in the clip, in seconds.
  float time() const;
  void setTime(float seconds);
  // One-shots still sounding.
  int oneShotCount() const;

  void Reflect(Reflector& r) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnRemoved() override;

 private:
  friend class AudioSystem;
  struct Voice {
    int id = 0;
    Ref<AudioClip> clip;
    double position = 0;  // seconds into the clip
    double syncedAt = 0;  // game time `position` was last brought up to
    float volumeScale = 1;
    bool oneShot = false;
    bool paused = false;
    float sentGain = -1, sentPitch = -1;  // what the backend was last told
  };
  // Brings the voices up to the present game time and drops those that ended; const so that
  // the const queries answer for the present.
  void Sync() const;
  void StartVoice(AudioClip* c, float volumeScale, bool oneShot);
  void StopVoice(bool oneShots, bool main) const;
  Voice* mainVoice() const;
  mutable std::vector<Voice> voices_;
};

// The ear: global volume and pause. The component marks where it sits for the backend.
class AudioListener : public Behaviour {
 public:
  static inline float volume = 1.0f;  // 0..1, over every source
  static inline bool pause = false;   // holds every voice
};

// One voice starting, as the backend hears of it (and as the silent backend records it).
struct AudioPlay {
  int voice = 0;
  std::string clip;    // clip id
  std::string source;  // name of the source's object
  bool oneShot = false;
  float volume = 1;          // source volume × volume scale, 0..1
  float pitch = 1;
  bool mute = false;
  bool loop = false;
  float listenerVolume = 1;  // AudioListener::volume at the time
  float spatialBlend = 0;
  Vector3 position;          // the source's world position
  double time = 0;           // game time of the start
  float length = 0;          // clip length in seconds
  // The loudness a player hears: 0 when muted.
  float gain() const { return mute ? 0.0f : volume * listenerVolume; }
};

// Makes voices heard. The engine keeps time; the backend follows what it is told.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Play(const AudioPlay& play, const AudioClip& clip) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetPaused(int /*voice*/, bool /*paused*/) {}
  // Loudness (volume × scale, 0 when muted; before the listener volume) or pitch changed.
  virtual void Update(int /*voice*/, float /*gain*/, float /*pitch*/, Vector3 /*position*/) {}
  // The listener volume, and whether everything is held (listener pause or time scale 0).
  virtual void SetListener(float /*volume*/, bool /*held*/) {}
};

// The default backend: hears nothing, records every play. Tests and the sim read the record.
class SilentAudio : public AudioBackend {
 public:
  void Play(const AudioPlay& play, const AudioClip& clip) override;
  void Stop(int voice) override;
  void SetListener(float volume, bool held) override;

  // Every play since the runtime was last reset, in order.
  static const std::vector<AudioPlay>& plays();
  static void Clear();
  static float listenerVolume();  // as last told
  static bool held();
};

struct Audio {
  // Replaces the backend (the desktop game installs its own once at start). Null restores the
  // silent one. The backend lives across runtime resets.
  static void SetBackend(std::unique_ptr<AudioBackend> backend);
  static AudioBackend& backend();
  // Voices playing anywhere, one-shots included.
  static int activeVoiceCount();
};

}  // namespace engine
