/*
 * Checks how audio clips are loaded from a JSON manifest and sound files, and how sources play
 * them as simulated time passes. The loading tests write a manifest and small files into a
 * temporary content root and then ask for clips by id, comparing length, file and error text. The
 * playback tests build clips in memory with a known length and step a World by exact amounts, so a
 * voice's end can be predicted to the frame. Nothing is heard: starts are read back from
 * SilentAudio, the World's trace and its log. Content root and asset database are process-wide, so
 * the fixture resets both around a test.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/testing.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::World;

// A content folder of our own with a clip manifest and sound files.
class AudioTest : public ::testing::Test {
 protected:
  // The root must exist before Content is pointed at it. The database is cleared because tests
  // reuse ids with other lengths: "clips/Line" is 1 s in one test and 5 s in another.
  void SetUp() override {
    root_ = testsupport::MakeTempDir("sneakout_audio_");
    fs::create_directories(root_ / "audio");
    Content::SetRoot(root_);
    AssetDatabase::Clear();
  }
  // Content lets go of the root before the folder is deleted, so it is not left pointing at a path
  // that is gone.
  void TearDown() override {
    AssetDatabase::Clear();
    Content::SetRoot({});
    fs::remove_all(root_);
  }

  // Takes just the object of clip entries and wraps it. A test that needs another top-level
  // member, such as "generated", writes the file itself.
  void Manifest(const std::string& clipsJson) { Write("audio/clips.json", "{\"clips\": " + clipsJson + "}"); }
  // Creates missing parent folders and replaces an existing file. The stream is a temporary, so it
  // is flushed and closed when the statement ends and the next Load can read the whole file.
  // Binary mode keeps WAV bytes from newline translation.
  void Write(const std::string& rel, const std::string& bytes) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  // A 16-bit PCM WAV of `seconds` at `rate` Hz, with an extra chunk before the samples.
  static std::string Wav(float seconds, uint32_t rate, uint16_t channels) {
    // Little-endian, as RIFF requires: 16 becomes the bytes 10 00 00 00. The braced list builds a
    // string of exactly four chars, so zero bytes are kept.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Two bytes per sample and channel: 22050 Hz stereo gives 88200 bytes per second.
    uint32_t byteRate = rate * channels * 2;
    // 0.25 s at 88200 bytes per second is 22050 bytes. A reader gets the length back by dividing
    // these two numbers, so they must agree.
    uint32_t dataSize = static_cast<uint32_t>(seconds * static_cast<float>(byteRate));
    // The chunk size 16 is the sum of the six fields that follow: 2 + 2 + 4 + 4 + 2 + 2. Format 1
    // is plain PCM.
    std::string fmt = "fmt " + u32(16) + u16(1) + u16(channels) + u32(rate) + u32(byteRate) +
                      u16(static_cast<uint16_t>(channels * 2)) + u16(16);
    // The pad byte is not counted in the chunk size of 3, so a reader that steps by the size alone
    // lands one byte before "data". It is built with a count because appending the literal "\0"
    // would add nothing.
    std::string list = "LIST" + u32(3) + "abc" + std::string(1, '\0');  // odd size, padded
    std::string data = "data" + u32(dataSize) + std::string(dataSize, '\0');
    // The RIFF size counts what follows the eight header bytes, so "WAVE" belongs to the body.
    std::string body = "WAVE" + fmt + list + data;
    return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
  }

  // Parent of the "audio" folder; the paths given to Write are relative to it.
  fs::path root_;
};

// ---- clips ----

// Sounds made at build time sit in the manifest's "generated" folder, named after the clip; a
// clip whose file was not made (no synthesiser on the machine) keeps its listed length.
TEST_F(AudioTest, ClipWithoutAFileTakesTheGeneratedOneWhenItWasMade) {
  World w;
  Write("audio/cache/Made.wav", Wav(0.5f, 24000, 1));
  // Starts like a WAV but holds no chunks, so the file is found and then cannot be read.
  Write("audio/cache/Garbled.wav", "RIFF but no wave");
  Write("audio/elsewhere/Named.wav", Wav(0.75f, 24000, 1));
  // Written directly because "generated" stands beside "clips". The first three entries name no
  // file and depend on the generated folder; the last names its own file, which is looked up under
  // audio/ and not under audio/cache.
  Write("audio/clips.json", R"({"generated": "cache", "clips": {
    "clips/Made": {"length": 2.0},
    "clips/NotMade": {"length": 1.25},
    "clips/Garbled": {"length": 0.3},
    "clips/Named": {"file": "elsewhere/Named.wav", "length": 3}}})");
  struct Case {
    const char* id;
    float length;
    // Path relative to the content root, or empty when the listed length was used in place of a
    // file.
    const char* file;
  } cases[] = {{"clips/Made", 0.5f, "audio/cache/Made.wav"},
               {"clips/NotMade", 1.25f, ""},
               {"clips/Garbled", 0.3f, ""},
               {"clips/Named", 0.75f, "audio/elsewhere/Named.wav"}};
  for (const Case& c : cases) {
    std::string error;
    AudioClip* clip = AudioClip::Load(c.id, error);
    ASSERT_NE(clip, nullptr) << c.id << ": " << error;
    EXPECT_FLOAT_EQ(clip->length, c.length) << c.id;
    EXPECT_EQ(clip->file, c.file) << c.id;
  }
  // An unreadable generated file does not fail the load: the clip keeps its 0.3 s, and the log
  // tells why.
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "clips/Garbled"));
  // The entry for clips/Other is valid, so the failure can come only from "generated" being a
  // number. It also shows that a later Load sees the rewritten manifest.
  Write("audio/clips.json", R"({"generated": 3, "clips": {"clips/Other": {"length": 1}}})");
  std::string error;
  EXPECT_EQ(AudioClip::Load("clips/Other", error), nullptr);
  EXPECT_NE(error.find("$.generated"), std::string::npos) << error;
}

// A readable file beats the listed length: clips/Wav lists 9 s but its samples last 1.5 s. A
// missing or unreadable file falls back to the listed length, so a clip still has a duration when
// its sound was not built.
TEST_F(AudioTest, ClipLengthComesFromTheFileElseFromTheManifest) {
  World w;
  Write("audio/voice/Wav.wav", Wav(1.5f, 8000, 1));
  Write("audio/voice/Stereo.wav", Wav(0.25f, 22050, 2));
  Write("audio/voice/Broken.ogg", "OggS but not really");
  Manifest(R"({
    "clips/Listed": {"length": 2.1},
    "clips/Wav": {"file": "voice/Wav.wav", "length": 9},
    "clips/Stereo": {"file": "voice/Stereo.wav"},
    "clips/NotBuilt": {"file": "voice/NotBuilt.ogg", "length": 0.7},
    "clips/Broken": {"file": "voice/Broken.ogg", "length": 1.25}
  })");
  struct Case {
    const char* id;
    float length;
    // Sample rate read from the file; 0 when the length came from the manifest.
    int frequency;
  };
  for (const Case& c : {Case{"clips/Listed", 2.1f, 0}, Case{"clips/Wav", 1.5f, 8000},
                        Case{"clips/Stereo", 0.25f, 22050}, Case{"clips/NotBuilt", 0.7f, 0},
                        Case{"clips/Broken", 1.25f, 0}}) {
    SCOPED_TRACE(c.id);
    std::string error;
    AudioClip* clip = AudioClip::Load(c.id, error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_NEAR(clip->length, c.length, 1e-4);
    EXPECT_EQ(clip->frequency, c.frequency);
    EXPECT_EQ(clip->id, c.id);
  }
  std::string error;
  // The name is the last part of the id.
  EXPECT_EQ(AudioClip::Load("clips/Listed", error)->name, "Listed");
  // Falling back from a file that exists but is unreadable leaves a warning naming that file.
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "Broken.ogg"));
}

TEST_F(AudioTest, BadClipsAreLoadErrorsNamingTheClip) {
  World w;
  Write("audio/voice/Broken.ogg", "not a sound");
  // The bad entries share one manifest, and each load must report the entry it asked for, not the
  // first bad one. NoLength and BrokenNoLength fail because they have no length to fall back on;
  // the same kinds of file are accepted in the test above, where a length is listed. "lenght" is
  // misspelled on purpose.
  Manifest(R"({
    "clips/NoLength": {"file": "voice/Missing.ogg"},
    "clips/BrokenNoLength": {"file": "voice/Broken.ogg"},
    "clips/Negative": {"length": -1},
    "clips/Typo": {"lenght": 1},
    "clips/Empty": {},
    "clips/Words": {"length": "long"},
    "clips/NumberFile": {"file": 3, "length": 1},
    "clips/SpokenNumber": {"length": 1, "text": 5},
    "clips/Bare": 2
  })");
  struct Case {
    const char* id;
    const char* fragment;
  };
  for (const Case& c : {Case{"clips/Absent", "is not listed"}, Case{"clips/NoLength", "not found"},
                        Case{"clips/BrokenNoLength", "Ogg"},
                        Case{"clips/Negative", R"($.clips["clips/Negative"].length: expected a length in seconds)"},
                        Case{"clips/Typo", R"($.clips["clips/Typo"].lenght: unknown member "lenght")"},
                        Case{"clips/Empty", R"($.clips["clips/Empty"]: needs a "file" or a "length")"},
                        Case{"clips/Words", R"($.clips["clips/Words"].length: expected a length in seconds, 0 or )"
                                            R"(more, got "long")"},
                        Case{"clips/NumberFile", R"($.clips["clips/NumberFile"].file: expected a path under audio/)"},
                        Case{"clips/SpokenNumber", R"($.clips["clips/SpokenNumber"].text: expected a string, got 5)"},
                        Case{"clips/Bare", R"($.clips["clips/Bare"]: expected {"file")"}}) {
    SCOPED_TRACE(c.id);
    std::string error;
    EXPECT_EQ(AudioClip::Load(c.id, error), nullptr);
    // Checked apart from the fragment because texts such as "is not listed" or "Ogg" do not
    // contain the id.
    EXPECT_NE(error.find(c.id), std::string::npos) << error;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

// The manifest's own members fail as a clip's do: the file, the JSON path, what was expected.
TEST_F(AudioTest, ABrokenManifestNamesItsFileAndPath) {
  World w;
  struct Case {
    const char* manifest;
    const char* fragment;
  };
  // In the first case clips/A is itself valid, so the misspelled top-level member alone must stop
  // the load. The others have the wrong type for "clips", no "clips" at all, and an array as the
  // root.
  const Case cases[] = {
      {R"({"clips": {"clips/A": {"length": 1}}, "generatd": "cache"})", R"($.generatd: unknown member "generatd")"},
      {R"({"clips": [1]})", "$.clips: expected an object of clip id to"},
      {R"({"generated": "cache"})", "$.clips: missing"},
      {R"([1, 2])", "$: expected {"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manifest);
    Write("audio/clips.json", c.manifest);
    std::string error;
    EXPECT_EQ(AudioClip::Load("clips/A", error), nullptr);
    // Joins file, colon and JSON path into one string, so they must appear together in that order
    // and not just somewhere in the message.
    EXPECT_NE(error.find((root_ / "audio/clips.json").string() + ": " + c.fragment), std::string::npos) << error;
    EXPECT_NE(error.find("clips/A"), std::string::npos) << error;
  }
}

TEST_F(AudioTest, MissingManifestIsAnErrorNamingTheClip) {
  // No manifest is written: the root holds just the empty audio folder from SetUp.
  World w;
  std::string error;
  EXPECT_EQ(AudioClip::Load("clips/CheckBoy", error), nullptr);
  EXPECT_NE(error.find("clips/CheckBoy"), std::string::npos) << error;
  EXPECT_NE(error.find("clips.json"), std::string::npos) << error;
}

TEST_F(AudioTest, SceneSourcePlaysItsClipOnAwake) {
  // The manifest has to be in place before the scene loads, since loading resolves the clip ids.
  Manifest(R"({"clips/Music": {"length": 3}})");
  World w;
  ASSERT_TRUE(w.LoadSceneJson(R"({"objects": [
    {"name": "Radio", "components": [{"type": "AudioSource", "clip": "clips/Music", "loop": true, "volume": 0.5}]},
    {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "clips/Music", "playOnAwake": false}]}
  ]})")) << w.error();
  auto* radio = w.Find("Radio")->GetComponent<AudioSource>();
  auto* quiet = w.Find("Quiet")->GetComponent<AudioSource>();
  // No frame has been stepped, so the sound started during the load itself. Radio does not mention
  // playOnAwake, which shows that it is on by default.
  EXPECT_TRUE(radio->isPlaying());
  EXPECT_FALSE(quiet->isPlaying());
  // Both sources use the same clip, so a single recorded start proves that Quiet stayed silent.
  ASSERT_EQ(SilentAudio::plays().size(), 1u);
  EXPECT_EQ(SilentAudio::plays()[0].clip, "clips/Music");
  EXPECT_TRUE(SilentAudio::plays()[0].loop);
  EXPECT_FLOAT_EQ(SilentAudio::plays()[0].volume, 0.5f);
}

TEST_F(AudioTest, SceneWithAnUnlistedClipFailsToLoad) {
  // A valid but empty manifest, so the failure is about the clip id and not about the file.
  Manifest(R"({})");
  World w;
  EXPECT_FALSE(w.LoadSceneJson(R"({"objects": [
    {"name": "Radio", "components": [{"type": "AudioSource", "clip": "clips/Nowhere"}]}]})"));
  EXPECT_NE(w.error().find("clips/Nowhere"), std::string::npos) << w.error();
}

// ---- sources ----

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheMainClip) {
  World w;
  AudioClip* clock = AudioClip::Create("clips/clockSound", 2.0f);
  AudioClip* bell = AudioClip::Create("clips/_BellSound", 0.5f);
  auto* fx = w.CreateWith<AudioSource>("SoundManager");
  fx->clip = clock;
  fx->Play();
  fx->PlayOneShot(bell);
  w.Step(6);  // 0.1 s
  fx->PlayOneShot(bell);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_EQ(fx->oneShotCount(), 2);
  // One main voice and two one-shots. The bells run from 0 to 0.5 s and from 0.1 to 0.6 s, so the
  // later checks at 0.55 s and 0.65 s find one and then none.
  EXPECT_EQ(Audio::activeVoiceCount(), 3);
  w.StepSeconds(0.45f);  // the first bell is over, the second still rings
  EXPECT_EQ(fx->oneShotCount(), 1);
  EXPECT_TRUE(fx->isPlaying());
  w.StepSeconds(0.1f);
  EXPECT_EQ(fx->oneShotCount(), 0);
  EXPECT_TRUE(fx->isPlaying());  // one-shots never cut the main clip

  // Trace entries come in the order the sounds were started: clock, first bell, second bell.
  auto sounds = w.trace().OfKind("sound");
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_EQ(sounds[0]["clip"], "clips/clockSound");
  EXPECT_EQ(sounds[0]["mode"], "main");
  EXPECT_EQ(sounds[1]["mode"], "oneshot");
  EXPECT_EQ(sounds[2]["source"], "SoundManager");
  ASSERT_EQ(SilentAudio::plays().size(), 3u);
  EXPECT_TRUE(SilentAudio::plays()[1].oneShot);
  EXPECT_FALSE(SilentAudio::plays()[0].oneShot);
}

TEST_F(AudioTest, MainClipEndsAfterItsLengthOverPitch) {
  struct Case {
    float pitch;
    float playsFor;
  };
  // A 2 s clip lasts 2 / |pitch| seconds: 1 s at pitch 2, 4 s at 0.5. The sign does not change the
  // duration, so -2 also gives 1 s.
  for (const Case& c : {Case{1.0f, 2.0f}, Case{2.0f, 1.0f}, Case{0.5f, 4.0f}, Case{-2.0f, 1.0f}}) {
    SCOPED_TRACE(c.pitch);
    World w;
    auto* src = w.CreateWith<AudioSource>("Mother");
    src->clip = AudioClip::Create("clips/CheckBoy", 2.0f);
    src->pitch = c.pitch;
    src->Play();
    // Stops one 0.05 s frame before the end. At pitch 0.5 that is 3.95 s of play and a clip
    // position of 1.975 s, since time() counts clip seconds.
    w.StepSeconds(c.playsFor - 0.05f, 0.05f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), (c.playsFor - 0.05f) * std::fabs(c.pitch), 1e-3);
    // The last frame reaches the clip's end, which stops the voice and puts the position back to
    // 0.
    w.Step(1, 0.05f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_FLOAT_EQ(src->time(), 0.0f);
  }
}

TEST_F(AudioTest, LoopingClipPlaysOnAndWraps) {
  World w;
  auto* src = w.CreateWith<AudioSource>("Loop");
  src->clip = AudioClip::Create("clips/Hum", 1.0f);
  src->loop = true;
  src->Play();
  w.StepSeconds(3.25f, 0.05f);
  EXPECT_TRUE(src->isPlaying());
  // 3.25 s over a 1 s clip is three full laps and 0.25 s into the fourth.
  EXPECT_NEAR(src->time(), 0.25f, 1e-3);
  EXPECT_EQ(SilentAudio::plays().size(), 1u);  // one start, not one per lap
}

TEST_F(AudioTest, StopAndClipChangesEndTheRightVoices) {
  World w;
  AudioClip* line = AudioClip::Create("clips/WaitASec", 3.0f);
  AudioClip* step = AudioClip::Create("clips/_MomLeftStepsSound", 3.0f);
  auto* src = w.CreateWith<AudioSource>("Channel");
  src->clip = line;
  src->Play();
  src->PlayOneShot(step);
  w.Step(2);
  // Assigning the clip acts at once, without a Play, Stop or frame, and ends the main voice alone.
  src->clip = nullptr;  // the line is taken off the channel
  // isPlaying speaks for the main voice: it is false here although a one-shot is still running.
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->oneShotCount(), 1);
  src->Play();  // no clip: nothing new starts
  EXPECT_FALSE(src->isPlaying());
  src->clip = line;
  src->Play();
  // Stop, unlike taking the clip away, ends the one-shots as well.
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->oneShotCount(), 0);
  EXPECT_EQ(Audio::activeVoiceCount(), 0);
}

TEST_F(AudioTest, PauseHoldsTheVoicesWhereTheyAre) {
  World w;
  auto* src = w.CreateWith<AudioSource>("Channel");
  src->clip = AudioClip::Create("clips/Line", 1.0f);
  src->Play();
  w.StepSeconds(0.5f, 0.05f);
  src->Pause();
  // A paused source also reads as not playing, so the position checked below is what tells a pause
  // from an end.
  EXPECT_FALSE(src->isPlaying());
  // Four times the 0.5 s that were left, so a voice that kept running would have finished.
  w.StepSeconds(2.0f, 0.05f);
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.5f, 1e-3);
  w.StepSeconds(0.5f, 0.05f);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, VolumeMuteAndListenerAreRecorded) {
  World w;
  AudioClip* bell = AudioClip::Create("clips/_BellSound", 0.5f);
  auto* src = w.CreateWith<AudioSource>("Effects");
  src->volume = 0.8f;
  // The scale multiplies the source's volume: 0.8 * 0.5 = 0.4.
  src->PlayOneShot(bell, 0.5f);
  src->mute = true;
  src->PlayOneShot(bell);
  // The second start keeps its mute after this, because a play record holds the values from its
  // own start.
  src->mute = false;
  AudioListener::volume = 0.5f;
  src->PlayOneShot(bell);
  w.Step(1);
  ASSERT_EQ(SilentAudio::plays().size(), 3u);
  const auto& p = SilentAudio::plays();
  EXPECT_FLOAT_EQ(p[0].volume, 0.4f);
  EXPECT_FLOAT_EQ(p[0].gain(), 0.4f);
  EXPECT_TRUE(p[1].mute);
  EXPECT_FLOAT_EQ(p[1].gain(), 0.0f);
  EXPECT_FLOAT_EQ(p[2].listenerVolume, 0.5f);
  // Source 0.8 times listener 0.5. The first play also has gain 0.4, but from its own scale, as
  // the listener was lowered after it.
  EXPECT_FLOAT_EQ(p[2].gain(), 0.4f);
  EXPECT_FLOAT_EQ(SilentAudio::listenerVolume(), 0.5f);
  auto sounds = w.trace().OfKind("sound");
  ASSERT_EQ(sounds.size(), 3u);
  // The trace carries "muted" for the muted sound; an audible one has no such member.
  EXPECT_FALSE(sounds[0].contains("muted"));
  EXPECT_EQ(sounds[1]["muted"], true);
}

TEST_F(AudioTest, MutedClipKeepsTimeAndStaysPlaying) {
  World w;
  auto* src = w.CreateWith<AudioSource>("Music");
  src->clip = AudioClip::Create("clips/Track", 1.0f);
  src->mute = true;
  src->Play();
  w.StepSeconds(0.5f, 0.05f);
  // Muting removes the sound but not the passing of time, so unmuting would continue mid-clip.
  EXPECT_TRUE(src->isPlaying());
  EXPECT_NEAR(src->time(), 0.5f, 1e-3);
}

TEST_F(AudioTest, TimeScaleZeroFreezesPlayback) {
  World w;
  auto* src = w.CreateWith<AudioSource>("Clock");
  src->clip = AudioClip::Create("clips/clockSound", 1.0f);
  src->Play();
  // At 0.5 s this one-shot has 0.1 s left, so the 3 s frozen below would end it if one-shots
  // ignored the time scale.
  src->PlayOneShot(AudioClip::Create("clips/Tick", 0.6f));
  w.StepSeconds(0.5f, 0.05f);
  Time::timeScale = 0.0f;
  w.StepSeconds(3.0f, 0.05f);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->oneShotCount(), 1);
  EXPECT_NEAR(src->time(), 0.5f, 1e-3);
  // The output is told to hold too, so it stays in step with the frozen voices.
  EXPECT_TRUE(SilentAudio::held());
  Time::timeScale = 1.0f;
  w.StepSeconds(0.5f, 0.05f);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->oneShotCount(), 0);
  EXPECT_FALSE(SilentAudio::held());
}

TEST_F(AudioTest, DisabledOrDestroyedSourcesFallSilent) {
  World w;
  AudioClip* line = AudioClip::Create("clips/Line", 5.0f);
  auto* src = w.CreateWith<AudioSource>("Mother");
  src->clip = line;
  src->Play();
  src->gameObject()->SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  // Both calls on the inactive source start nothing. The count of 1 below is the play made before
  // it was deactivated.
  src->Play();
  src->PlayOneShot(line);
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "disabled audio source"));
  EXPECT_EQ(SilentAudio::plays().size(), 1u);

  auto* other = w.CreateWith<AudioSource>("Dog");
  other->PlayOneShot(line);
  // A null clip is refused with a warning and adds no voice.
  other->PlayOneShot(nullptr);
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "without a clip"));
  Destroy(other->gameObject());
  // Destruction takes effect at the end of a frame, so one must run. The clip lasts 5 s, so the
  // voice cannot have ended by itself in two frames.
  w.Step(2);
  EXPECT_EQ(Audio::activeVoiceCount(), 0);
}

}  // namespace
}  // namespace engine
