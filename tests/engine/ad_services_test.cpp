// The local ad and remote simulators: their services file, when and from which thread they
// answer, and the remote values from a value list, a file or a loopback http server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/services.h"
#include "engine/services_config.h"
#include "engine/testing.h"
#include "support/loopback_http.h"
#include "support/temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A parse error fails the test but does not stop it; the empty configuration returned instead lets
// the caller go on without reading an absent value.
ServicesConfig Parse(const std::string& text, const fs::path& base = {}) {
  ServicesConfigResult r = ParseServicesConfig(text, base);
  EXPECT_TRUE(r.config) << r.error;
  return r.config.value_or(ServicesConfig{});
}

// ---- the services file ----

TEST(ServicesConfigTest, ReadsUnitsRemoteSourcesAndBootstrap) {
  ServicesConfig c = Parse(R"({
    "comment": "a note",
    "mediation": {"initDelay": 0.25, "default": {"revenue": 0.5},
                  "units": {"A": {"fill": [false, true], "show": ["early_close", "complete"], "network": "NetA"}}},
    "direct": {"units": {"B": {"fill": false, "show": "fail", "loadDelay": 0}}},
    "remote": {"file": "values.json", "fetchDelay": 1, "timeout": 2},
    "bootstrap": {"status": "Missing", "delay": 3}})",
                           "/base");
  EXPECT_EQ(c.mediation.initDelay, 0.25);
  const AdUnitScript& a = c.mediation.Unit("A");
  // The order of a list matters, because a unit's loads and shows work through it in turn.
  EXPECT_EQ(a.fill, (std::vector<bool>{false, true}));
  EXPECT_EQ(a.show, (std::vector<ShowOutcome>{ShowOutcome::EarlyClose, ShowOutcome::Complete}));
  EXPECT_EQ(a.revenue, 0.5) << "a listed unit starts from the network's default";
  EXPECT_EQ(a.network, "NetA");
  // A unit that the file does not list gets the network's default, here a revenue of 0.5.
  EXPECT_EQ(c.mediation.Unit("unlisted").revenue, 0.5);
  // A single value in the file is read as a list of one, so "fill": false and "fill": [false] mean
  // the same.
  EXPECT_EQ(c.direct.Unit("B").fill, std::vector<bool>{false});
  EXPECT_EQ(c.direct.Unit("B").show, std::vector<ShowOutcome>{ShowOutcome::Fail});
  EXPECT_EQ(c.remote.source, RemoteScript::Source::File);
  EXPECT_EQ(c.remote.file, fs::path("/base/values.json")) << "a relative file is read beside the services file";
  EXPECT_EQ(c.remote.timeout, 2);
  EXPECT_EQ(c.bootstrap.status, "Missing");
  EXPECT_EQ(c.remote.source, RemoteScript::Source::File);
  EXPECT_EQ(Parse("{}").remote.source, RemoteScript::Source::None) << "no source: fetches fail as without network";
}

TEST(ServicesConfigTest, BadDocumentsGiveTheirPathAndNeverThrow) {
  // The expected text is only a part of the error, so wording around it may change; the path from
  // $ is what most cases pin down.
  struct Case {
    std::string text;
    const char* expected;  // part of the error
  };
  // Misspelled members such as "medaition" or "fetchdelay" must be errors, since ignoring them
  // would silently run a test on default values. The 200 nested brackets check that depth is
  // limited by an error and not by running out of stack.
  const Case cases[] = {
      {"", "not valid JSON"},
      {"{\"mediation\": ", "not valid JSON"},
      {"[1, 2]", "$: expected an object"},
      {"{\"mediation\": " + std::string(200, '[') + std::string(200, ']') + "}", "nested deeper than"},
      {R"({"medaition": {}})", "$.medaition: unknown member \"medaition\""},
      {R"({"mediation": {"units": {"A": {"fil": true}}}})", "$.mediation.units.A.fil: unknown member \"fil\""},
      {R"({"direct": {"initDelay": 1}})", "$.direct.initDelay: unknown member \"initDelay\""},
      {R"({"remote": {"values": {}, "fetchdelay": 1}})", "$.remote.fetchdelay: unknown member \"fetchdelay\""},
      {R"({"bootstrap": {"state": "Available"}})", "$.bootstrap.state: unknown member \"state\""},
      {R"({"mediation": []})", "$.mediation: expected an object, got []"},
      {R"({"mediation": {"units": [1]}})", "$.mediation.units: expected an object of ad unit ids"},
      {R"({"mediation": {"initDelay": "soon"}})", "$.mediation.initDelay: expected a number of seconds, got \"soon\""},
      {R"({"remote": {"fail": "yes"}})", "$.remote.fail: expected true or false, got \"yes\""},
      {R"({"remote": {"file": 7}})", "$.remote.file: expected a file name, got 7"},
      {R"({"direct": {"units": {"A": {"fill": []}}}})", "$.direct.units.A.fill"},
      {R"({"direct": {"units": {"A": {"fill": [true, 1]}}}})", "$.direct.units.A.fill[1]"},
      {R"({"direct": {"units": {"A": {"show": ["skip"]}}}})", "not \"skip\""},
      {R"({"direct": {"units": {"A": {"loadDelay": -1}}}})", "$.direct.units.A.loadDelay"},
      {R"({"direct": {"units": {"A": {"revenue": "lots"}}}})", "$.direct.units.A.revenue"},
      {R"({"direct": {"units": {"A": {"network": 3}}}})", "$.direct.units.A.network: expected a text, got 3"},
      {R"({"remote": {"url": "http://10.1.2.3/values"}})", "on this machine"},
      {R"({"remote": {"url": "https://127.0.0.1/values"}})", "on this machine"},
      {R"({"remote": {"values": {}, "file": "x.json"}})", "give one of"},
      {R"({"remote": {"values": [1]}})", "$.remote.values"},
      {R"({"remote": {"timeout": 0}})", "$.remote.timeout"},
      {R"({"remote": {"timeout": 600}})", "$.remote.timeout"},
      {R"({"bootstrap": {"status": false}})", "$.bootstrap.status"},
  };
  for (const Case& c : cases) {
    ServicesConfigResult r = ParseServicesConfig(c.text);
    EXPECT_FALSE(r.config) << c.text;
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << c.text << " gave: " << r.error;
  }
}

TEST(ServicesConfigTest, OnlyHttpUrlsOfThisMachineCount) {
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1:8080/remote.json", true},
      {"http://127.0.0.1/remote.json", true},
      {"http://127.1.2.3:9", true},
      {"http://localhost:8000/x", true},
      {"http://[::1]:8000/x", true},
      {"http://128.0.0.1/x", false},
      {"http://10.0.0.1/x", false},
      {"http://192.168.1.1/x", false},
      {"http://127.0.0.1.example.com/x", false},
      {"http://127.0.0.256/x", false},
      {"http://user@127.0.0.1/x", false},
      {"http://evil.example@127.0.0.1/x", false},
      {"https://127.0.0.1/x", false},
      {"ftp://127.0.0.1/x", false},
      {"http://localhost.example.com/x", false},
      {"127.0.0.1:80", false},
      {"", false},
  };
  for (auto& [url, loopback] : cases) EXPECT_EQ(IsLoopbackHttpUrl(url), loopback) << url;
}

TEST(ServicesConfigTest, AFileWithAnErrorNamesItselfAndKeepsTheConfigurationInForce) {
  const fs::path dir = testsupport::MakeTempDir("sneakout-bad-services-");
  const fs::path file = dir / "services.json";
  // The value is valid JSON but of the wrong type for "fill", so the error must give both the
  // file's name and the path within it.
  std::ofstream(file) << R"({"direct": {"units": {"A": {"fill": "yes"}}}})";
  std::string error;
  // The services are shared by the whole process, so the test starts from a reset state and resets
  // again at the end for the tests that follow.
  Services::Reset();
  Services::Configure(Parse(R"({"bootstrap": {"status": "Kept"}})"));
  EXPECT_FALSE(Services::ConfigureFromFile(file, error));
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_NE(error.find("$.direct.units.A.fill"), std::string::npos) << error;
  // The same error string is passed again, so the check after this also shows that the earlier
  // message was replaced by one about reading the file.
  EXPECT_FALSE(Services::ConfigureFromFile(file.string() + ".missing", error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
  fs::remove_all(dir);
  Services::Reset();
}

// ---- the simulators ----

class SimulatorTest : public ::testing::Test {
 protected:
  void Use(const std::string& text) { Services::Configure(Parse(text)); }

  // Records what the SDK reports and on which thread.
  struct Log {
    // Callbacks arrive on the SDK's worker thread, so every addition takes this lock.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    // Both lists grow together under one lock, so threads[i] is the thread that reported
    // events[i].
    void Add(const std::string& e) {
      std::lock_guard lock(mutex);
      events.push_back(e);
      threads.push_back(std::this_thread::get_id());
    }
  };

  // The callbacks keep a reference to the log, so it has to outlive every frame in which the SDK
  // may still report.
  MediationCallbacks Recording(Log& log) {
    MediationCallbacks c;
    c.initialized = [&log] { log.Add("initialized"); };
    c.interstitialHidden = [&log](const std::string& u) { log.Add("inter hidden " + u); };
    c.rewardedHidden = [&log](const std::string& u) { log.Add("rewarded hidden " + u); };
    c.rewardReceived = [&log](const std::string& u) { log.Add("reward " + u); };
    // The format and the network go into the text too, so that a comparison of the log covers what
    // the impression reported, for example "revenue R REWARDED NetR".
    c.revenuePaid = [&log](const std::string& u, const MediationAdInfo& i) {
      log.Add("revenue " + u + " " + i.format + " " + i.networkName);
    };
    return c;
  }

  // Game time moves only when a test steps this world, which is why the scripted delays can be
  // checked without real waiting.
  engine::testing::World world;
};

TEST_F(SimulatorTest, MediationAnswersFromAWorkerThreadAtItsScriptedTimes) {
  // The fill list makes the first load of R fail and the second succeed; each answer takes one
  // second.
  Use(R"({"mediation": {"initDelay": 0.5, "units": {
      "R": {"fill": [false, true], "loadDelay": 1, "displayTime": 4, "network": "NetR"}}}})");
  Log log;
  MediationSdk& sdk = Services::Mediation();
  sdk.SetCallbacks(Recording(log));
  // Consent is set before the start so that the initialize event can record it, which is checked
  // at the end.
  sdk.SetHasUserConsent(false);
  sdk.InitializeSdk();
  // 0.45 s is nine frames of 0.05 s, just short of the 0.5 s start delay. The two frames after it
  // reach 0.55 s, which leaves a frame of room for rounding and for delivering the answer.
  world.StepSeconds(0.45f, 0.05f);
  EXPECT_TRUE(log.events.empty());
  world.Step(2, 0.05f);
  ASSERT_EQ(log.events, std::vector<std::string>{"initialized"});
  EXPECT_NE(log.threads[0], std::this_thread::get_id()) << "an SDK calls back from a thread of its own";

  sdk.LoadRewarded("R");
  // 1.05 s is past the load delay of 1 s, so the ad is missing for want of fill and not because it
  // is too early.
  world.StepSeconds(1.05f, 0.05f);
  EXPECT_FALSE(sdk.IsRewardedReady("R")) << "the first load of R has no fill";
  sdk.LoadRewarded("R");
  // Stop at 0.95 s to see that the ad is not ready yet; two more frames pass the 1 s mark.
  world.StepSeconds(0.95f, 0.05f);
  EXPECT_FALSE(sdk.IsRewardedReady("R")) << "not before its load delay";
  world.Step(2, 0.05f);
  EXPECT_TRUE(sdk.IsRewardedReady("R"));

  sdk.ShowRewarded("R");
  EXPECT_FALSE(sdk.IsRewardedReady("R")) << "a shown ad is used up";
  ASSERT_EQ(Services::AdsOnScreen().size(), 1u);
  EXPECT_TRUE(Services::AdsOnScreen()[0].fullScreen);
  // One frame is enough for the revenue report, long before the display time of 4 s is over.
  world.Step(1, 0.05f);
  EXPECT_EQ(log.events.back(), "revenue R REWARDED NetR") << "the impression is paid when it starts";
  world.StepSeconds(4.0f, 0.05f);
  // The whole log is compared, so this also fixes the order, the reward before the ad is hidden,
  // and shows that nothing is reported for the load without fill.
  EXPECT_EQ(log.events, (std::vector<std::string>{"initialized", "revenue R REWARDED NetR", "reward R",
                                                   "rewarded hidden R"}));
  EXPECT_TRUE(Services::AdsOnScreen().empty());
  auto ads = world.trace().OfKind("ad");
  auto consent = std::find_if(ads.begin(), ads.end(), [](const nlohmann::json& e) { return e["op"] == "initialize"; });
  ASSERT_NE(consent, ads.end());
  EXPECT_EQ((*consent)["consent"], false) << "the consent is recorded as given";
}

TEST_F(SimulatorTest, ClosingEarlyEndsTheShowWithoutAReward) {
  // With no start or load delay, a couple of frames are enough for each answer; only the display
  // time of 5 s matters here.
  Use(R"({"mediation": {"initDelay": 0, "default": {"loadDelay": 0, "displayTime": 5}}})");
  Log log;
  MediationSdk& sdk = Services::Mediation();
  sdk.SetCallbacks(Recording(log));
  sdk.InitializeSdk();
  world.Step(2);
  sdk.LoadRewarded("R");
  world.Step(2);
  sdk.ShowRewarded("R");
  world.Step(30);
  // Closes the ad while it is still showing, as a player would before the reward is earned.
  Services::CloseFullScreenAd();
  world.Step(2);
  EXPECT_TRUE(Services::AdsOnScreen().empty());
  // Six seconds is longer than the full display time, so a completion still pending after the
  // close would show up as a reward or as a second hidden event.
  world.StepSeconds(6);
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "reward R"), 0);
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "rewarded hidden R"), 1) << "hidden once, at the close";
}

TEST_F(SimulatorTest, ScriptedShowOutcomesGoInTurnAndTheLastRepeats) {
  // The three outcomes have different lengths: an early close comes after 0.5 s, a complete show
  // after 1 s.
  Use(R"({"direct": {"units": {"U": {"loadDelay": 0, "displayTime": 1, "closeAfter": 0.5,
                                     "show": ["early_close", "fail", "complete"]}}}})");
  std::vector<std::string> got;
  // Four shows for three scripted outcomes: the fourth has to repeat the last, "complete".
  for (int show = 0; show < 4; ++show) {
    // Each pass loads a new ad, as a show uses one up. The load's answer arrives through the
    // callback, so frames must be stepped before the pointer is set.
    std::shared_ptr<DirectAd> ad;
    Services::DirectAds().Load(DirectFormat::Rewarded, "U",
                               [&ad](std::shared_ptr<DirectAd> a, const std::string&) { ad = a; });
    world.Step(2);
    ASSERT_TRUE(ad);
    bool rewarded = false;
    ad->Show([&rewarded] { rewarded = true; });
    // 1.5 s outlasts both the early close and the full display, so the outcome is settled before
    // it is noted.
    world.StepSeconds(1.5f);
    got.push_back(rewarded ? "reward" : "none");
  }
  EXPECT_EQ(got, (std::vector<std::string>{"none", "none", "reward", "reward"}));
  auto ads = world.trace().OfKind("ad");
  // An early close and a failed show both give "none" above; the display_failed event shows that
  // one of them really was a failure.
  EXPECT_TRUE(std::any_of(ads.begin(), ads.end(), [](const nlohmann::json& e) { return e["op"] == "display_failed"; }));
}

TEST_F(SimulatorTest, PostsFromAnyThreadRunOnTheMainThreadInTheNextFrame) {
  Services::Mediation();  // the services take part in the frame from their first use
  std::thread::id ranOn;
  int frame = -1;
  // The join makes sure that the post has been made before the frame number is read below, and no
  // frame is stepped in between. The posted function must therefore run in the very next one.
  std::thread([&] { PostToMain([&] { ranOn = std::this_thread::get_id(), frame = Time::frameCount; }); }).join();
  int posted = Time::frameCount;
  world.Step(1);
  // The post came from another thread, yet the function ran on the thread that steps the world.
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(frame, posted + 1);
}

// ---- remote values ----

class RemoteValuesTest : public SimulatorTest {
 protected:
  // Fetches and activates as the game would; returns whether the fetch faulted. Frames are
  // stepped with a short real pause, for at most 10 s of real time (an http fetch takes
  // real time).
  bool FetchAndActivate() {
    RemoteConfigService& rc = Services::RemoteConfig();
    // The defaults are set first, so a fetch that fails leaves minTimer at 20, the value the
    // failing cases look for.
    rc.SetDefaultsAsync({{"minTimer", 20.0}, {"isAdmobEnable", false}}, nullptr);
    auto op = rc.FetchAsync(0);
    // The limit is in real time on a steady clock, since game time would pass at whatever rate the
    // loop steps it. It keeps a fetch that never ends from hanging the test.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!op->IsCompleted() && std::chrono::steady_clock::now() < until) {
      world.Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(op->IsCompleted());
    bool activated = false;
    // Activation runs even after a faulted fetch, so callers can see that it does not disturb the
    // defaults. Its answer comes through the callback, hence the two frames before the check.
    rc.ActivateAsync([&activated](bool) { activated = true; });
    world.Step(2);
    EXPECT_TRUE(activated);
    // The fetch's result is returned, not asserted, because some callers expect it to fault.
    return op->IsFaulted();
  }
  double MinTimer() { return Services::RemoteConfig().GetValue("minTimer").DoubleValue(); }

  // In a folder of the test's own: other checkouts may run the same tests at the same time.
  fs::path PathOf(const std::string& name) {
    // The folder is made on first use, so tests that need no file leave nothing to clean up, and
    // every later call gets the same one.
    if (dir.empty()) dir = testsupport::MakeTempDir("sneakout-remote-");
    return dir / name;
  }
  fs::path WriteFile(const std::string& name, const std::string& text) {
    fs::path file = PathOf(name);
    // The temporary stream closes the file here, so the text is complete before the service reads
    // it.
    std::ofstream(file) << text;
    return file;
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_F(RemoteValuesTest, FetchedValuesCountOnlyOnceActivated) {
  Use(R"({"remote": {"values": {"minTimer": 35}, "fetchDelay": 0.5}})");
  RemoteConfigService& rc = Services::RemoteConfig();
  rc.SetDefaultsAsync({{"minTimer", 20.0}}, nullptr);
  auto op = rc.FetchAsync(0);
  // 0.4 s is short of the 0.5 s fetch delay, and the next 0.2 s brings it to 0.6 s.
  world.StepSeconds(0.4f);
  EXPECT_FALSE(op->IsCompleted());
  world.StepSeconds(0.2f);
  ASSERT_TRUE(op->IsCompleted());
  EXPECT_EQ(MinTimer(), 20.0) << "fetched, not yet active";
  // Fetching and activating are separate steps, so the value changes from 20 to 35 only after this
  // call and the frames that follow.
  rc.ActivateAsync(nullptr);
  world.Step(2);
  EXPECT_EQ(MinTimer(), 35.0);
  EXPECT_FALSE(rc.GetValue("maxTimer").raw().is_number()) << "a key with neither value nor default is empty";
}

TEST_F(RemoteValuesTest, FileSourcesThatFailKeepTheDefaults) {
  // A valid member stands before the deep one, so the case shows that a document past the depth
  // limit is refused whole: minTimer stays 20 and does not become 42. The string must outlive the
  // table, which keeps only a pointer to its text.
  const std::string deep = R"({"minTimer": 42, "x": )" + std::string(200, '[') + std::string(200, ']') + "}";
  struct Case {
    const char* name;
    const char* text;  // null: no file
    bool faulted;
    double minTimer;
  };
  // Only the fetches that fault keep 20. "NaN" as a text does not fault: the document is well
  // formed, and the number is read from the text only when asked for.
  const Case cases[] = {
      {"values", R"({"minTimer": 42, "isAdmobEnable": "true"})", false, 42},
      {"missing", nullptr, true, 20},
      {"malformed", R"({"minTimer": )", true, 20},
      {"not an object", R"([42])", true, 20},
      {"NaN as text", R"({"minTimer": "NaN"})", false, std::nan("")},
      {"nested past the depth cap", deep.c_str(), true, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset, the 42 activated by the first case could still be in force in the cases
    // that expect the default.
    Services::Reset();
    fs::path file = PathOf("sneakout-remote-case.json");
    // The cases share one file name, so the file of the case before must go, or the missing-file
    // case would find one.
    fs::remove(file);
    if (c.text) file = WriteFile("sneakout-remote-case.json", c.text);
    ServicesConfig config;
    config.remote.source = RemoteScript::Source::File;
    config.remote.file = file;
    Services::Configure(config);
    EXPECT_EQ(FetchAndActivate(), c.faulted);
    // NaN compares unequal to everything, itself included, so EXPECT_EQ could not check this case.
    if (std::isnan(c.minTimer))
      EXPECT_TRUE(std::isnan(MinTimer())) << "the service reads the text as a number: the game must screen it";
    else
      EXPECT_EQ(MinTimer(), c.minTimer);
  }
  // The trace is not cleared between cases, so this looks for the unreadable file's event among
  // those of all the cases.
  auto ads = world.trace().OfKind("ad");
  EXPECT_TRUE(std::any_of(ads.begin(), ads.end(), [](const nlohmann::json& e) {
    return e["op"] == "fetch_failed" && e["outcome"].get<std::string>().find("cannot read") != std::string::npos;
  }));
}

TEST_F(RemoteValuesTest, HttpFetchFromALoopbackServerThatAnswers) {
  testsupport::LoopbackHttpServer server({200, R"({"minTimer": 12.5})"});
  // Without a listening server the fetch could only fail for the wrong reason, so the test stops
  // here.
  ASSERT_TRUE(server.ok());
  ServicesConfig config;
  config.remote.source = RemoteScript::Source::Url;
  config.remote.url = server.url();
  config.remote.timeout = 5;
  Services::Configure(config);
  EXPECT_FALSE(FetchAndActivate());
  EXPECT_EQ(MinTimer(), 12.5);
  // One fetch makes one request, with no retry and no second read at activation.
  EXPECT_EQ(server.requests(), 1);
}

TEST_F(RemoteValuesTest, HttpFetchesThatFailLeaveTheDefaults) {
  struct Case {
    const char* name;
    testsupport::LoopbackHttpServer::Reply reply;
    bool listening;
    const char* error;
  };
  // The first reply is held back for 3 s against a timeout of 0.3 s. The second has an error
  // status and the third a good status with a body that is not JSON, so each fails at a different
  // stage.
  const Case cases[] = {
      {"answers too late", {200, R"({"minTimer": 99})", 3.0}, true, "no answer within"},
      {"answers with an error", {500, "oops", 0}, true, "HTTP 500"},
      {"answers garbage", {200, "<html>", 0}, true, "not valid JSON"},
      {"refuses", {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Services::Reset();
    // The trace is emptied for every case, so the first fetch_failed event found below belongs to
    // this case and not to an earlier one.
    world.trace().Clear();
    // Declared outside the branch below so that the server stays up during the fetch and is
    // destroyed only at the end of the case.
    std::unique_ptr<testsupport::LoopbackHttpServer> server;
    ServicesConfig config;
    config.remote.source = RemoteScript::Source::Url;
    config.remote.timeout = 0.3;
    if (c.listening) {
      server = std::make_unique<testsupport::LoopbackHttpServer>(c.reply);
      ASSERT_TRUE(server->ok());
      config.remote.url = server->url();
    } else {
      // A port with no listener makes the connection itself fail, before any http is exchanged.
      config.remote.url = "http://127.0.0.1:" + std::to_string(testsupport::LoopbackHttpServer::ClosedPort()) + "/x";
    }
    Services::Configure(config);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(FetchAndActivate());
    // The slow server answers only after 3 s, so a fetch that waited for its reply would break
    // this limit, while 0.3 s plus some frames stays well inside it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "the timeout bounds the wait";
    EXPECT_EQ(MinTimer(), 20.0);
    auto ads = world.trace().OfKind("ad");
    auto failed = std::find_if(ads.begin(), ads.end(), [](const nlohmann::json& e) { return e["op"] == "fetch_failed"; });
    ASSERT_NE(failed, ads.end());
    EXPECT_NE((*failed)["outcome"].get<std::string>().find(c.error), std::string::npos) << (*failed)["outcome"];
  }
}

TEST(ConfigValueTest, BooleanAndNumberReadings) {
  using nlohmann::json;
  // True is read from a boolean, from the text in capitals and from the number 1; another text or
  // an empty value gives false and no error.
  EXPECT_TRUE(ConfigValue(json(true)).BooleanValue());
  EXPECT_TRUE(ConfigValue(json("TRUE")).BooleanValue());
  EXPECT_TRUE(ConfigValue(json(1)).BooleanValue());
  EXPECT_FALSE(ConfigValue(json("no")).BooleanValue());
  EXPECT_FALSE(ConfigValue().BooleanValue());
  EXPECT_EQ(ConfigValue(json("2.5")).DoubleValue(), 2.5);
  EXPECT_EQ(ConfigValue(json(true)).DoubleValue(), 1.0);
  // A text that is not a number reads as 0, the same as a real zero, so a caller cannot tell the
  // two apart from the number alone.
  EXPECT_EQ(ConfigValue(json("soon")).DoubleValue(), 0.0);
  // A number too large for a double becomes infinity and is passed on as such, so code using these
  // values must be ready for it.
  EXPECT_TRUE(std::isinf(ConfigValue(json("1e999")).DoubleValue()));
}

}  // namespace
