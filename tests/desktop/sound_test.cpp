// Sound files the desktop plays: WAV in its common encodings and Ogg; broken files give a clear
// error (the clip then plays silently) and never crash.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "desktop/openal_audio.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Builds small sound files byte by byte, writes them to a temporary folder and checks what
// desktop::DecodeSound makes of them. Wav returns a whole file in memory, the fixture's Write puts
// it on disk and hands back the path, and DecodeSound fills a Pcm or an error text from that path.
// The tests cover encodings it must accept, a data chunk shorter than declared, and files it must
// refuse.
std::string Wav(int format, int channels, int rate, int bits, const std::string& data, bool cutShort = false) {
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string fmt = u16(static_cast<uint16_t>(format)) + u16(static_cast<uint16_t>(channels)) + u32(static_cast<uint32_t>(rate)) +
                    u32(static_cast<uint32_t>(rate * channels * bits / 8)) + u16(static_cast<uint16_t>(channels * bits / 8)) +
                    u16(static_cast<uint16_t>(bits));
  // A cut-off file claims 100 bytes more than follow: with 5 bytes of data the chunk declares 105.
  // The RIFF size below still counts the bytes really there.
  uint32_t declared = static_cast<uint32_t>(data.size()) + (cutShort ? 100u : 0u);
  std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32(declared) + data;
  return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

class SoundDecodeTest : public ::testing::Test {
 protected:
  fs::path dir = testsupport::MakeTempDir(std::string("sneakout-sound-") +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-");
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& bytes) {
    auto p = dir / name;
    // The temporary stream dies at the end of this statement, which flushes and closes the file
    // before the decoder opens it. Binary mode keeps a 0x0A byte inside the samples from being
    // rewritten as a line ending.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
};

TEST_F(SoundDecodeTest, WavEncodingsBecomeSixteenBitSamples) {
  struct Case {
    const char* name;
    int format, channels, bits;
    std::string data;
    std::vector<int16_t> expected;
    int outChannels;
  };
  float half = 0.5f, minusOne = -1.0f;
  std::string floats(8, '\0');
  std::memcpy(floats.data(), &half, 4);
  std::memcpy(floats.data() + 4, &minusOne, 4);
  // Most samples stand for half of full scale: 0x4000 is 16384 of 32768, and unsigned 8-bit 0xC0
  // is 192, which is 64 of 128 above the silent 0x80. The explicit string lengths are needed
  // because a plain literal would end at its first zero byte.
  const Case cases[] = {
      {"16-bit stereo", 1, 2, 16, std::string("\x00\x40\x00\xC0", 4), {16383, -16383}, 2},
      {"8-bit mono, unsigned", 1, 1, 8, std::string("\x80\xC0", 2), {0, 16383}, 1},
      {"24-bit mono", 1, 1, 24, std::string("\x00\x00\x40", 3), {16383}, 1},
      {"32-bit float mono", 3, 1, 32, floats, {16383, -32767}, 1},
      {"four channels mixed to two", 1, 4, 16, std::string("\x00\x40\x00\x00\x00\x40\x00\x00", 8), {16383, 0}, 2},
  };
  for (const Case& c : cases) {
    desktop::Pcm pcm;
    std::string error;
    ASSERT_TRUE(desktop::DecodeSound(Write("a.wav", Wav(c.format, c.channels, 22050, c.bits, c.data)), pcm, error))
        << c.name << ": " << error;
    EXPECT_EQ(pcm.frequency, 22050) << c.name;
    EXPECT_EQ(pcm.channels, c.outChannels) << c.name;
    ASSERT_EQ(pcm.samples.size(), c.expected.size()) << c.name;
    // The tolerance of 2 lets a decoder scale by 32767 or 32768, since half is then 16383 or
    // 16384.
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(pcm.samples[i], c.expected[i], 2) << c.name << " #" << i;
  }
}

TEST_F(SoundDecodeTest, CutOffWavKeepsTheSamplesItHas) {
  desktop::Pcm pcm;
  std::string error;
  ASSERT_TRUE(desktop::DecodeSound(Write("cut.wav", Wav(1, 1, 8000, 16, std::string("\x00\x40\x00\x40\x00", 5), true)), pcm, error))
      << error;
  EXPECT_EQ(pcm.samples.size(), 2u);  // the odd trailing byte is no sample
}

TEST_F(SoundDecodeTest, BrokenFilesGiveAnErrorNamingTheFile) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    const char* says;
  };
  // The header takes 12 bytes for RIFF and WAVE and 24 for the fmt chunk, so keeping 36 bytes cuts
  // the file just before "data".
  const Case cases[] = {
      {"not RIFF", "x.wav", "hello, not a sound", "not a RIFF WAVE file"},
      {"no data chunk", "nodata.wav", Wav(1, 1, 8000, 16, "").substr(0, 36), "without a data chunk"},
      {"compressed WAV", "adpcm.wav", Wav(2, 1, 8000, 4, "abcd"), "unsupported WAVE encoding"},
      {"zero channels", "none.wav", Wav(1, 0, 8000, 16, "ab"), "no channels"},
      {"garbage Ogg", "bad.ogg", "OggS but not really", "not a readable Ogg Vorbis file"},
      {"unknown format", "music.mp3", "ID3", "unknown sound format"},
  };
  for (const Case& c : cases) {
    desktop::Pcm pcm;
    std::string error;
    std::string path = Write(c.file, c.bytes);
    EXPECT_FALSE(desktop::DecodeSound(path, pcm, error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.file), std::string::npos) << c.name << ": " << error;
    // A refused file must leave no samples behind, so a caller can't play half a result.
    EXPECT_TRUE(pcm.samples.empty()) << c.name;
  }
  desktop::Pcm pcm;
  std::string error;
  EXPECT_FALSE(desktop::DecodeSound((dir / "missing.wav").string(), pcm, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
