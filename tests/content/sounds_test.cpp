// The sound files made at build time (tools/make_sounds) last exactly as long as the clip
// manifest says, so the game keeps the same timing with and without the synthesisers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/audio.h"
#include "engine/content.h"
#include "game/game_world.h"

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

}  // namespace
