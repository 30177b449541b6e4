// The Ogg Vorbis decoder is compiled here, in a unit of its own, so its macros stay here. Other
// parts of the program that decode Ogg include <stb/stb_vorbis.h> with STB_VORBIS_HEADER_ONLY.
#include <stb/stb_vorbis.h>

#include "audio/sound_file.h"

namespace engine::audio {

bool ReadOggInfo(const std::string& path, SoundInfo& info, std::string& error) {
  int code = 0;
  stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &code, nullptr);
  if (!v) {
    error = path + ": not a readable Ogg Vorbis file (decoder error " + std::to_string(code) + ")";
    return false;
  }
  stb_vorbis_info vi = stb_vorbis_get_info(v);
  unsigned samples = stb_vorbis_stream_length_in_samples(v);
  stb_vorbis_close(v);
  if (vi.sample_rate == 0) {
    error = path + ": Ogg Vorbis stream without a sample rate";
    return false;
  }
  info.frequency = static_cast<int>(vi.sample_rate);
  info.channels = vi.channels;
  info.length = static_cast<float>(static_cast<double>(samples) / vi.sample_rate);
  return true;
}

}  // namespace engine::audio
