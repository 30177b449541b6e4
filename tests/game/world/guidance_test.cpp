// Objective guidance: the objectives in serving order, the hint button and its reward, the
// free tutorial hint, reached objectives saved and dropped on the next run, the play-minute
// label, and the path line along the navigation mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ads/AdsHandler.h"
#include "ads/MediationAdsWrapper.h"
#include "audio/ApplicationManager.h"
#include "enemy/FemaleAI.h"
#include "engine/indicator.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/services.h"
#include "engine/ui.h"
#include "game_world.h"
#include "world/TargetIndicatorManager.h"
#include "world/guidance/NavMeshPathDrawer.h"

using engine::Prefs;

namespace {

// Three objectives (A a key, B, C) with their path ends, the two hint buttons, the tutorial panel
// and the mother, switched off as the gameplay scene starts before the first move.
const char* kScene = R"({"objects": [
  {"name": "GameManager", "components": [
    {"type": "GameManager", "uI_Manager": {"ref": "GameManager"}, "_femaleAI": {"ref": "Mother"},
     "_targetIndicatorManager": {"ref": "Guidance"}},
    {"type": "UI_Manager", "TutorialCanvas": {"ref": "TutorialPanel"}}]},
  {"name": "Mother", "active": false, "components": [{"type": "FemaleAI"}]},
  {"name": "TutorialPanel", "children": [{"name": "FreeHint", "components": [{"type": "Button"}]}]},
  {"name": "HintButton", "active": false, "components": [{"type": "Button"}]},
  {"name": "A", "components": [{"type": "Target"}, {"type": "EventName", "funnelEventName": "RoomKey"},
    {"type": "KeyScript", "keyID": 1}]},
  {"name": "B", "components": [{"type": "Target"}, {"type": "EventName", "funnelEventName": "RoomDoor"}]},
  {"name": "C", "components": [{"type": "Target"}, {"type": "EventName", "funnelEventName": "Gate"}]},
  {"name": "EndA"}, {"name": "EndB"}, {"name": "EndC"},
  {"name": "Path", "components": [{"type": "LineRenderer"},
    {"type": "NavMeshPathDrawer", "lineRenderer": {"ref": "Path"}}]},
  {"name": "Guidance", "components": [{"type": "TargetIndicatorManager",
    "targets": [{"ref": "A"}, {"ref": "B"}, {"ref": "C"}],
    "LineRendererTargets": [{"ref": "EndA"}, {"ref": "EndB"}, {"ref": "EndC"}],
    "hintButton": {"ref": "HintButton"}, "hintButtonForTutorial": {"ref": "TutorialPanel/FreeHint"},
    "_NavMeshPathDrawer": {"ref": "Path"}}]}]})";

// A test may call Load more than once: each call is a new run of the scene inside the same world,
// while the stored preferences carry over. The three component pointers belong to the latest Load,
// so nothing fetched before a reload should be used after it.
class GuidanceTest : public ::testing::Test {
 protected:
  // ApplicationManager keeps static state that outlives a fixture object. Resetting it both before
  // and after each test keeps a value set by one test from reaching the next, whichever order they
  // run in.
  void SetUp() override { ApplicationManager::ResetForTests(); }
  void TearDown() override { ApplicationManager::ResetForTests(); }

  // The single Step lets the components start up before a test looks at them, so checks right
  // after Load already see one frame of running time. ASSERT_TRUE in a helper returns from the
  // helper only: if the scene fails to load, the calling test goes on with the pointers as they
  // were.
  void Load() {
    ASSERT_TRUE(world.LoadSceneJson(kScene)) << world.error();
    world.Step();
    guidance = world.Find("Guidance")->GetComponent<TargetIndicatorManager>();
    drawer = world.Find("Path")->GetComponent<NavMeshPathDrawer>();
    hint = world.Find("HintButton")->GetComponent<engine::Button>();
  }
  engine::Target* Marker(const char* name) { return world.Find(name)->GetComponent<engine::Target>(); }
  // True only when both flags are on, so a false result still allows one of them to be set. The
  // test of the starting state therefore checks the two flags one by one instead of using this
  // helper.
  bool Marked(const char* name) {
    engine::Target* t = Marker(name);
    return t->NeedBoxIndicator && t->NeedArrowIndicator;
  }
  // The names come out in list order, so comparing them with an expected vector checks the serving
  // order as well as which objectives are left.
  std::vector<std::string> Open() const {
    std::vector<std::string> names;
    for (const auto& t : guidance->targets) names.push_back(t->name());
    return names;
  }
  std::string PathEnd() const { return drawer->target ? drawer->target->name() : "none"; }

  gametest::GameWorld world;
  TargetIndicatorManager* guidance = nullptr;
  NavMeshPathDrawer* drawer = nullptr;
  engine::Button* hint = nullptr;
};

TEST_F(GuidanceTest, StartsWithEveryObjectiveOpenAndUnmarked) {
  Load();
  // No preference is set before this Load, so these are the values of a first run: the minute
  // label starts at 101, and an index of -1 means that no hint has been asked for.
  EXPECT_EQ(Open(), (std::vector<std::string>{"A", "B", "C"}));
  for (const char* name : {"A", "B", "C"}) {
    EXPECT_FALSE(Marker(name)->NeedBoxIndicator) << name;
    EXPECT_FALSE(Marker(name)->NeedArrowIndicator) << name;
  }
  EXPECT_EQ(guidance->LevelString, "101");
  EXPECT_EQ(guidance->currentTargetIndex, -1);
  EXPECT_TRUE(world.Find("TutorialPanel")->activeSelf()) << "first run: left as the scene has it";
  EXPECT_FALSE(world.Find("Mother")->activeSelf());
}

TEST_F(GuidanceTest, AfterTheTutorialTheHintButtonAndTheMotherAreBack) {
  // The flag has to be stored before Load, because startup reads it. Each of the three
  // expectations is the opposite of what kScene says (button off, panel on, mother off), so none
  // can pass just because the scene was left alone.
  Prefs::SetInt("isTutorial", 1);
  Load();
  EXPECT_TRUE(world.Find("HintButton")->activeSelf());
  EXPECT_FALSE(world.Find("TutorialPanel")->activeSelf());
  EXPECT_TRUE(world.Find("Mother")->activeSelf());
}

TEST_F(GuidanceTest, ReachedObjectivesAreSavedAndGoneOnTheNextRun) {
  Load();
  // B is the middle entry on purpose. Both lists must lose index 1, giving EndA, EndC; if the path
  // ends merely lost their last entry, index 1 would still be EndB and the line would lead to the
  // wrong place.
  guidance->OnTargetReached(Marker("B"));
  EXPECT_EQ(Prefs::GetInt("Target_B", 0), 1);
  EXPECT_FALSE(Prefs::HasUnsavedChanges()) << "saved at once";
  EXPECT_EQ(Open(), (std::vector<std::string>{"A", "C"}));
  ASSERT_EQ(guidance->LineRendererTargets.size(), 2u);
  EXPECT_EQ(guidance->LineRendererTargets[1]->name(), "EndC") << "the path ends shrink with the list";
  guidance->OnTargetReached(Marker("B"));  // no longer open: nothing
  EXPECT_EQ(Open(), (std::vector<std::string>{"A", "C"}));

  // C is marked through the preference alone, without OnTargetReached. Together with B, saved
  // above, the next Load has to drop two entries from both lists and keep A paired with EndA.
  Prefs::SetInt("Target_C", 1);
  Load();  // the next run of the scene
  EXPECT_EQ(Open(), (std::vector<std::string>{"A"}));
  ASSERT_EQ(guidance->LineRendererTargets.size(), 1u);
  EXPECT_EQ(guidance->LineRendererTargets[0]->name(), "EndA");
  EXPECT_TRUE(world.Find("B")->activeSelf()) << "not a key: left where it is";
  EXPECT_TRUE(world.Find("A")->activeSelf());

  // A carries a KeyScript and B does not. That is the difference between the two outcomes after a
  // reload: a reached key is switched off, any other reached objective stays visible and only
  // leaves the list.
  guidance->OnTargetReached(Marker("A"));
  Load();  // restarted after taking the key
  EXPECT_TRUE(Open().empty());
  EXPECT_FALSE(world.Find("A")->activeSelf()) << "a key already taken is not lying there again";
}

TEST_F(GuidanceTest, RewardMarksTheFirstOpenObjectiveAndLeadsThePathThere) {
  Load();
  // GiveHint works on currentTargetIndex, so setting it by hand tests the reward step without
  // going through an ad request.
  guidance->currentTargetIndex = 0;  // as the hint request leaves it
  guidance->GiveHint();
  EXPECT_TRUE(Marked("A"));
  EXPECT_FALSE(Marked("B"));
  EXPECT_FALSE(hint->interactable);
  EXPECT_EQ(PathEnd(), "EndA");
  bool traced = false;
  for (const auto& e : world.trace().OfKind("ui"))
    if (e["object"] == "A" && e["indicator"] == true) traced = true;
  EXPECT_TRUE(traced) << "the indicator's coming on is in the trace";
}

// With A hinted, tapping C removes C and A's path line; A keeps its indicators and the hint
// button is back; the next hint is for A again.
TEST_F(GuidanceTest, ReachingAnotherObjectiveClearsTheHintsPathOnly) {
  Load();
  guidance->currentTargetIndex = 0;
  guidance->GiveHint();
  // One frame lets the path drawer run with A's end as its target before C is reached, so the zero
  // point count below is checked after the drawer has had a chance to draw.
  world.Step();
  guidance->OnTargetReached(Marker("C"));
  EXPECT_EQ(Open(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(Marked("A"));
  EXPECT_EQ(PathEnd(), "none");
  EXPECT_EQ(world.Find("Path")->GetComponent<engine::LineRenderer>()->positionCount(), 0);
  EXPECT_TRUE(hint->interactable);
  EXPECT_EQ(guidance->currentTargetIndex, -1);

  // The request stores the index even though no ad is shown. It goes from -1 to 0 because A is
  // still first in the list, and the GiveHint that follows relies on that stored index.
  guidance->OnHintButtonClick();  // no ad here: the request shows nothing
  EXPECT_EQ(guidance->currentTargetIndex, 0) << "the hint is for A";
  guidance->GiveHint();
  EXPECT_EQ(PathEnd(), "EndA");
}

TEST_F(GuidanceTest, HintButtonGreysOnTheLastObjective) {
  struct Case {
    const char* what;
    int reachedFirst;  // objectives reached before the taps
    int taps;
    bool greyed;
  };
  // The button greys on the last objective only at the second tap. With A and B reached, C alone
  // is open: tap one shows no ad and leaves the button usable, tap two greys it. With three open,
  // two taps leave it usable, and with none open it is grey before any tap.
  for (Case c : {Case{"three open, two taps that showed no ad", 0, 2, false},
                 Case{"one left, one tap that showed no ad", 2, 1, false},
                 Case{"one left, a second tap after a failed try", 2, 2, true},
                 Case{"none left", 3, 0, true}, Case{"none left, tapped", 3, 1, true}}) {
    // Reached objectives are saved, so without this the ones reached in one case would already be
    // gone when the next case loads, and its counts would be wrong.
    Prefs::DeleteAll();
    Load();
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < c.reachedFirst; ++i) guidance->OnTargetReached(Marker(names[i]));
    for (int i = 0; i < c.taps; ++i) guidance->OnHintButtonClick();
    EXPECT_EQ(!hint->interactable, c.greyed) << c.what;
  }
}

TEST_F(GuidanceTest, RewardAfterTheListEmptiedIsIgnored) {
  Load();
  guidance->OnHintButtonClick();  // the ad is on screen; its reward comes later
  for (const char* name : {"A", "B", "C"}) guidance->OnTargetReached(Marker(name));
  // Clearing the trace after the three objectives are reached leaves only what GiveHint itself
  // records, which is what the empty "ui" check at the end is about.
  world.trace().Clear();
  guidance->GiveHint();
  EXPECT_EQ(PathEnd(), "none");
  EXPECT_FALSE(hint->interactable) << "greyed for good";
  EXPECT_TRUE(world.trace().OfKind("ui").empty()) << "nothing shown";
}

TEST_F(GuidanceTest, TutorialHintIsFreeAndStartsTheMother) {
  struct Case {
    const char* what;
    int reachedBefore;
  };
  // The second case stores all three objectives as reached before Load, so the list starts empty.
  // The panel, the hint button and the mother must change in the same way in both cases; only the
  // marking of A and the path depend on an open objective.
  for (Case c : {Case{"objectives open", 0}, Case{"nothing left to point at", 3}}) {
    Prefs::DeleteAll();
    for (const char* name : {"A", "B", "C"})
      if (c.reachedBefore == 3) Prefs::SetInt(std::string("Target_") + name, 1);
    Load();
    // Invoking onClick instead of calling the manager directly also checks that startup connected
    // the tutorial button to its handler.
    world.Find("TutorialPanel/FreeHint")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_FALSE(world.Find("TutorialPanel")->activeSelf()) << c.what;
    EXPECT_TRUE(world.Find("HintButton")->activeSelf()) << c.what;
    ASSERT_TRUE(world.Find("Mother")->activeSelf()) << c.what;
    EXPECT_TRUE(world.Find("Mother")->GetComponent<FemaleAI>()->isTimerActive) << c.what;
    EXPECT_EQ(Marked("A"), c.reachedBefore == 0) << c.what;
    EXPECT_EQ(PathEnd(), c.reachedBefore == 0 ? "EndA" : "none") << c.what;
  }
}

TEST_F(GuidanceTest, PlayMinutesCountUpAndAreStored) {
  Load();
  // Load has already run one frame, so the timer stands at about 59.52 here, just short of a
  // minute. The next second carries it past 60, which raises the label from 101 to 102 and stores
  // it.
  world.StepSeconds(59.5f);
  EXPECT_EQ(guidance->LevelString, "101");
  EXPECT_FALSE(Prefs::HasKey("SavedLevelString"));
  world.StepSeconds(1.0f);
  EXPECT_EQ(guidance->LevelString, "102");
  EXPECT_EQ(Prefs::GetString("SavedLevelString"), "102");
  // The default of -1 tells a stored zero from a key that was never written. The stored value is
  // exactly 0, not the fraction of a second by which the minute was passed.
  EXPECT_EQ(Prefs::GetFloat("SavedTimer", -1), 0.0f);
  EXPECT_FALSE(Prefs::HasUnsavedChanges());

  // Ten seconds is not enough for another minute, so only the pause can have stored this timer
  // value. The label must stay at 102.
  world.StepSeconds(10.0f);
  guidance->OnApplicationPause(true);
  EXPECT_NEAR(Prefs::GetFloat("SavedTimer"), guidance->timer, 1e-6f);
  EXPECT_GT(guidance->timer, 9.0f);
  EXPECT_EQ(Prefs::GetString("SavedLevelString"), "102");

  Load();  // the next run goes on from the stored minute and second
  EXPECT_EQ(guidance->LevelString, "102");
  EXPECT_GT(guidance->timer, 9.0f);
}

TEST_F(GuidanceTest, ABrokenStoredLabelCountsFrom101) {
  struct Case {
    const char* stored;
    const char* label;
  };
  // Only plain digits are accepted: a sign, a space, a decimal point or a trailing letter brings
  // back 101. 0 is valid. 2147483647 is refused although it fits a 32-bit int, since the next
  // minute could not be added to it without overflow.
  for (Case c : {Case{"117", "117"}, Case{"0", "0"}, Case{"abc", "101"}, Case{"", "101"}, Case{"12x", "101"},
                 Case{" 5", "101"}, Case{"-3", "101"}, Case{"4.5", "101"}, Case{"99999999999", "101"},
                 Case{"2147483647", "101"}}) {
    Prefs::DeleteAll();
    Prefs::SetString("SavedLevelString", c.stored);
    world.log().Clear();
    Load();
    EXPECT_EQ(guidance->LevelString, c.label) << '"' << c.stored << '"';
    // The warning is expected exactly when the label differs from the stored text, so accepted
    // values must load without one. This depends on the log being cleared before each Load.
    EXPECT_EQ(world.log().Contains(engine::LogLevel::Warning, "is not a whole number"),
              std::string(c.label) != c.stored)
        << '"' << c.stored << '"';
  }
  // This runs on the last case of the loop, whose label fell back to 101. Counting must go on from
  // the fallback, not from the stored text.
  world.StepSeconds(60.5f);
  EXPECT_EQ(guidance->LevelString, "102") << "the minute after a broken label";
}

TEST_F(GuidanceTest, ABrokenStoredTimerCountsFromZero) {
  // Each value would upset the count in its own way: no comparison with NaN as greater or less is
  // true, so a minute would never be reached; -5 would delay it by five seconds; infinity would be
  // past the limit on every frame.
  for (float stored : {std::nanf(""), -5.0f, std::numeric_limits<float>::infinity()}) {
    Prefs::DeleteAll();
    Prefs::SetFloat("SavedTimer", stored);
    Load();
    EXPECT_NEAR(guidance->timer, 1.0f / 60.0f, 1e-6f) << stored << ": from 0, one frame in";
    world.StepSeconds(1.0f);
    EXPECT_EQ(guidance->LevelString, "101") << stored << ": no minute passes in a second";
  }
}

// A mediation network whose rewarded ad is ready whenever `fill` says so and, once shown, is
// watched to the end.
struct WatchedToTheEnd : engine::MediationSdk {
  bool fill = true;
  int shows = 0;
  engine::MediationCallbacks callbacks;
  // InitializeSdk and ShowRewarded call through these callbacks directly, so they have to be set
  // before either of those runs.
  void SetCallbacks(engine::MediationCallbacks c) override { callbacks = std::move(c); }
  void SetHasUserConsent(bool) override {}
  void SetSdkKey(const std::string&) override {}
  void InitializeSdk() override { callbacks.initialized(); }
  void LoadInterstitial(const std::string&) override {}
  bool IsInterstitialReady(const std::string&) override { return false; }
  void ShowInterstitial(const std::string&) override {}
  void LoadRewarded(const std::string&) override {}
  bool IsRewardedReady(const std::string&) override { return fill; }
  // Both callbacks fire before this call returns, the reward first and the closing second. Code
  // that shows the ad therefore gets its reward while still inside its own request.
  void ShowRewarded(const std::string& unit) override {
    ++shows;
    callbacks.rewardReceived(unit);
    callbacks.rewardedHidden(unit);
  }
  void LoadAppOpen(const std::string&) override {}
  bool IsAppOpenReady(const std::string&) override { return false; }
  void ShowAppOpen(const std::string&) override {}
  void CreateBanner(const std::string&, engine::AdPosition) override {}
  void SetBannerExtraParameter(const std::string&, const std::string&, const std::string&) override {}
  void ShowBanner(const std::string&) override {}
  void HideBanner(const std::string&) override {}
  void CreateMRec(const std::string&, engine::AdPosition) override {}
  void ShowMRec(const std::string&) override {}
  void HideMRec(const std::string&) override {}
};

TEST_F(GuidanceTest, PaidHintComesThroughTheRewardedAd) {
  // Ownership moves to Services, and the raw pointer is kept to read shows and to switch fill
  // later. It must not be used after Services::Reset at the end of the test.
  auto owned = std::make_unique<WatchedToTheEnd>();
  WatchedToTheEnd* network = owned.get();
  engine::Services::SetMediation(std::move(owned));
  // The ad objects are created before Load and used after it, so the test relies on them outliving
  // the scene load. The unit id is filled in before initialize.
  auto* ads = world.Create("Ads");
  ads->AddComponent<AdsHandler>();
  auto* mediation = ads->AddComponent<MediationAdsWrapper>();
  mediation->RewardedID = "rewarded-unit";
  Load();
  mediation->initialize(true);
  world.Step(2);

  world.trace().Clear();
  guidance->OnHintButtonClick();
  EXPECT_EQ(network->shows, 1);
  // The network has already reported the reward by now, inside the click. The marker must still be
  // off, because the hint is applied on a later frame, within the three stepped next.
  EXPECT_FALSE(Marked("A")) << "nothing before the reward";
  world.Step(3);
  EXPECT_TRUE(Marked("A"));
  EXPECT_EQ(PathEnd(), "EndA");
  EXPECT_FALSE(hint->interactable);
  bool notice = false, located = false;
  for (const auto& e : world.trace().OfKind("ui"))
    if (e.value("text", "") == "Congratulations One Hint Rewarded") notice = true;
  for (const auto& e : world.trace().OfKind("ad"))
    if (e.dump().find("HintRoomKey") != std::string::npos) located = true;
  EXPECT_TRUE(notice);
  EXPECT_TRUE(located) << "asked for at \"Hint\" + the objective's funnel name";

  // No ad to be had: no hint and no notice; the button stays as it was.
  guidance->OnTargetReached(Marker("A"));
  // Reaching A made B the first open objective and the button usable again, so the refusal that
  // follows starts from a live button and cannot be confused with the grey state left by the paid
  // hint.
  network->fill = false;
  world.trace().Clear();
  guidance->OnHintButtonClick();
  world.Step(3);
  EXPECT_FALSE(Marked("B"));
  EXPECT_TRUE(hint->interactable);
  for (const auto& e : world.trace().OfKind("ui")) EXPECT_FALSE(e.contains("text")) << e.dump();
  engine::Services::Reset();
}

// A floor of 10 x 10 around the origin; the boy at one corner.
const char* kFloorScene = R"({"settings": {"navigation": {"agentRadius": 0.3, "agentHeight": 1.8}},
  "objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
  {"name": "Wall", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [0.4, 2, 6]}]},
  {"name": "Boy", "position": [-3, 0, 0]},
  {"name": "End"},
  {"name": "Path", "components": [{"type": "LineRenderer"},
    {"type": "NavMeshPathDrawer", "player": {"ref": "Boy"}, "lineRenderer": {"ref": "Path"}}]}]})";

TEST_F(GuidanceTest, PathLineFollowsTheMeshAndSnapsNearEnds) {
  // This scene is loaded directly, not through Load, so the fixture's guidance, drawer and hint
  // stay null. The local drawer below hides the member of the same name.
  ASSERT_TRUE(world.LoadSceneJson(kFloorScene)) << world.error();
  world.Step();
  auto* drawer = world.Find("Path")->GetComponent<NavMeshPathDrawer>();
  auto* line = world.Find("Path")->GetComponent<engine::LineRenderer>();
  auto* end = world.Find("End")->transform();
  auto* boy = world.Find("Boy")->transform();
  struct Case {
    const char* what;
    engine::Vector3 boyAt, endAt;
    int minPoints;  // 0: no line
    float lastX;    // where the line ends
  };
  // The wall spans z from -3 to 3, so a path from x = -3 to x = 3 has to bend around an end of it
  // and needs at least three points. The floor ends at x = 5 and the mesh stays one agent radius
  // inside, which gives 5 - 0.3 = 4.7 as the nearest point to x = 9.
  for (Case c : {Case{"behind the wall", {-3, 0, 0}, {3, 0, 0}, 3, 3.0f},
                 Case{"1.5 above the floor: moved onto it", {-3, 0, 0}, {3, 1.5f, 0}, 3, 3.0f},
                 Case{"4 beyond the floor: to the nearest reachable point", {-3, 0, 0}, {9, 0, 0}, 2, 4.7f},
                 Case{"the boy 5 above the floor: no path", {-3, 5, 0}, {3, 0, 0}, 0, 0}}) {
    boy->setPosition(c.boyAt);
    end->setPosition(c.endAt);
    drawer->target = world.Find("End");
    world.Step();
    if (c.minPoints == 0) {
      EXPECT_EQ(line->positionCount(), 0) << c.what;
      continue;
    }
    ASSERT_GE(line->positionCount(), c.minPoints) << c.what;
    EXPECT_NEAR(line->GetPosition(0).x, -3.0f, 0.2f) << c.what << ": from the boy";
    EXPECT_NEAR(line->GetPosition(line->positionCount() - 1).x, c.lastX, 0.35f) << c.what;
  }
  // The last case left the boy above the floor with no path. Both ends go back to reachable places
  // so that the next check sees a line that only the boy's movement changes.
  boy->setPosition({-3, 0, 0});
  end->setPosition({3, 0, 0});
  world.Step();
  world.Find("Boy")->transform()->setPosition({-3, 0, 2.5f});
  world.Step();
  EXPECT_NEAR(line->GetPosition(0).z, 2.5f, 0.2f) << "worked out again every frame";
  drawer->ResetAll();
  EXPECT_EQ(line->positionCount(), 0);
  // Boy and end are both reachable here, so a drawer that still had its target would draw again on
  // this frame. Zero points after the step shows that ResetAll dropped the target as well as the
  // line.
  world.Find("Boy")->transform()->setPosition({-3, 0, -2.5f});
  world.Step();
  EXPECT_EQ(line->positionCount(), 0) << "no target, no line";
}

}  // namespace
