/*
 * Picks a reader by file extension and works out a WAV's length, rate and channel count from its
 * chunk headers, without reading the samples. The chunks are walked in file order until "data",
 * and "fmt " must come before it because the length is the data size divided by the format's byte
 * rate. On failure the caller's info stays as it was.
 */
#include "audio/sound_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace engine::audio {

namespace {
// Puts the bytes together low one first, as RIFF stores them, so the result is the same on a host
// of either byte order.
uint32_t U32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

bool ReadWavInfo(const std::string& path, SoundInfo& info, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open file";
    return false;
  }
  std::error_code ec;
  // On failure file_size returns the largest value, so the data chunk's own stated size then
  // decides the length.
  const uint64_t fileSize = std::filesystem::file_size(path, ec);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12) || std::string(reinterpret_cast<char*>(head), 4) != "RIFF" ||
      std::string(reinterpret_cast<char*>(head) + 8, 4) != "WAVE") {
    error = path + ": not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  uint32_t byteRate = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  bool haveFormat = false;
  uint64_t offset = 12;
  while (true) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) {
      error = path + ": WAV file ends before its \"data\" chunk";
      return false;
    }
    offset += 8;
    std::string id(reinterpret_cast<char*>(chunk), 4);
    uint32_t size = U32(chunk + 4);
    if (id == "fmt ") {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) {
        error = path + ": damaged \"fmt \" chunk";
        return false;
      }
      channels = U16(fmt + 2);
      rate = U32(fmt + 4);
      byteRate = U32(fmt + 8);
      haveFormat = true;
      // Past the 16 bytes already read, skip the rest of the chunk and the pad byte RIFF puts
      // after an odd size: size 18 skips 2, size 19 skips 4.
      in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
    } else if (id == "data") {
      if (!haveFormat || byteRate == 0 || channels == 0) {
        error = path + ": WAV \"data\" before a usable \"fmt \" chunk";
        return false;
      }
      // A file cut short still plays what it holds.
      uint64_t held = fileSize > offset ? fileSize - offset : 0;
      uint64_t bytes = std::min<uint64_t>(size, held);
      // 88200 bytes at a byte rate of 176400 give 0.5 seconds.
      info.length = static_cast<float>(static_cast<double>(bytes) / byteRate);
      info.frequency = static_cast<int>(rate);
      info.channels = channels;
      return true;
    } else {
      in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
    }
    offset += size + (size & 1);
    if (!in) {
      error = path + ": damaged WAV chunk \"" + id + "\"";
      return false;
    }
  }
}

bool ReadSoundInfo(const std::string& path, SoundInfo& info, std::string& error) {
  std::string ext = std::filesystem::path(path).extension().string();
  // Makes ".WAV" match ".wav"; the unsigned char parameter keeps bytes above 127 from reaching
  // tolower as negative values, which it does not accept.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".ogg") return ReadOggInfo(path, info, error);
  if (ext == ".wav") return ReadWavInfo(path, info, error);
  error = path + ": unknown sound format \"" + ext + "\" (expected .ogg or .wav)";
  return false;
}

}  // namespace engine::audio
