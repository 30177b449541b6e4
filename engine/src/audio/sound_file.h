#pragma once
// Reading what a clip needs to know from its sound file: length, rate and channel count.
#include <string>

namespace engine::audio {

struct SoundInfo {
  float length = 0;  // seconds
  int frequency = 0;
  int channels = 0;
};

// By extension: ".ogg" (Vorbis) or ".wav" (PCM or float RIFF). False with `error` set when
// the file cannot be opened, is not in a known format, or is damaged.
bool ReadSoundInfo(const std::string& path, SoundInfo& info, std::string& error);
bool ReadOggInfo(const std::string& path, SoundInfo& info, std::string& error);
bool ReadWavInfo(const std::string& path, SoundInfo& info, std::string& error);

}  // namespace engine::audio
