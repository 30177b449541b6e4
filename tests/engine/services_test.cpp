/*
 * Drives the analytics SDK behind Services and reads back what it leaves: after Initialize(), an
 * event becomes one JSON line in a file in the data directory and one "analytics" record in the
 * world's trace. The fixture points Services at a fresh temporary folder for each test and resets
 * it on both sides, because the SDK and its directory are reached through static calls. Tests send
 * events, then parse the file and compare it with the trace. Initialize() has to come first, since
 * events sent before it are lost.
 */
#include "engine/services.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>
#include <vector>

#include "engine/prefs.h"
#include "engine/testing.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A missing file gives an empty list, so a later size check fails instead of something throwing
// here. Binary mode keeps a stray carriage return in the line on platforms that would translate
// it.
std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Parsing throws on a blank or partial line, so an event split over two lines fails the test that
// reads it.
std::vector<nlohmann::json> ReadEvents(const fs::path& file) {
  std::vector<nlohmann::json> events;
  for (auto& line : ReadLines(file)) events.push_back(nlohmann::json::parse(line));
  return events;
}

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::Reset();
    // mkdtemp overwrites the six X's in place, which is why the template lives in a writable
    // string and is copied to dir only afterwards.
    std::string tmpl = (fs::temp_directory_path() / "sneakout-services-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    Services::SetDataDirectory(dir);
  }
  void TearDown() override {
    Services::Reset();
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(dir, ec);
  }
  fs::path file() const { return dir / Services::kAnalyticsFileName; }
  // Looks the SDK up on each call, so no reference is kept across a Services::Reset().
  EventAnalyticsSdk& sdk() { return Services::Analytics(); }

  engine::testing::World world;
  fs::path dir;
};

TEST_F(ServicesTest, NothingIsSentOrKeptBeforeTheSdkIsStarted) {
  EXPECT_FALSE(sdk().IsInitialized());
  sdk().SendCustomEvent("early", {{"a", "1"}});
  sdk().RecordAdEvent(AdType::Interstitial, "net", "unit", 0.5);
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(world.trace().OfKind("analytics").empty());

  sdk().Initialize();
  EXPECT_TRUE(sdk().IsInitialized());
  sdk().SendCustomEvent("late", {});
  auto events = ReadEvents(file());
  // A count of one shows that the two early events were dropped, not queued until Initialize().
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["name"], "late");
  auto traced = world.trace().OfKind("analytics");
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0]["name"], "late");
}

TEST_F(ServicesTest, EachEventIsOneJsonLineInTheFileAndInTheTrace) {
  sdk().Initialize();
  world.Step(30, 0.05f);  // game time 1.5 s
  sdk().SendCustomEvent("level_ad_detail", {{"location", "GameFailed"}, {"ad_type", "Interstitial"}});
  sdk().RecordAdEvent(AdType::Rewarded, "Mediation", "unit-7", 0.0125);

  auto lines = ReadLines(file());
  ASSERT_EQ(lines.size(), 2u);
  auto custom = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(custom["kind"], "custom");
  EXPECT_EQ(custom["name"], "level_ad_detail");
  EXPECT_EQ(custom["params"], (nlohmann::json{{"location", "GameFailed"}, {"ad_type", "Interstitial"}}));
  // "t" carries game time, so its value is exact here. "utc" changes from run to run, so only its
  // shape is checked.
  EXPECT_DOUBLE_EQ(custom["t"].get<double>(), 1.5);
  EXPECT_TRUE(std::regex_match(custom["utc"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));

  auto ad = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(ad["kind"], "ad");
  EXPECT_EQ(ad["name"], "ad_revenue");
  EXPECT_EQ(ad["params"]["ad_type"], "rewarded");
  EXPECT_EQ(ad["params"]["provider"], "Mediation");
  EXPECT_EQ(ad["params"]["ad_unit"], "unit-7");
  // Revenue is stored as a JSON number, while the parameters of custom events are strings.
  EXPECT_DOUBLE_EQ(ad["params"]["revenue"].get<double>(), 0.0125);

  auto traced = world.trace().OfKind("analytics");
  ASSERT_EQ(traced.size(), 2u);
  EXPECT_EQ(traced[0]["name"], "level_ad_detail");
  EXPECT_EQ(traced[0]["params"], custom["params"]);
  EXPECT_EQ(traced[1]["name"], "ad_revenue");
  EXPECT_EQ(traced[1]["params"], ad["params"]);
}

TEST_F(ServicesTest, AdTypesAreNamedInTheFile) {
  sdk().Initialize();
  const std::pair<AdType, const char*> cases[] = {{AdType::Interstitial, "interstitial"},
                                                  {AdType::Rewarded, "rewarded"},
                                                  {AdType::Banner, "banner"},
                                                  {AdType::RewardedInterstitial, "rewarded_interstitial"}};
  for (auto& [type, name] : cases) sdk().RecordAdEvent(type, "n", "u", 1.0);
  auto events = ReadEvents(file());
  ASSERT_EQ(events.size(), 4u);
  // Lines come back in sending order, so index i pairs each event with its case.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(events[i]["params"]["ad_type"], cases[i].second);
}

// The seeding stream is a temporary in its own block, so the "before" line is flushed and closed
// before the SDK first writes to the file.
TEST_F(ServicesTest, EventsAreAppendedAfterWhatEarlierRunsWrote) {
  { std::ofstream(file()) << "{\"kind\":\"custom\",\"name\":\"before\",\"params\":{}}\n"; }
  sdk().Initialize();
  sdk().SendCustomEvent("first", {});
  // A new run: a fresh SDK on the same folder.
  Services::Reset();
  // Reset also forgets the directory, so the second run has to set it again to reach the same
  // file.
  Services::SetDataDirectory(dir);
  Services::Analytics().Initialize();
  Services::Analytics().SendCustomEvent("second", {});

  auto events = ReadEvents(file());
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["name"], "before");
  EXPECT_EQ(events[1]["name"], "first");
  EXPECT_EQ(events[2]["name"], "second");
}

TEST_F(ServicesTest, AwkwardTextStaysOnOneLine) {
  sdk().Initialize();
  sdk().SendCustomEvent("multi\nline \"quoted\"", {{"sublocation", "Boy\u2019s room\r\n"}});
  // The byte 0xff is never valid in UTF-8. It must neither stop the event from being written nor
  // break the JSON; it reads back as the replacement character U+FFFD.
  sdk().SendCustomEvent("bad byte", {{"location", std::string("Home\xff")}});
  auto events = ReadEvents(file());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["name"], "multi\nline \"quoted\"");
  EXPECT_EQ(events[0]["params"]["sublocation"], "Boy\u2019s room\r\n");
  EXPECT_EQ(events[1]["params"]["location"], "Home\uFFFD");
  EXPECT_EQ(world.trace().OfKind("analytics").size(), 2u);
}

// Four events per case meet a file that cannot be opened: the log gets one error, not four, and
// the trace still gets all four.
TEST_F(ServicesTest, UnwritableFileLogsOneErrorAndEventsStillReachTheTrace) {
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path&)> prepare;  // returns the data directory
  };
  const Case cases[] = {
      {"folder below a plain file",
       [](const fs::path& d) {
         // A plain file cannot have children, so the data directory below it cannot be created.
         // Unlike permission bits, this also holds for a root user.
         std::ofstream(d / "blocker") << "x";
         return d / "blocker" / "data";
       }},
      {"the events file is a folder",
       [](const fs::path& d) {
         // Creates a directory under the very name of the events file, so the folder exists but
         // opening the file for writing fails.
         fs::create_directories(d / "data" / Services::kAnalyticsFileName);
         return d / "data";
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a reset SDK and, below, a cleared log and trace, so the counts of 1
    // and 4 belong to that case alone.
    Services::Reset();
    fs::path data = c.prepare(dir);
    Services::SetDataDirectory(data);
    world.log().Clear();
    world.trace().Clear();
    Services::Analytics().Initialize();
    for (int i = 0; i < 3; ++i) Services::Analytics().SendCustomEvent("e", {{"i", std::to_string(i)}});
    Services::Analytics().RecordAdEvent(AdType::Banner, "n", "u", 0.1);
    EXPECT_EQ(world.log().Count(LogLevel::Error), 1u);
    EXPECT_TRUE(world.log().Contains(LogLevel::Error, Services::kAnalyticsFileName));
    EXPECT_EQ(world.trace().OfKind("analytics").size(), 4u);
  }
}

TEST_F(ServicesTest, DataDirectoryFollowsThePreferencesUntilSet) {
  Services::Reset();
  EXPECT_TRUE(Services::AnalyticsFile().empty());  // memory prefs: nothing on disk
  Services::Analytics().Initialize();
  Services::Analytics().SendCustomEvent("traced only", {});
  EXPECT_EQ(world.trace().OfKind("analytics").size(), 1u);
  EXPECT_EQ(world.log().Count(LogLevel::Error), 0u);

  // Prefs move to a file after the SDK has started, and the next event already lands beside them:
  // the path is not fixed at Initialize().
  ASSERT_TRUE(Prefs::UseFile(dir / "prefs" / Prefs::kFileName));
  EXPECT_EQ(Services::AnalyticsFile(), dir / "prefs" / Services::kAnalyticsFileName);
  Services::Analytics().SendCustomEvent("beside prefs", {});
  EXPECT_EQ(ReadEvents(dir / "prefs" / Services::kAnalyticsFileName).size(), 1u);

  Services::SetDataDirectory(dir / "chosen");
  Services::Analytics().SendCustomEvent("chosen", {});
  EXPECT_EQ(ReadEvents(dir / "chosen" / Services::kAnalyticsFileName).size(), 1u);
  // Still one line here, so the last event went only to the chosen folder; an explicit directory
  // wins over the prefs one.
  EXPECT_EQ(ReadEvents(dir / "prefs" / Services::kAnalyticsFileName).size(), 1u);
  // Takes the prefs off the folder that TearDown is about to delete.
  Prefs::UseMemory();
}

TEST_F(ServicesTest, EventsFromSeveralThreadsAreWrittenWhole) {
  // Revenue notifications arrive on SDK threads while the game sends from the main one.
  std::thread starter([] { Services::Analytics().Initialize(); });
  // Joining first guarantees that initialization is finished and visible before any sender thread
  // starts.
  starter.join();
  ASSERT_TRUE(sdk().IsInitialized());

  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        // Odd values of i record ad events and even ones custom events, so both write paths
        // compete for the file. In total 4 * 200 = 800 lines are due.
        if (i % 2) Services::Analytics().RecordAdEvent(AdType::Interstitial, "net" + std::to_string(t), "u", i);
        else Services::Analytics().SendCustomEvent("e", {{"thread", std::to_string(t)}, {"i", std::to_string(i)}});
      }
    });
  for (auto& th : threads) th.join();

  auto lines = ReadLines(file());
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kEach));
  // With exceptions turned off, a torn line parses to a discarded value, so each broken line is
  // reported and the loop goes on.
  for (auto& line : lines) EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
}

}  // namespace
