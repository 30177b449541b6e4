// Positional sound through OpenAL on a loopback device (mixed into memory, so no sound card is
// needed): a placed source is heard on its own side of the ear and a flat one in the middle;
// in the house her steps, her voice and the dog's bark are sources placed where they are.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "desktop/openal_audio.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/prefs.h"
#include "enemy/FemaleAI.h"
#include "game_world.h"
#include "support/temp_dir.h"
#include "tasks/DogController.h"

namespace fs = std::filesystem;
using engine::Vector3;

namespace {

constexpr int kRate = 22050;

// A second of a 440 Hz tone, mono 16-bit.
std::string ToneWav() {
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  std::string data;
  for (int i = 0; i < kRate; ++i) {
    auto s = static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * 440 * i / kRate));
    data += u16(static_cast<uint16_t>(s));
  }
  std::string fmt = u16(1) + u16(1) + u32(kRate) + u32(kRate * 2) + u16(2) + u16(16);
  std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32(static_cast<uint32_t>(data.size())) + data;
  return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

struct Loudness {
  double left = 0, right = 0;
};

Loudness Measure(const std::vector<float>& stereo) {
  Loudness l;
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    l.left += stereo[i] * stereo[i];
    l.right += stereo[i + 1] * stereo[i + 1];
  }
  return l;
}

std::unique_ptr<desktop::OpenAlAudio> Loopback(int rate = kRate) {
  std::string error;
  auto al = desktop::OpenAlAudio::OpenLoopback(error, rate);
  EXPECT_NE(al, nullptr) << error;
  return al;
}

TEST(PositionalSound, APlacedSourceIsHeardOnItsSideAndAFlatOneInTheMiddle) {
  gametest::GameWorld world;
  fs::path dir = testsupport::MakeTempDir("sneakout-tone-"), file = dir / "tone.wav";
  std::ofstream(file, std::ios::binary) << ToneWav();
  engine::AudioClip* tone = engine::AudioClip::Create("clips/TestTone", 1.0f);
  tone->file = file.string();

  struct Case {
    const char* name;
    Vector3 at;       // engine space; the ear at the origin looking along +z
    float spatial;
    int side;         // +1 louder on the right, -1 on the left, 0 even
  };
  const Case cases[] = {
      {"to his right", {3, 0, 0}, 1, +1},
      {"to his left", {-3, 0, 0}, 1, -1},
      {"right ahead", {0, 0, 3}, 1, 0},
      {"to his right but flat", {3, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto al = Loopback();
    ASSERT_NE(al, nullptr);
    al->SetEar({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    engine::AudioPlay play;
    play.voice = 1;
    play.clip = tone->id;
    play.spatialBlend = c.spatial;
    play.position = c.at;
    al->Play(play, *tone);
    Loudness l = Measure(al->Render(kRate / 4));
    ASSERT_GT(l.left + l.right, 1.0) << "nothing was heard";
    double ratio = l.right / std::max(l.left, 1e-9);
    if (c.side > 0) EXPECT_GT(ratio, 2.0);
    if (c.side < 0) EXPECT_LT(ratio, 0.5);
    if (c.side == 0) EXPECT_NEAR(ratio, 1.0, 0.1);
  }
  fs::remove_all(dir);
}

// The house with the tutorial done, so that she keeps her timetable: she walks to the sink,
// and at 15 s before her check she speaks; the dog barks once asked.
TEST(PositionalSound, HerStepsHerVoiceAndTheDogSoundFromWhereTheyAre) {
  gametest::GameWorld world;
  auto owned = Loopback();
  ASSERT_NE(owned, nullptr);
  desktop::OpenAlAudio* al = owned.get();
  engine::Audio::SetBackend(std::move(owned));
  engine::Prefs::SetInt("isTutorial", 1);
  ASSERT_TRUE(world.LoadScene("GamePlay")) << world.error();
  world.Step(2);
  auto* mother = engine::FindObjectOfType<FemaleAI>(true);
  auto* dog = engine::FindObjectOfType<DogController>(true);
  ASSERT_NE(mother, nullptr);
  ASSERT_NE(dog, nullptr);
  const std::map<std::string, engine::SceneObject*> placedAt = {{mother->gameObject()->name(), mother->gameObject()},
                                                                {dog->gameObject()->name(), dog->gameObject()}};
  std::set<std::string> heard;  // "<object> <clip>" of the placed sources
  int frame = 0;
  auto check = [&] {
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    engine::Transform* ear = cam->transform();
    al->SetEar(ear->position(), ear->forward(), ear->up());
    desktop::AlPoint e = al->EarPosition(), want = desktop::ToAl(ear->position());
    EXPECT_NEAR(e.x, want.x, 1e-3f);
    EXPECT_NEAR(e.z, want.z, 1e-3f);
    al->Render(kRate / 60);  // the sources play on as the frames go by
    for (const auto& s : al->Sources()) {
      if (!s.placed) {
        EXPECT_EQ(s.position.x * s.position.x + s.position.y * s.position.y + s.position.z * s.position.z, 0.0f)
            << s.clip << " is flat and sounds at the ear";
        continue;
      }
      auto it = placedAt.find(s.source);
      ASSERT_NE(it, placedAt.end()) << s.clip << " is placed on " << s.source;
      desktop::AlPoint at = desktop::ToAl(it->second->transform()->position());
      EXPECT_NEAR(s.position.x, at.x, 0.01f) << s.source << " " << s.clip << " at frame " << frame;
      EXPECT_NEAR(s.position.y, at.y, 0.01f) << s.source << " " << s.clip << " at frame " << frame;
      EXPECT_NEAR(s.position.z, at.z, 0.01f) << s.source << " " << s.clip << " at frame " << frame;
      heard.insert(s.source + " " + s.clip);
    }
  };
  const std::string her = mother->gameObject()->name(), itsName = dog->gameObject()->name();
  bool done = world.StepUntil(
      [&] {
        ++frame;
        if (frame == 30) dog->PlayBarkingSound();
        check();
        return heard.count(her + " clips/CheckBoy") && heard.count(itsName + " clips/DogBarking") &&
               (heard.count(her + " clips/MomStepLeft") || heard.count(her + " clips/MomStepRight"));
      },
      60 * 240);
  std::string all;
  for (const auto& h : heard) all += h + "; ";
  EXPECT_TRUE(done) << "placed sources heard: " << all;
  engine::Audio::SetBackend(nullptr);
}

}  // namespace

namespace {

// The settings' headphone toggle acts at once: the device switches while a voice plays on.
TEST(PositionalSound, HeadphoneSoundSwitchesWhileAVoicePlays) {
  gametest::GameWorld world;
  fs::path dir = testsupport::MakeTempDir("sneakout-tone-"), file = dir / "tone.wav";
  std::ofstream(file, std::ios::binary) << ToneWav();
  engine::AudioClip* tone = engine::AudioClip::Create("clips/TestTone", 1.0f);
  tone->file = file.string();
  auto al = Loopback(44100);  // the rate the library's headphone data is made for
  ASSERT_NE(al, nullptr);
  engine::AudioPlay play;
  play.voice = 7;
  play.clip = tone->id;
  play.spatialBlend = 1;
  play.position = {2, 0, 1};
  al->Play(play, *tone);
  al->Render(kRate / 10);
  ASSERT_TRUE(al->SetHrtf(true)) << "the sound library offers no headphone sound on this device";
  EXPECT_TRUE(al->hrtf());
  ASSERT_EQ(al->Sources().size(), 1u) << "the voice goes on";
  Loudness heard = Measure(al->Render(kRate / 10));
  EXPECT_GT(heard.left + heard.right, 1.0);
  ASSERT_TRUE(al->SetHrtf(false));
  EXPECT_FALSE(al->hrtf());
  EXPECT_EQ(al->Sources().size(), 1u);
  // The saved choice is followed once it changes, not before.
  engine::Prefs::SetInt("hrtf_enabled", 0);
  al->FollowSavedHrtf();
  EXPECT_FALSE(al->hrtf());
  engine::Prefs::SetInt("hrtf_enabled", 1);
  al->FollowSavedHrtf();
  EXPECT_TRUE(al->hrtf());
  fs::remove_all(dir);
}

}  // namespace
