// The broom chore: spots fade frame by frame under the broom, the prompts, the end sequence.
#include "tasks/broomHandler.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/audio.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game_world.h"

namespace {

using engine::Vector3;

// Three spots in a row, 3 units apart; the broom's volume starts away from them.
std::string Chore(const std::string& prompts, const std::string& clips, const std::string& services = "") {
  // Each fragment opens with a comma because it is appended after the last fixed object of the
  // scene. The spots stand at x 0, 3 and 6 with volumes 1 unit wide, and the broom's volume is 0.5
  // wide, so it touches at most one spot at a time.
  std::string spots;
  for (int i = 0; i < 3; ++i)
    spots += R"(, {"name": "Dirt)" + std::to_string(i + 1) + R"(", "tag": "dirt", "position": [)" + std::to_string(3 * i) +
             R"(, 0, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1]}],
               "children": [{"name": "Sprite", "components": [{"type": "MeshRenderer"}]}]})";
  // `services` goes in ahead of the first object, so a non-empty value has to end with a comma.
  // `prompts` and `clips` are pasted in as raw JSON arrays.
  return R"({"objects": [)" + services + R"(
    {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
      {"type": "SoundManager", "audioSource": {"ref": "Sound"}, "loopAudioSource": {"ref": "Sound"}}]},
    {"name": "UI", "components": [{"type": "UI_Manager", "fadeScreen": {"ref": "Fade"}}]},
    {"name": "Fade", "active": false},
    {"name": "Line", "components": [{"type": "Text"}]},
    {"name": "Manager", "components": [{"type": "GameManager", "uI_Manager": {"ref": "UI"}, "SoundData": "data/SoundsData"}]},
    {"name": "Dust", "active": false},
    {"name": "Broom", "components": [{"type": "Animator", "controller": "anim/broom"}]},
    {"name": "Volume", "position": [-5, 0, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.5, 0.5]},
      {"type": "AudioSource", "clip": "clips/BroomSweep", "playOnAwake": false, "loop": true},
      {"type": "broomHandler", "Broom": {"ref": "Broom"}, "BroomAnim": {"ref": "Broom"}, "Particles": {"ref": "Dust"},
       "CleaningSpeed": 0.02, "NextSceneName": "dev/Hello", "BroomingSound": {"ref": "Volume"},
       "momDialogueText": {"ref": "Line"}, "prompts": )" + prompts + R"(, "audioPrompts": )" + clips + R"(}]})" +
         spots + "]}";
}

class BroomTest : public ::testing::Test {
 protected:
  void Load(const std::string& prompts = "[]", const std::string& clips = "[]", const std::string& services = "") {
    ASSERT_TRUE(world.LoadSceneJson(Chore(prompts, clips, services), "Chore")) << world.error();
    broom = world.Find("Volume")->GetComponent<broomHandler>();
  }
  void MoveTo(Vector3 p) { world.Find("Volume")->transform()->setPosition(p); }
  void OverSpot(int i) { MoveTo({3.0f * i, 0, 0}); }
  // Gives -1 once the spot has been removed, which no alpha expected here can be mistaken for. The
  // material belongs to the spot's first child, not to the spot itself.
  float Alpha(int i) const {
    auto* spot = world.Find("Dirt" + std::to_string(i + 1));
    return spot ? spot->transform()->GetChild(0)->gameObject()->GetComponent<engine::MeshRenderer>()->material()->color.a : -1;
  }
  bool Sweeping() const { return world.Find("Volume")->GetComponent<engine::AudioSource>()->isPlaying(); }
  // Physics-step frames: one step per frame, so a spot is entered in the frame the broom reaches it.
  void Frames(int n) { world.Step(n, 0.02f); }
  // The comparison adds 1 for a matching entry and 0 otherwise, counted over the whole trace since
  // the last clear.
  int Sounds(const std::string& clip) {
    int n = 0;
    for (const auto& e : world.trace().OfKind("sound")) n += e["clip"] == clip;
    return n;
  }

  gametest::GameWorld world;
  broomHandler* broom = nullptr;
};

TEST_F(BroomTest, AnOpaqueSpotTakesFortySixFramesOfSweepingAtTwoHundredthsAFrame) {
  Load();
  Frames(1);
  EXPECT_EQ(Sounds("clips/MomPunishmentStart"), 1);
  OverSpot(0);
  // The 45 steps of 0.02 bring the alpha from 1 to 0.1, and the spot still counts as dirty there.
  // The next step, to 0.08, is the one that cleans it.
  Frames(45);
  EXPECT_TRUE(broom->brooming);
  EXPECT_TRUE(Sweeping());
  EXPECT_TRUE(world.Find("Dust")->activeSelf());
  EXPECT_NEAR(Alpha(0), 0.1f, 1e-4f);
  EXPECT_EQ(broom->totalDirtSpots(), 3);
  Frames(1);
  EXPECT_EQ(broom->totalDirtSpots(), 2);
  EXPECT_EQ(Sounds("clips/DirtClean"), 1);
  EXPECT_FALSE(broom->CanBroom);
  // Counting the spot and clearing CanBroom happen in the cleaning frame; the object, the sweeping
  // sound and the dust go one frame later, hence the extra step.
  Frames(1);
  EXPECT_EQ(world.Find("Dirt1"), nullptr);
  EXPECT_FALSE(broom->brooming);
  EXPECT_FALSE(Sweeping());
  EXPECT_FALSE(world.Find("Dust")->activeSelf());
}

TEST_F(BroomTest, AHalfSweptSpotKeepsItsAlphaAndTheSweepGoesOnFromThereOnReturn) {
  Load();
  OverSpot(1);
  // 20 steps of 0.02 take 0.4 off, leaving 0.6. Together with the 25 steps after the return that
  // makes 45, the same limit as an unbroken sweep, so the 46th step cleans the spot.
  Frames(20);
  EXPECT_NEAR(Alpha(1), 0.6f, 1e-4f);
  MoveTo({-5, 0, 0});
  Frames(30);
  EXPECT_NEAR(Alpha(1), 0.6f, 1e-4f);
  EXPECT_FALSE(broom->brooming);
  EXPECT_FALSE(Sweeping());
  OverSpot(1);
  Frames(25);
  EXPECT_EQ(broom->totalDirtSpots(), 3);
  Frames(1);
  EXPECT_EQ(broom->totalDirtSpots(), 2);
}

TEST_F(BroomTest, TheLastSpotEndsTheChoreInItsFrameThenTheFadeAndWithNoAdGateTheLoadAlone) {
  Load();
  for (int i = 0; i < 2; ++i) {
    OverSpot(i);
    // 46 frames clean a spot; the remaining four leave room for its removal before the broom is
    // moved on.
    Frames(50);
  }
  OverSpot(2);
  // Stopping at exactly the 46th frame lets the count and isAllCleaned be read in the frame that
  // cleans the last spot, before the end sequence gets going.
  Frames(46);
  EXPECT_EQ(broom->totalDirtSpots(), 0);
  EXPECT_TRUE(broom->isAllCleaned);
  auto sounds = world.trace().OfKind("sound");
  // The indexing below reaches back two entries, so a shorter list has to stop the test here.
  ASSERT_GE(sounds.size(), 2u);
  EXPECT_EQ(sounds[sounds.size() - 2]["clip"], "clips/DirtClean");
  EXPECT_EQ(sounds.back()["clip"], "clips/MomPunishmentEnd");
  EXPECT_EQ(sounds.back()["frame"], sounds[sounds.size() - 2]["frame"]);
  // Both delays are measured from the closing sound, which falls in the frame of the last
  // cleaning.
  const double end = sounds.back()["t"];
  EXPECT_FALSE(world.Find("Fade")->activeSelf());
  // Find is tested for null first, since the predicate runs again after every step and the object
  // need not outlive a scene change. The cap of 1000 steps, 20 s of game time, ends the wait if
  // the fade doesn't come.
  world.StepUntil([&] { return world.Find("Fade") && world.Find("Fade")->activeSelf(); }, 1000, 0.02f);
  EXPECT_NEAR(engine::Time::time - end, 1.5, 0.021);
  world.StepUntil([&] { return engine::SceneManager::GetActiveScene().name == "dev/Hello"; }, 1000, 0.02f);
  // The load follows about 2.5 s after the fade. The tolerance of 0.021 is one 0.02 s frame plus a
  // little for rounding.
  EXPECT_NEAR(engine::Time::time - end, 4.02, 0.021);
  // Entries of kind "ad" may be present for other reasons; what must be absent is one that carries
  // a request.
  for (const auto& e : world.trace().OfKind("ad")) EXPECT_FALSE(e.contains("request")) << e.dump();
}

TEST_F(BroomTest, TheEndInterstitialWaitsForTheFirstAdGateAndTheSceneLoadsEitherWay) {
  // The direct network is allowed, so any request would show in the trace.
  const std::string ads = R"({"name": "Tuning", "components": [{"type": "CorvaneDataManager",
      "_ServerGameData": {"isDirectAdsEnable": true, "firstAdAfter": FIRST}}]},
    {"name": "Ads", "components": [{"type": "AdsHandler"}]},)";
  struct Case {
    const char* what;
    std::string services;
    int requests;
  };
  // Swaps the placeholder FIRST, five characters long, for the number under test. Both the fixed
  // part and the optional gate end with a comma, as Chore expects of its services.
  auto with = [&](const char* firstAdAfter, bool gate) {
    std::string s = ads;
    s.replace(s.find("FIRST"), 5, firstAdAfter);
    if (gate) s += R"({"name": "Gate", "components": [{"type": "TimerToShowAllAds"}]},)";
    return s;
  };
  // The sweeping takes 3 s and the load follows some 4 s after the last spot, so a gate set to 600
  // stays shut throughout while one set to 0 is open by the end. The first case shows that no gate
  // at all also means no request.
  const Case cases[] = {{"no gate in the scene", with("0", false), 0},
                        {"the gate still shut", with("600", true), 0},
                        {"the gate open", with("0", true), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gametest::GameWorld fresh;
    ASSERT_TRUE(fresh.LoadSceneJson(Chore("[]", "[]", c.services), "Chore")) << fresh.error();
    for (int i = 0; i < 3; ++i) {
      fresh.Find("Volume")->transform()->setPosition({3.0f * i, 0, 0});
      fresh.Step(50, 0.02f);
    }
    fresh.StepUntil([&] { return engine::SceneManager::GetActiveScene().name == "dev/Hello"; }, 1000, 0.02f);
    // StepUntil also returns when its step limit runs out, so the scene name is checked again to
    // prove that the load took place.
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "dev/Hello");
    int requests = 0;
    for (const auto& e : fresh.trace().OfKind("ad"))
      if (e.contains("request")) {
        ++requests;
        EXPECT_EQ(e["location"], "PunishmentComplete");
      }
    EXPECT_EQ(requests, c.requests);
  }
}

TEST_F(BroomTest, PromptsComeAfterTheirPausesOnTheChoreLineWithTheirClipsOnTheEffectsChannel) {
  Load(R"(["Sweep it.", "No clip for me.", "Faster."])", R"(["clips/SweepKitchenPrompt1", null, "clips/SweepKitchenPrompt2"])");
  auto* line = world.Find("Line")->GetComponent<engine::Text>();
  auto* channel = world.Find("Sound")->GetComponent<engine::AudioSource>();
  // The first prompt is due 5 s in: nothing shows after 4.9 s, and two steps of 0.1 s carry the
  // clock past the mark.
  world.StepSeconds(4.9f, 0.1f);
  EXPECT_EQ(line->text(), "");
  world.Step(2, 0.1f);
  EXPECT_EQ(line->text(), "Sweep it.");
  EXPECT_TRUE(broom->isPlayingPrompt);
  ASSERT_TRUE(channel->clip);
  EXPECT_EQ(channel->clip->id, "clips/SweepKitchenPrompt1");
  EXPECT_TRUE(channel->isPlaying());
  const float length = channel->clip->length;
  // The line stays up for as long as its clip lasts, so the wait is taken from the clip and not
  // from a fixed number. Afterwards both the text and the channel's clip are cleared.
  world.StepSeconds(length, 0.1f);
  EXPECT_EQ(line->text(), "");
  EXPECT_FALSE(channel->clip);
  // The pause after it, then the prompt without a clip is replaced by the next in the same frame.
  world.StepSeconds(5.0f, 0.1f);
  EXPECT_EQ(line->text(), "Faster.");
  // Index 1 was the prompt whose clip is null; it was passed over without a pause of its own, so
  // the third prompt is already current.
  EXPECT_EQ(broom->currentPromptIndex, 2);
  std::vector<std::string> shown;
  for (const auto& e : world.trace().OfKind("sound")) shown.push_back(e["clip"]);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "clips/SweepKitchenPrompt2"), 1);
}

TEST_F(BroomTest, APromptWithoutAClipEntryHoldsTheSequenceThere) {
  // Two prompts but one clip entry. An entry that is missing behaves differently from a null one,
  // which the sequence skips.
  Load(R"(["First.", "Second, with no entry."])", R"(["clips/SweepKitchenPrompt1"])");
  auto* line = world.Find("Line")->GetComponent<engine::Text>();
  world.StepSeconds(30, 0.1f);
  EXPECT_EQ(broom->currentPromptIndex, 1);
  EXPECT_EQ(line->text(), "");
  EXPECT_FALSE(broom->isPlayingPrompt);
}

TEST_F(BroomTest, ThePromptsStopOnceEverySpotIsClean) {
  Load(R"(["One.", "Two."])", R"(["clips/SweepKitchenPrompt1", "clips/SweepKitchenPrompt2"])");
  for (int i = 0; i < 3; ++i) {
    OverSpot(i);
    Frames(50);
  }
  ASSERT_TRUE(broom->isAllCleaned);  // 3 s: before the first prompt
  // The last spot is cleaned in frame 146, at about 2.92 s, and the scene would change about 4 s
  // after that. Waiting until 6.5 s passes the 5 s mark of the first prompt and still finds the
  // chore's own text line in place.
  world.StepSeconds(3.5f, 0.02f);
  EXPECT_EQ(Sounds("clips/SweepKitchenPrompt1"), 0);
  EXPECT_EQ(world.Find("Line")->GetComponent<engine::Text>()->text(), "");
}

}  // namespace
