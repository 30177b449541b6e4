// The sound files made at build time (tools/make_sounds) last exactly as long as the clip
// manifest says, so the game keeps the same timing with and without the synthesisers.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/audio.h"
#include "engine/content.h"
#include "game/game_world.h"
#include "support/temp_dir.h"

namespace {

TEST(SoundsTest, EveryMadeFileLastsItsListedLength) {
  gametest::GameWorld w;
  std::ifstream in(engine::Content::Path("audio/clips.json"));
  nlohmann::json manifest = nlohmann::json::parse(in);
  ASSERT_TRUE(manifest.contains("generated"));
  const auto folder = engine::Content::Path("audio/" + manifest["generated"].get<std::string>());
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no sound files made on this machine (no espeak-ng or sox)";
  int made = 0;
  for (auto& [id, entry] : manifest["clips"].items()) {
    if (entry.contains("file")) continue;
    std::string error;
    engine::AudioClip* clip = engine::AudioClip::Load(id, error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_FALSE(clip->file.empty()) << id << ": no file made";
    EXPECT_FLOAT_EQ(clip->length, entry["length"].get<float>()) << id;
    made += !clip->file.empty();
  }
  EXPECT_GT(made, 40);
  EXPECT_FALSE(w.log().Contains(engine::LogLevel::Warning, "clip")) << "a file that cannot be read";
}

// tools/make_sounds on a manifest of its own: with the synthesisers every file is exactly as long
// as listed (a line longer than its slot is sped up to fit); without them it makes nothing and
// says so in one warning, and the game keeps the listed lengths.
class MakeSoundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_ = engine::Content::Path("../tools/make_sounds");
    if (!std::filesystem::exists(tools_)) GTEST_SKIP() << "no tools/make_sounds beside the content folder";
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    // A folder made for this run alone: other checkouts on the machine run these tests at the same
    // time, and a shared one was emptied by the other run's clean-up halfway through this one's.
    dir_ = testsupport::MakeTempDir("sneakout-make-sounds-");
    std::filesystem::create_directories(dir_ / "audio");
    std::ofstream(dir_ / "audio/clips.json") << R"({"generated": "cache", "clips": {
      "clips/CheckBoy": {"length": 0.6}, "clips/DoorBell": {"length": 2.5}, "clips/Elsewhere": {"file": "x.wav", "length": 1},
      "clips/Spelt": {"length": 1.5, "voice": "boy", "text": "A line the manifest spells out."}}})";
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  int Run(const std::string& env) {
    std::string cmd = env + " python3 '" + tools_.string() + "' --content '" + dir_.string() + "' 2>'" + (dir_ / "err.txt").string() + "'";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string Errors() {
    std::ifstream in(dir_ / "err.txt");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::filesystem::path tools_, dir_;
};

TEST_F(MakeSoundsTest, FilesLastTheirListedLengths) {
  if (std::system("command -v espeak-ng >/dev/null 2>&1 && command -v sox >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no espeak-ng or sox";
  ASSERT_EQ(Run(""), 0) << Errors();
  for (auto [name, length] : {std::pair{"CheckBoy", 0.6f}, std::pair{"DoorBell", 2.5f}, std::pair{"Spelt", 1.5f}}) {
    const auto file = dir_ / "audio/cache" / (std::string(name) + ".wav");
    ASSERT_TRUE(std::filesystem::exists(file)) << name;
    // 16-bit mono: the data after a 44-byte header is two bytes a sample at 24000 a second.
    EXPECT_EQ(std::filesystem::file_size(file), 44u + static_cast<uintmax_t>(length * 24000 + 0.5f) * 2) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "audio/cache/Elsewhere.wav")) << "a clip with its own file is left alone";
}

TEST_F(MakeSoundsTest, WithoutTheSynthesisersItMakesNothingAndWarnsOnce) {
  // A PATH that holds python3 alone.
  std::filesystem::create_directories(dir_ / "bin");
  ASSERT_EQ(std::system(("ln -s \"$(python3 -c 'import sys; print(sys.executable)')\" '" + (dir_ / "bin/python3").string() + "'").c_str()), 0);
  EXPECT_EQ(Run("env PATH='" + (dir_ / "bin").string() + "'"), 0) << Errors();
  const std::string err = Errors();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("warning"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "audio/cache")) << err;
}

}  // namespace
