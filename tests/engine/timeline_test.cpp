// Timelines: playback and its end, the stopped notification, and what each track does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/content.h"
#include "engine/testing.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// Target for animation events: counts how often its method is called by name.
class StepListener : public Behaviour {
 public:
  int steps = 0;
  void OnStep() { ++steps; }
};

// Parses a timeline for a test and registers StepListener on the first call only, through the
// static initializer. The caller owns the asset and must keep it alive while the director plays
// it, since the director is given a raw pointer. A parse error fails the test with its message but
// does not end it.
std::unique_ptr<TimelineAsset> Timeline(const std::string& json) {
  static bool registered = [] {
    ComponentRegistry::Global().Register<StepListener>("TimelineTestStepListener").Method("OnStep", &StepListener::OnStep);
    return true;
  }();
  (void)registered;
  std::string error;
  auto t = TimelineAsset::FromJson(nlohmann::json::parse(json), "timelines/test", "test.json", error);
  EXPECT_TRUE(t) << error;
  return t;
}

// A camera switched on for [1, 2) and [3, 4) of a 4-second timeline.
constexpr const char* kCameraCuts = R"({"tracks": [{"name": "Camera2", "type": "activation",
    "clips": [{"start": 1, "duration": 1}, {"start": 3, "duration": 1}]}]})";

// Shared setup for playback tests. Make() creates the director and records each stopped notice in
// stops, so the size of stops is the number of notices so far. Bind() needs the director, so
// Make() has to run first.
class TimelineTest : public ::testing::Test {
 protected:
  testing::World world;
  PlayableDirector* director = nullptr;
  std::vector<PlayableDirector*> stops;

  PlayableDirector* Make(TimelineAsset* asset) {
    director = world.Create("Cutscene")->AddComponent<PlayableDirector>();
    director->playableAsset = asset;
    director->stopped.Add([this](PlayableDirector* d) { stops.push_back(d); });
    return director;
  }
  // The track name is the binding key, so it must match the "name" in the JSON; the object's own
  // name may differ, as with "Camera2" and "SecondCamera".
  SceneObject* Bind(const std::string& track, const std::string& name) {
    SceneObject* o = world.Create(name);
    director->SetGenericBinding(track, o);
    return o;
  }
};

TEST_F(TimelineTest, StoppedIsRaisedOnceAtTheEnd) {
  auto t = Timeline(kCameraCuts);
  EXPECT_DOUBLE_EQ(t->duration, 4.0);  // the end of its last clip
  Make(t.get());
  director->Play();
  EXPECT_EQ(director->state(), PlayState::Playing);
  // 15 steps of 0.25 s reach 3.75, just short of the end. The 16th reaches 4.0, raises the notice
  // and puts the time back to 0.
  world.Step(15, 0.25f);
  EXPECT_TRUE(stops.empty());
  EXPECT_DOUBLE_EQ(director->time(), 3.75);
  world.Step(1, 0.25f);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0], director);
  EXPECT_EQ(director->state(), PlayState::Stopped);
  EXPECT_DOUBLE_EQ(director->time(), 0.0);
  world.Step(8, 0.25f);
  director->Stop();  // not playing: nothing to report
  EXPECT_EQ(stops.size(), 1u);

  director->Play();  // from the start again; a Stop() while playing ends it
  world.Step(2, 0.25f);
  director->Stop();
  director->Stop();
  // One notice from the natural end and one from the first Stop() here; the second Stop() finds
  // nothing playing.
  EXPECT_EQ(stops.size(), 2u);
}

// Two ways to have nothing to run: a timeline of zero length, and a start time already at the end.
// In both, the director ends up stopped and no notice is raised, even after an explicit Stop().
TEST_F(TimelineTest, NoStoppedWhenThereIsNoDurationLeftToRun) {
  auto empty = Timeline(R"({"tracks": []})");
  Make(empty.get());
  director->Play();
  EXPECT_EQ(director->state(), PlayState::Stopped);
  world.Step(5);
  director->Stop();
  EXPECT_TRUE(stops.empty());

  auto cuts = Timeline(kCameraCuts);
  director->playableAsset = cuts.get();
  // The new asset lasts 4 s, so this puts the start at 4.0.
  director->setTime(director->duration());
  director->Play();
  world.Step(5);
  EXPECT_EQ(director->state(), PlayState::Stopped);
  EXPECT_TRUE(stops.empty());
}

TEST_F(TimelineTest, ActivationTrackSwitchesItsObjectAtTheClipEdges) {
  auto t = Timeline(kCameraCuts);
  Make(t.get());
  SceneObject* camera = Bind("Camera2", "SecondCamera");
  director->Play();
  // Play() itself applies the state at time 0, before any step, so the camera does not show for a
  // frame.
  EXPECT_FALSE(camera->activeSelf());  // outside every clip from the first moment
  std::vector<bool> seen;
  // Samples every 0.5 s. A clip includes its start and excludes its end, so the camera is on at
  // 1.0 and off at 2.0.
  for (int i = 0; i < 8; ++i) {
    world.Step(2, 0.25f);
    seen.push_back(camera->activeSelf());
  }
  // 0.5 1.0 1.5 2.0 2.5 3.0 3.5 4.0 (the end: the last clip runs to it)
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true, false, false, true, true, true}));
  // The eighth sample falls at 4.0, where the run has already ended; with no postPlayback given,
  // the camera stays on.
  EXPECT_EQ(stops.size(), 1u);
}

struct PostPlaybackCase {
  const char* mode;
  bool after;  // the camera's state after a stop at 1.5 s, started inactive
};
// googletest finds this by argument lookup and prints the mode in place of the raw bytes of the
// struct.
void PrintTo(const PostPlaybackCase& c, std::ostream* os) { *os << c.mode; }

// TimelineTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PostPlaybackTest : public TimelineTest, public ::testing::WithParamInterface<PostPlaybackCase> {};

TEST_P(PostPlaybackTest, AppliesWhenTheTimelineStops) {
  auto t = Timeline(std::string(R"({"tracks": [{"name": "Camera2", "type": "activation", "postPlayback": ")") +
                    GetParam().mode + R"(", "clips": [{"start": 1, "duration": 1}]}]})");
  Make(t.get());
  SceneObject* camera = Bind("Camera2", "SecondCamera");
  // Starting inactive separates "revert" from "leaveAsIs": the clip switches the camera on, and
  // only "revert" goes back to this earlier state.
  camera->SetActive(false);
  director->Play();
  // 6 * 0.25 = 1.5 s, the middle of the clip [1, 2), so the Stop() below cuts it while the camera
  // is on.
  world.Step(6, 0.25f);
  EXPECT_TRUE(camera->activeSelf());
  director->Stop();
  EXPECT_EQ(camera->activeSelf(), GetParam().after);
}

// The last argument turns the mode into the test name suffix, so modes must be unique and made of
// characters valid in a test name.
INSTANTIATE_TEST_SUITE_P(Modes, PostPlaybackTest,
                         ::testing::Values(PostPlaybackCase{"leaveAsIs", true}, PostPlaybackCase{"active", true},
                                           PostPlaybackCase{"inactive", false}, PostPlaybackCase{"revert", false}),
                         [](const auto& p) { return std::string(p.param.mode); });

TEST_F(TimelineTest, TimeScaleZeroAndPauseHoldTheTimeline) {
  auto t = Timeline(kCameraCuts);
  Make(t.get());
  SceneObject* camera = Bind("Camera2", "SecondCamera");
  director->Play();
  world.Step(6, 0.25f);
  Time::timeScale = 0;
  // 40 steps would be 10 s at normal speed, far past the end. The director still reports Playing
  // here, unlike after Pause().
  world.Step(40, 0.25f);
  EXPECT_DOUBLE_EQ(director->time(), 1.5);
  EXPECT_TRUE(camera->activeSelf());
  EXPECT_EQ(director->state(), PlayState::Playing);
  // timeScale is static, so it has to be put back before the pause part, or time would stand still
  // for the wrong reason.
  Time::timeScale = 1;

  director->Pause();
  world.Step(8, 0.25f);
  EXPECT_DOUBLE_EQ(director->time(), 1.5);
  EXPECT_EQ(director->state(), PlayState::Paused);
  director->Resume();
  // 1.5 + 2 * 0.25 = 2.0, the excluded end of the first clip, so the camera goes off.
  world.Step(2, 0.25f);
  EXPECT_DOUBLE_EQ(director->time(), 2.0);
  EXPECT_FALSE(camera->activeSelf());

  director->Pause();
  director->Stop();  // a paused run counts as playing
  EXPECT_EQ(stops.size(), 1u);
}

TEST_F(TimelineTest, HoldKeepsTheLastMomentUntilStopped) {
  auto t = Timeline(kCameraCuts);
  Make(t.get());
  director->extrapolationMode = DirectorWrapMode::Hold;
  director->Play();
  // 24 steps make 6 s on a 4 s timeline: the time stays clamped at 4.0 and no notice comes until
  // Stop().
  world.Step(24, 0.25f);
  EXPECT_EQ(director->state(), PlayState::Playing);
  EXPECT_DOUBLE_EQ(director->time(), 4.0);
  EXPECT_TRUE(stops.empty());
  director->Stop();
  EXPECT_EQ(stops.size(), 1u);
}

TEST_F(TimelineTest, AudioTrackPlaysOneShotsOnTheBoundSourceAsPlaybackPassesThem) {
  // The clip has to exist before the timeline is parsed, because FromJson rejects an audio clip it
  // cannot load.
  AudioClip::Create("clips/TimelineTestLine", 1.0f);
  auto t = Timeline(R"({"duration": 2, "tracks": [{"name": "Voice", "type": "audio",
      "clips": [{"start": 0, "clip": "clips/TimelineTestLine"}, {"start": 0.5, "clip": "clips/TimelineTestLine", "volume": 0.5}]}]})");
  Make(t.get());
  SceneObject* mother = Bind("Voice", "Mother");
  mother->AddComponent<AudioSource>();
  std::vector<std::pair<std::string, float>> cues;
  director->audioCue.Add([&](const std::string& track, const std::string& clip, float volume) {
    cues.push_back({track + ":" + clip, volume});
  });
  director->Play();
  // Play() alone does not fire the cue at 0; the first step does.
  EXPECT_TRUE(cues.empty());
  world.Step(2, 0.25f);  // [0, 0.5): only the first
  ASSERT_EQ(SilentAudio::plays().size(), 1u);
  // This step covers [0.5, 0.75). A cue fires in the step whose range includes its start, so the
  // one at 0.5 sounds now and not in the step that ended there.
  world.Step(1, 0.25f);
  ASSERT_EQ(SilentAudio::plays().size(), 2u);
  EXPECT_EQ(SilentAudio::plays()[1].clip, "clips/TimelineTestLine");
  EXPECT_EQ(SilentAudio::plays()[1].source, "Mother");
  EXPECT_TRUE(SilentAudio::plays()[1].oneShot);
  EXPECT_FLOAT_EQ(SilentAudio::plays()[1].volume, 0.5f);
  // Runs to 3.25 s, past the 2 s end, to show that no cue is repeated.
  world.Step(10, 0.25f);
  EXPECT_EQ(SilentAudio::plays().size(), 2u);
  ASSERT_EQ(cues.size(), 2u);
  EXPECT_EQ(cues[1].first, "Voice:clips/TimelineTestLine");
}

TEST_F(TimelineTest, LoopStartsOverAndCuesEveryPass) {
  auto t = Timeline(R"({"duration": 1, "tracks": [{"name": "Sub", "type": "subtitle",
      "clips": [{"start": 0.25, "duration": 0.5, "text": "Hey!"}]}]})");
  Make(t.get());
  director->extrapolationMode = DirectorWrapMode::Loop;
  std::vector<std::string> shown;
  director->subtitleChanged.Add([&](const std::string&, const std::string& text) { shown.push_back(text); });
  director->Play();
  world.Step(9, 0.25f);  // 2.25 s: three passes begun
  // 2.25 s on a 1 s loop leaves 0.25 s of the third pass.
  EXPECT_DOUBLE_EQ(director->time(), 0.25);
  // Each full pass shows the line at 0.25 and clears it at 0.75. The third pass has only reached
  // 0.25, so the list ends with the line still up.
  EXPECT_EQ(shown, (std::vector<std::string>{"Hey!", "", "Hey!", "", "Hey!"}));
  EXPECT_TRUE(stops.empty());
}

TEST_F(TimelineTest, SubtitleLinesShowInTheirRangesAndClearWhenCut) {
  // The first line ends at 1.5, exactly where the second begins, so the text changes directly with
  // no empty notice between them.
  auto t = Timeline(R"({"tracks": [{"name": "Sub", "type": "subtitle",
      "clips": [{"start": 0.5, "duration": 1, "text": "Where are you?"}, {"start": 1.5, "duration": 1, "text": "Bed, now."}]}]})");
  Make(t.get());
  auto* label = Bind("Sub", "Subtitle")->AddComponent<Text>();
  std::vector<std::string> shown;
  director->subtitleChanged.Add([&](const std::string& track, const std::string& text) {
    EXPECT_EQ(track, "Sub");
    shown.push_back(text);
  });
  director->Play();
  world.Step(1, 0.25f);
  EXPECT_EQ(label->text(), "");
  world.Step(1, 0.25f);
  EXPECT_EQ(label->text(), "Where are you?");
  // Four steps from 0.5 s reach 1.5 s, which belongs to the second line.
  world.Step(4, 0.25f);
  EXPECT_EQ(label->text(), "Bed, now.");
  director->Stop();  // a skip: the line does not stay up
  EXPECT_EQ(label->text(), "");
  EXPECT_EQ(shown, (std::vector<std::string>{"Where are you?", "Bed, now.", ""}));
}

TEST_F(TimelineTest, AnimationTrackPosesTheBoundObjectAndFiresItsEvents) {
  auto t = Timeline(R"({"duration": 4, "tracks": [{"name": "Mother", "type": "animation",
      "clips": [{"start": 1, "clip": {"length": 2,
        "curves": [{"path": "", "property": "localPosition", "keys": [[0, [0, 0, 0]], [2, [0, 0, 2]]]}],
        "events": [{"time": 1.5, "function": "OnStep"}]}}]}]})");
  Make(t.get());
  SceneObject* mother = Bind("Mother", "Mother");
  // The clip names its event function by string; the registration in Timeline() is what links
  // "OnStep" to this component.
  auto* steps = mother->AddComponent<StepListener>();
  mother->transform()->setLocalPosition({5, 0, 0});
  director->Play();
  world.Step(2, 0.25f);
  EXPECT_EQ(mother->transform()->localPosition(), Vector3(5, 0, 0));  // before its clip: left alone
  world.Step(6, 0.25f);                                                 // 2.0 s: 1 s into the clip
  // Clip time is timeline time minus the start: 2.0 - 1 = 1 s, half way through the 2 s curve from
  // z = 0 to 2.
  EXPECT_NEAR(mother->transform()->localPosition().z, 1.0f, 1e-5f);
  world.Step(2, 0.25f);  // 2.5 s: the event's time is reached, not yet passed
  EXPECT_EQ(steps->steps, 0);
  // 3.0 s: the event at clip time 1.5, which is timeline time 2.5, has now been passed and fires
  // once.
  world.Step(2, 0.25f);
  EXPECT_EQ(steps->steps, 1);
  world.Step(2, 0.25f);  // 3.5 s: past the clip, the last pose holds
  EXPECT_NEAR(mother->transform()->localPosition().z, 2.0f, 1e-5f);
  EXPECT_EQ(steps->steps, 1);
}

// Stop() is called from inside the notice. The director must already count as stopped by then, or
// the call would raise the notice again and recurse.
TEST_F(TimelineTest, StoppedListenersMayStopOrReplayWithoutASecondNotice) {
  auto t = Timeline(kCameraCuts);
  Make(t.get());
  int calls = 0;
  director->stopped.Add([&](PlayableDirector* d) {
    ++calls;
    d->Stop();
  });
  director->Play();
  world.Step(20, 0.25f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(stops.size(), 1u);
}

// ---- content ----

class TimelineContentTest : public ::testing::Test {
 protected:
  // Declared before world, so the folder path outlives it.
  std::filesystem::path dir = testsupport::MakeTempDir("sneakout_timeline_");
  testing::World world;

  void SetUp() override {
    std::filesystem::create_directories(dir / "timelines");
    Content::SetRoot(dir);
  }
  void TearDown() override {
    // The content root is static, so it is cleared before its folder is deleted and does not carry
    // over to later tests.
    Content::SetRoot({});
    std::filesystem::remove_all(dir);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // anything loads it. The parent folder must exist, as ofstream does not create it.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(TimelineContentTest, ASceneDirectorPlaysOnAwakeWithItsBindings) {
  // Has to be written before the scene loads. The scene refers to it relative to the content root
  // and without ".json".
  Write("timelines/ending_scene_test.json", kCameraCuts);
  ASSERT_TRUE(world.LoadSceneJson(R"({"objects": [
      {"name": "Director", "components": [{"type": "PlayableDirector", "playableAsset": "timelines/ending_scene_test",
        "extrapolationMode": "None", "bindings": [{"track": "Camera2", "object": {"ref": "SecondCamera"}}]}]},
      {"name": "SecondCamera"}]})"))
      << world.error();
  auto* d = world.Find("Director")->GetComponent<PlayableDirector>();
  // Nothing called Play(): loading the scene started the director and applied the binding, so the
  // camera is already off.
  EXPECT_EQ(d->state(), PlayState::Playing);
  EXPECT_FALSE(world.Find("SecondCamera")->activeSelf());
  int stopped = 0;
  d->stopped.Add([&](PlayableDirector*) { ++stopped; });
  world.Step(6, 0.25f);
  EXPECT_TRUE(world.Find("SecondCamera")->activeSelf());
  // 26 steps in all make 6.5 s, past the 4 s end, and the notice still comes once.
  world.Step(20, 0.25f);
  EXPECT_EQ(stopped, 1);
}

// One faulty timeline: path is the JSON location the error must name, and message a piece of its
// text.
struct BadTimeline {
  const char* name;
  const char* json;
  const char* path;
  const char* message;
};
void PrintTo(const BadTimeline& c, std::ostream* os) { *os << c.name; }

class BadTimelineTest : public ::testing::TestWithParam<BadTimeline> {};

// The JSON text itself is well formed, so the failure comes from FromJson. The error must hold the
// file name, the JSON path and the reason; each is searched for as a substring, so the wording
// around them may change.
TEST_P(BadTimelineTest, NamesThePathAndTheFault) {
  std::string error;
  EXPECT_FALSE(TimelineAsset::FromJson(nlohmann::json::parse(GetParam().json), "timelines/bad",
                                       "content/timelines/bad.json", error));
  EXPECT_NE(error.find("content/timelines/bad.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().path), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Each case has a single fault, so the reported path is unambiguous. For a repeated name it points
// to the second track, and for a missing key to the clip that lacks it.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadTimelineTest,
    ::testing::Values(
        BadTimeline{"UnknownType", R"({"tracks": [{"name": "A", "type": "camera"}]})", "$.tracks[0].type",
                    "unknown track type \"camera\""},
        BadTimeline{"SameName", R"({"tracks": [{"name": "A", "type": "audio"}, {"name": "A", "type": "activation"}]})",
                    "$.tracks[1].name", "declared twice"},
        BadTimeline{"NoDuration", R"({"tracks": [{"name": "A", "type": "activation", "clips": [{"start": 1}]}]})",
                    "$.tracks[0].clips[0]", "missing \"duration\""},
        BadTimeline{"MissingSound",
                    R"({"tracks": [{"name": "A", "type": "audio", "clips": [{"start": 1, "clip": "clips/NoSuchLine"}]}]})",
                    "$.tracks[0].clips[0].clip", "cannot load audio clip \"clips/NoSuchLine\""},
        BadTimeline{"NegativeStart",
                    R"({"tracks": [{"name": "A", "type": "subtitle", "clips": [{"start": -1, "duration": 1, "text": "x"}]}]})",
                    "$.tracks[0].clips[0].start", "must not be negative"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace engine
