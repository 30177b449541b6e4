/*
 * Decodes a sound file into 16-bit interleaved samples with one or two channels. DecodeSound
 * clears the result and picks a decoder by the file extension. The WAVE path walks the chunks
 * itself and converts through float; the Ogg path lets stb_vorbis decode the whole file and
 * averages in integers. Both fill the output only after their checks pass, so a false return
 * leaves it empty, with a message in error.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "desktop/openal_audio.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace desktop {
namespace {

// Reads little-endian whatever the host's byte order: 44 AC 00 00 gives 44100. The top byte is
// widened to unsigned first, as shifting it as an int could reach the sign bit.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool DecodeWav(const std::string& path, Pcm& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the sound file";
    return false;
  }
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
    error = path + ": not a RIFF WAVE file";
    return false;
  }
  int format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const unsigned char* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  while (pos + 8 <= d.size()) {
    uint32_t size = U32(&d[pos + 4]);
    size_t body = pos + 8;
    // The declared size can run past the end of the file, so the field checks and the data length
    // use this clamped value.
    size_t avail = std::min<size_t>(size, d.size() - body);
    if (std::memcmp(&d[pos], "fmt ", 4) == 0 && avail >= 16) {
      format = U16(&d[body]);
      channels = U16(&d[body + 2]);
      rate = U32(&d[body + 4]);
      bits = U16(&d[body + 14]);
      if (format == 0xFFFE && avail >= 26) format = U16(&d[body + 24]);  // extensible: the sub-format
    } else if (std::memcmp(&d[pos], "data", 4) == 0) {
      data = &d[body];
      dataSize = avail;  // a cut-off file keeps what it has
    }
    // RIFF pads chunks to an even length without counting the pad byte: a size of 5 moves on by 6.
    pos = body + size + (size & 1);
  }
  if (!format || !data) {
    error = path + ": WAVE file without " + std::string(!format ? "a format chunk" : "a data chunk");
    return false;
  }
  bool isFloat = format == 3 && bits == 32;
  if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !isFloat) {
    error = path + ": unsupported WAVE encoding (format " + std::to_string(format) + ", " + std::to_string(bits) +
            " bits); use PCM or 32-bit float";
    return false;
  }
  if (channels < 1 || rate == 0) {
    error = path + ": WAVE file with no channels or no sample rate";
    return false;
  }
  size_t bytes = static_cast<size_t>(bits / 8);
  // Whole frames only: 10 bytes of 16-bit stereo make 2 frames of 4 bytes, and the last 2 bytes
  // are dropped.
  size_t frames = dataSize / (bytes * static_cast<size_t>(channels));
  int outChannels = std::min(channels, 2);
  out.frequency = static_cast<int>(rate);
  out.channels = outChannels;
  out.samples.assign(frames * static_cast<size_t>(outChannels), 0);
  auto sample = [&](size_t frame, int ch) -> float {
    const unsigned char* p = data + (frame * static_cast<size_t>(channels) + static_cast<size_t>(ch)) * bytes;
    switch (bits) {
      // 8-bit WAVE samples are unsigned with silence at 128, unlike the wider ones: 0 becomes -1.0
      // and 128 becomes 0.0.
      case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
      case 16: return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
      case 24: {
        // Loads the three bytes into the top of the word, then shifts back down to spread the
        // sign: FF FF FF becomes -256, then -1.
        int32_t v = static_cast<int32_t>((p[0] << 8) | (p[1] << 16) | (static_cast<uint32_t>(p[2]) << 24)) >> 8;
        return static_cast<float>(v) / 8388608.0f;
      }
      default: {
        uint32_t u = U32(p);
        if (isFloat) {
          float f;
          std::memcpy(&f, &u, 4);
          return f;
        }
        return static_cast<float>(static_cast<int32_t>(u)) / 2147483648.0f;
      }
    }
  };
  for (size_t f = 0; f < frames; ++f)
    for (int oc = 0; oc < outChannels; ++oc) {
      // More than two channels: the even ones go left, the odd ones right.
      float s = 0;
      int n = 0;
      for (int ch = oc; ch < channels; ch += outChannels) s += sample(f, ch), ++n;
      // Averaging keeps full-scale channels in range; the clamp is for float files, whose samples
      // may exceed 1.0 and would not fit in 16 bits.
      s = std::clamp(s / static_cast<float>(n), -1.0f, 1.0f);
      out.samples[f * static_cast<size_t>(outChannels) + static_cast<size_t>(oc)] = static_cast<int16_t>(s * 32767.0f);
    }
  return true;
}

bool DecodeOgg(const std::string& path, Pcm& out, std::string& error) {
  int channels = 0, rate = 0;
  short* data = nullptr;
  // Returns the samples per channel, or a negative number on failure; the buffer comes from malloc
  // and must be freed here.
  int frames = stb_vorbis_decode_filename(path.c_str(), &channels, &rate, &data);
  if (frames < 0 || !data || channels < 1) {
    if (data) free(data);
    error = path + ": not a readable Ogg Vorbis file";
    return false;
  }
  int outChannels = std::min(channels, 2);
  out.frequency = rate;
  out.channels = outChannels;
  out.samples.assign(static_cast<size_t>(frames) * static_cast<size_t>(outChannels), 0);
  for (int f = 0; f < frames; ++f)
    for (int oc = 0; oc < outChannels; ++oc) {
      int s = 0, n = 0;
      for (int ch = oc; ch < channels; ch += outChannels) s += data[f * channels + ch], ++n;
      out.samples[static_cast<size_t>(f * outChannels + oc)] = static_cast<int16_t>(s / n);
    }
  free(data);
  return true;
}

}  // namespace

bool DecodeSound(const std::string& path, Pcm& out, std::string& error) {
  out = Pcm{};
  std::string ext = std::filesystem::path(path).extension().string();
  // tolower needs a non-negative value, hence the unsigned char; ".WAV" is accepted too.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".wav") return DecodeWav(path, out, error);
  if (ext == ".ogg") return DecodeOgg(path, out, error);
  error = path + ": unknown sound format \"" + ext + "\" (expected .ogg or .wav)";
  return false;
}

}  // namespace desktop
