/*
 * Exercises the preference store through its static interface: typed reads, trace events, saving
 * and reopening, recovery from broken files, and the choice of data folder. The store is shared by
 * the whole process, so the fixture switches it to memory before and after a test, and a test that
 * needs a file binds one under its temporary folder with UseFile. Persistence is proved by calling
 * UseFile on the same path again, which drops the values in memory and loads what the file holds.
 * Log and trace captures are created before the action they observe.
 */
#include "engine/prefs.h"

#include "engine/log.h"
#include "engine/trace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>

#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings and odd bytes exact. A file that cannot be opened reads as an
// empty string, with no failure reported.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the old content. The stream closes when the function returns, so the bytes are in place
// before the store opens the file. The parent folder must already exist.
void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Comparing bits tells -0.0f from 0.0f, which == treats as equal. The memcpy reads the
// representation without breaking the aliasing rules.
std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Calling rfind with position 0 can match only at the start of the name, so this is a prefix test.
// The order of the result is whatever the directory yields, so callers that compare several files
// sort first.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  return found;
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempDir("sneakout_prefs_");
    Prefs::UseMemory();
  }
  // The store goes back to memory before the folder is deleted, so the next user of this static
  // state does not inherit a path that is gone.
  void TearDown() override {
    Prefs::UseMemory();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// ---- typed values ---------------------------------------------------------------------

TEST_F(PrefsTest, ValuesAreTypedAndAbsentOrMismatchedKeysGiveTheDefault) {
  EXPECT_FALSE(Prefs::HasKey("FailedAttempts"));
  EXPECT_EQ(Prefs::GetInt("FailedAttempts"), 0);
  EXPECT_EQ(Prefs::GetInt("FailedAttempts", 7), 7);
  EXPECT_EQ(Prefs::GetFloat("SavedTimer", 1.5f), 1.5f);
  EXPECT_EQ(Prefs::GetString("SavedLevelString", "101"), "101");

  Prefs::SetInt("FailedAttempts", 2);
  Prefs::SetFloat("SavedTimer", 12.25f);
  Prefs::SetString("SavedLevelString", "104");

  EXPECT_TRUE(Prefs::HasKey("FailedAttempts"));
  EXPECT_EQ(Prefs::GetInt("FailedAttempts", 9), 2);
  EXPECT_EQ(Prefs::GetFloat("SavedTimer", 9.0f), 12.25f);
  EXPECT_EQ(Prefs::GetString("SavedLevelString", "101"), "104");

  // A read of another type never converts: it gives the caller's default.
  EXPECT_EQ(Prefs::GetFloat("FailedAttempts", -1.0f), -1.0f);
  EXPECT_EQ(Prefs::GetString("FailedAttempts", "none"), "none");
  EXPECT_EQ(Prefs::GetInt("SavedTimer", -1), -1);
  EXPECT_EQ(Prefs::GetInt("SavedLevelString", -1), -1);

  // A set replaces both value and type.
  Prefs::SetString("FailedAttempts", "three");
  EXPECT_EQ(Prefs::GetInt("FailedAttempts", -1), -1);
  EXPECT_EQ(Prefs::GetString("FailedAttempts"), "three");

  // Keys come back sorted, not in order of insertion: SavedTimer was set before SavedLevelString
  // but is listed after it.
  EXPECT_EQ(Prefs::Keys(),
            (std::vector<std::string>{"FailedAttempts", "SavedLevelString", "SavedTimer"}));
}

TEST_F(PrefsTest, DeleteKeyRemovesOneKeyAndDeleteAllEmptiesTheStore) {
  Prefs::SetInt("Door_3", 1);
  Prefs::SetInt("Door_4", 1);
  Prefs::SetString("InventoryData", "{}");

  Prefs::DeleteKey("Door_3");
  // Deleting a key that was not set is harmless and leaves the other entries alone.
  Prefs::DeleteKey("NeverWritten");
  EXPECT_FALSE(Prefs::HasKey("Door_3"));
  EXPECT_EQ(Prefs::GetInt("Door_3", 0), 0);
  EXPECT_EQ(Prefs::Keys(), (std::vector<std::string>{"Door_4", "InventoryData"}));

  Prefs::DeleteAll();
  EXPECT_TRUE(Prefs::Keys().empty());
  EXPECT_FALSE(Prefs::HasKey("Door_4"));
}

TEST_F(PrefsTest, EveryWriteEmitsAPrefsTraceEvent) {
  TraceCapture trace;
  Prefs::SetInt("FailedAttempts", 2);
  Prefs::SetFloat("SavedTimer", 0.1f);
  Prefs::SetString("SavedLevelString", "104");
  Prefs::SetInt("FailedAttempts", 2);  // unchanged values are still written by the game
  Prefs::DeleteKey("FailedAttempts");
  Prefs::DeleteAll();
  (void)Prefs::GetInt("SavedTimer");

  auto events = trace.OfKind("prefs");
  // Four sets, one delete and one deleteAll make six; the read at the end adds nothing. This is an
  // assertion because the checks below index up to events[5].
  ASSERT_EQ(events.size(), 6u);
  // Strips the fields that depend on when the event happened, so the rest can be compared exactly.
  // The event is taken by value, so erasing does not alter the captured list.
  auto fields = [](nlohmann::json e) {
    for (auto name : {"t", "frame", "event"}) e.erase(name);
    return e;
  };
  EXPECT_EQ(fields(events[0]), (nlohmann::json{{"key", "FailedAttempts"}, {"op", "set"}, {"value", 2}}));
  // The trace holds 0.1, not the widened float: 0.1f converted to double is about 0.10000000149
  // and would not equal this value.
  EXPECT_EQ(fields(events[1]), (nlohmann::json{{"key", "SavedTimer"}, {"op", "set"}, {"value", 0.1}}));
  EXPECT_EQ(fields(events[2]),
            (nlohmann::json{{"key", "SavedLevelString"}, {"op", "set"}, {"value", "104"}}));
  EXPECT_EQ(fields(events[3]), fields(events[0]));
  EXPECT_EQ(fields(events[4]), (nlohmann::json{{"key", "FailedAttempts"}, {"op", "delete"}}));
  EXPECT_EQ(fields(events[5]), (nlohmann::json{{"op", "deleteAll"}}));
}

// ---- the file store ---------------------------------------------------------------------

TEST_F(PrefsTest, SavedStoreReopensAsSavedAndUnsavedChangesAreLost) {
  // None of the three parent folders exists yet. A missing file is a normal first start, so
  // UseFile returns true with an empty store.
  const fs::path file = dir_ / "not" / "yet" / "made" / Prefs::kFileName;
  ASSERT_TRUE(Prefs::UseFile(file));
  EXPECT_TRUE(Prefs::Keys().empty());
  EXPECT_EQ(Prefs::File(), file);

  // JSON inside a JSON string: its quotes and backslashes need a second level of escaping in the
  // file, and must come back unchanged.
  const std::string record = R"({"keys":[1,4],"name":"back \"door\"\\ key"})";
  Prefs::SetInt("FailedAttempts", 2);
  // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
  // negating that literal would not have type int.
  Prefs::SetInt("CurrentSceneIndex", -2147483647 - 1);
  Prefs::SetFloat("SavedTimer", 73.5f);
  Prefs::SetString("InventoryData", record);
  Prefs::SetString("Target_Kitchen door", "línea\n\tzwei \u00e9 \U0001F511");
  Prefs::SetString("", "");
  Prefs::Save();
  const auto savedKeys = Prefs::Keys();

  // One change of each kind, an edit, an addition and a deletion, made after Save. Reopening must
  // undo the three of them.
  Prefs::SetInt("FailedAttempts", 3);
  Prefs::SetInt("Door_9", 1);
  Prefs::DeleteKey("SavedTimer");
  EXPECT_TRUE(Prefs::HasUnsavedChanges());

  LogCapture log;
  ASSERT_TRUE(Prefs::UseFile(file));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  EXPECT_EQ(Prefs::Keys(), savedKeys);
  EXPECT_EQ(Prefs::GetInt("FailedAttempts"), 2);
  EXPECT_EQ(Prefs::GetInt("CurrentSceneIndex"), -2147483647 - 1);
  EXPECT_EQ(Prefs::GetFloat("SavedTimer"), 73.5f);
  EXPECT_EQ(Prefs::GetString("InventoryData"), record);
  EXPECT_EQ(Prefs::GetString("Target_Kitchen door"), "línea\n\tzwei \u00e9 \U0001F511");
  EXPECT_TRUE(Prefs::HasKey(""));
  EXPECT_FALSE(Prefs::HasKey("Door_9"));

  // The file is plain JSON a person can read and edit.
  auto json = nlohmann::json::parse(ReadBytes(file));
  EXPECT_EQ(json["version"], 1);
  EXPECT_EQ(json["entries"]["FailedAttempts"], (nlohmann::json{{"type", "int"}, {"value", 2}}));
  EXPECT_EQ(json["entries"]["SavedTimer"], (nlohmann::json{{"type", "float"}, {"value", 73.5}}));
  // The trailing dot in the prefix leaves out prefs.json itself, while a leftover temporary or
  // moved-aside file would match.
  EXPECT_TRUE(FilesStartingWith(file.parent_path(), "prefs.json.").empty());
}

TEST_F(PrefsTest, PauseAndQuitSaveButResumeDoesNot) {
  const fs::path file = dir_ / Prefs::kFileName;
  // Reopening discards unsaved values, so this reads what reached the file. The default of -1
  // separates a missing key from a stored 0, the value these tests write.
  auto reopened = [&](const std::string& key) {
    Prefs::UseFile(file);
    return Prefs::GetInt(key, -1);
  };

  ASSERT_TRUE(Prefs::UseFile(file));
  Prefs::SetInt("music_enabled", 0);
  // Passing false means the application resumes. The change stays in memory only, and the reopen
  // on the next line loses it.
  Prefs::OnApplicationPause(false);
  EXPECT_EQ(reopened("music_enabled"), -1);

  Prefs::SetInt("sound_enabled", 0);
  Prefs::OnApplicationPause(true);
  EXPECT_EQ(reopened("sound_enabled"), 0);

  Prefs::SetInt("vibration_enabled", 0);
  Prefs::OnApplicationQuit();
  EXPECT_EQ(reopened("vibration_enabled"), 0);

  // Erasing everything must reach the file too, not be skipped as "nothing to write".
  Prefs::DeleteAll();
  Prefs::Save();
  Prefs::UseFile(file);
  EXPECT_TRUE(Prefs::Keys().empty());
}

TEST_F(PrefsTest, TextThatIsNotUtf8IsSavedReadablyWithAWarning) {
  const fs::path file = dir_ / Prefs::kFileName;
  ASSERT_TRUE(Prefs::UseFile(file));
  TraceCapture trace;
  LogCapture log;
  // The bytes 0xFF and 0xFE cannot occur in valid UTF-8, and JSON text has to be valid Unicode.
  Prefs::SetString("InventoryData", "key\xff\xfe");
  Prefs::Save();
  EXPECT_EQ(trace.OfKind("prefs").size(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "InventoryData"));
  EXPECT_FALSE(Prefs::HasUnsavedChanges());

  ASSERT_TRUE(Prefs::UseFile(file));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // Each bad byte became one replacement character, so two bytes give two, and the readable part
  // of the text survived.
  EXPECT_EQ(Prefs::GetString("InventoryData"), "key\uFFFD\uFFFD");
}

TEST_F(PrefsTest, FloatsRoundTripBitExact) {
  // Hand-picked edges: signed zeros, subnormals, the limits, infinities, and neighbours such as
  // 16777216 and 16777218, between which a float cannot hold the odd integer.
  std::vector<float> values = {
      0.1f, 1.0f / 3.0f, 0.0f, -0.0f, 100.0f, 16777216.0f, 16777218.0f, -2.5e-3f,
      std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
      std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
      std::nextafter(1.0f, 2.0f), std::nextafter(0.1f, 0.0f), 3.4028235e38f, 1e-40f,
      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
      // The one float whose shortest text, read as a double, narrows to a neighbour.
      7.038531e-26f, -7.038531e-26f};
  // A fixed seed gives the same sample on each run. Random bit patterns spread over the exponents,
  // which a uniform range of values would not do.
  std::mt19937 random(20240611);
  while (values.size() < 4000) {
    std::uint32_t bits = random();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // NaN is left out because its payload bits need not survive a text format; it is stored under
    // its own key and tested with isnan.
    if (!std::isnan(value)) values.push_back(value);
  }

  const fs::path file = dir_ / Prefs::kFileName;
  ASSERT_TRUE(Prefs::UseFile(file));
  for (size_t i = 0; i < values.size(); ++i) Prefs::SetFloat("f" + std::to_string(i), values[i]);
  Prefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  Prefs::Save();

  LogCapture log;
  ASSERT_TRUE(Prefs::UseFile(file));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  for (size_t i = 0; i < values.size(); ++i) {
    // The default of 42 makes a lost key show up as a bit mismatch below.
    float back = Prefs::GetFloat("f" + std::to_string(i), 42.0f);
    ASSERT_EQ(Bits(back), Bits(values[i])) << "value " << values[i] << " at " << i;
  }
  EXPECT_TRUE(std::isnan(Prefs::GetFloat("nan")));
}

TEST_F(PrefsTest, SaveFailureIsLoggedKeepsTheValuesAndASaveLaterSucceeds) {
  const fs::path folder = dir_ / "store";
  const fs::path file = folder / Prefs::kFileName;
  ASSERT_TRUE(Prefs::UseFile(file));
  Prefs::SetInt("FailedAttempts", 4);

  // The folder is gone and a plain file sits in its place: nothing can be written there.
  fs::remove_all(folder);
  // With a plain file where the folder should be, the path cannot be created even by a privileged
  // user, whom a permission change might not stop.
  WriteBytes(folder, "in the way");
  LogCapture log;
  Prefs::Save();
  EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
  // The store must stay marked as changed after a failed save; otherwise the later save could skip
  // the write as having nothing to do.
  EXPECT_TRUE(Prefs::HasUnsavedChanges());
  EXPECT_EQ(Prefs::GetInt("FailedAttempts"), 4);

  // The plain file has to go first, since create_directories cannot make a folder over it. The
  // quit handler then performs the retry.
  fs::remove(folder);
  fs::create_directories(folder);
  Prefs::OnApplicationQuit();
  EXPECT_FALSE(Prefs::HasUnsavedChanges());
  ASSERT_TRUE(Prefs::UseFile(file));
  EXPECT_EQ(Prefs::GetInt("FailedAttempts"), 4);
}

// A store killed at any moment of a save must reopen as exactly one state that was saved.
TEST_F(PrefsTest, KillDuringSavesLeavesOneCompleteSavedState) {
  const fs::path file = dir_ / Prefs::kFileName;
  // Every saved state is a function of its iteration, so a mixed or partial file is visible.
  auto writeState = [](int i) {
    // Clearing first keeps doors of an earlier state out of this one: iteration 10 writes ten door
    // keys, iteration 11 writes none.
    Prefs::DeleteAll();
    Prefs::SetInt("iteration", i);
    Prefs::SetFloat("half", static_cast<float>(i) * 0.5f);
    // The length and letter both follow from the iteration: 1 gives 20131 times 'b', 2 gives 20262
    // times 'c'. The large text makes a save long enough for a kill to land inside it.
    Prefs::SetString("InventoryData", std::string(20000 + (i * 131) % 60000, char('a' + i % 26)));
    for (int d = 0; d < i % 11; ++d) Prefs::SetInt("Door_" + std::to_string(d), i);
  };
  // Rebuilds the expected state from the iteration number alone. The key list is sorted because
  // Keys returns sorted names.
  auto expectState = [](int i) {
    std::vector<std::string> keys = {"InventoryData", "half", "iteration"};
    for (int d = 0; d < i % 11; ++d) keys.push_back("Door_" + std::to_string(d));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(Prefs::Keys(), keys);
    EXPECT_EQ(Prefs::GetFloat("half"), static_cast<float>(i) * 0.5f);
    EXPECT_EQ(Prefs::GetString("InventoryData"),
              std::string(20000 + (i * 131) % 60000, char('a' + i % 26)));
    for (int d = 0; d < i % 11; ++d) EXPECT_EQ(Prefs::GetInt("Door_" + std::to_string(d)), i);
  };

  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    int pipeFds[2];
    // The pipe carries one byte per finished save, so the parent knows how far the child got
    // without looking at the file.
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit or the kill, so it does not return into the test
    // framework or run cleanup that belongs to the parent. Exit codes 3, 4 and 5 tell a failed
    // open, save and report apart.
    if (child == 0) {
      ::close(pipeFds[0]);
      Log::SetConsole(false);
      if (!Prefs::UseFile(file)) ::_exit(3);
      for (int i = 1;; ++i) {
        writeState(i);
        Prefs::Save();
        if (Prefs::HasUnsavedChanges()) ::_exit(4);
        char done = 1;
        // The byte is sent only after Save returned with nothing left unsaved, so a byte the
        // parent has read stands for a completed save.
        if (::write(pipeFds[1], &done, 1) != 1) ::_exit(5);
      }
    }
    ::close(pipeFds[1]);
    // Let a different number of saves complete each round, then kill without warning at
    // some moment of a later save.
    const int completed = 3 + round * 3;
    // The read blocks until a byte arrives. The parent has closed its own write end, so a child
    // that exits early causes end of file, and the loop stops instead of hanging.
    int seen = 0;
    char done;
    while (seen < completed && ::read(pipeFds[0], &done, 1) == 1) ++seen;
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 2000)(random));
    ::kill(child, SIGKILL);
    // Waiting for the child ensures it is gone before the file is opened here, so no other process
    // is still writing.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    ASSERT_EQ(seen, completed) << "the saving child stopped early";
    ASSERT_TRUE(WIFSIGNALED(status));

    LogCapture log;
    ASSERT_TRUE(Prefs::UseFile(file)) << "round " << round;
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_TRUE(FilesStartingWith(dir_, "prefs.json.corrupt").empty());
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json.tmp")) << "a killed save's temporary file is cleared on load";
    // The child may have finished further saves before the kill, so the number can exceed the
    // count that was read.
    const int iteration = Prefs::GetInt("iteration", -1);
    // Every save the child reported finished is in the file, or a later one.
    EXPECT_GE(iteration, completed) << "round " << round;
    expectState(iteration);
  }
}

TEST_F(PrefsTest, AStaleTemporaryFileIsRemovedOnLoadAndTheStoreKept) {
  const fs::path file = dir_ / Prefs::kFileName;
  ASSERT_TRUE(Prefs::UseFile(file));
  Prefs::SetInt("CurrentSceneIndex", 2);
  Prefs::Save();
  // The unnamed stream is destroyed at the end of the statement, which flushes the partial text
  // before the store is reopened.
  std::ofstream(dir_ / "prefs.json.tmp") << "{\"version\": 1, \"entr";  // a save killed mid-write
  LogCapture log;
  ASSERT_TRUE(Prefs::UseFile(file));
  EXPECT_FALSE(fs::exists(dir_ / "prefs.json.tmp"));
  EXPECT_EQ(Prefs::GetInt("CurrentSceneIndex"), 2);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// ---- unreadable stores --------------------------------------------------------------------

TEST_F(PrefsTest, UnreadableStoreIsMovedAsideWithAnErrorAndTheGameStartsEmpty) {
  const std::string valid = R"({"version":1,"entries":{"FailedAttempts":{"type":"int","value":2}}})";
  // Covers broken syntax, a wrong overall shape and wrong entries. The first case passes an
  // explicit length because its text contains null bytes, which would otherwise end it early. In
  // the range cases, 3000000000 exceeds the int maximum of 2147483647, and 1e300 exceeds the float
  // maximum of about 3.4e38. The deep nesting would strain the stack of a parser that recurses
  // once per bracket.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
      {"empty file", ""},
      {"cut short", valid.substr(0, valid.size() / 2)},
      {"array at top", "[1,2,3]"},
      {"no version", R"({"entries":{}})"},
      {"unknown version", R"({"version":2,"entries":{}})"},
      {"entries not an object", R"({"version":1,"entries":[]})"},
      {"bare value", R"({"version":1,"entries":{"FailedAttempts":2}})"},
      {"int holding text", R"({"version":1,"entries":{"a":{"type":"int","value":"2"}}})"},
      {"int holding a fraction", R"({"version":1,"entries":{"a":{"type":"int","value":2.5}}})"},
      {"int too large", R"({"version":1,"entries":{"a":{"type":"int","value":3000000000}}})"},
      {"float holding bool", R"({"version":1,"entries":{"a":{"type":"float","value":true}}})"},
      {"float too large", R"({"version":1,"entries":{"a":{"type":"float","value":1e300}}})"},
      {"string holding number", R"({"version":1,"entries":{"a":{"type":"string","value":3}}})"},
      {"unknown type", R"({"version":1,"entries":{"a":{"type":"bool","value":true}}})"},
      {"no value", R"({"version":1,"entries":{"a":{"type":"int"}}})"},
      {"deep nesting", std::string(100000, '[')},
  };
  for (size_t n = 0; n < cases.size(); ++n) {
    const auto& [name, bytes] = cases[n];
    SCOPED_TRACE(name);
    // A folder per case keeps the count of moved files at exactly one.
    const fs::path folder = dir_ / ("case" + std::to_string(n));
    const fs::path file = folder / Prefs::kFileName;
    fs::create_directories(folder);
    WriteBytes(file, bytes);

    LogCapture log;
    // False reports that the old content was not loaded; the store is still usable, as the set and
    // save below show.
    EXPECT_FALSE(Prefs::UseFile(file));
    EXPECT_TRUE(Prefs::Keys().empty());
    EXPECT_FALSE(fs::exists(file));
    auto moved = FilesStartingWith(folder, "prefs.json.corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadBytes(moved[0]), bytes);
    // Exactly one error, naming both the original path and the new one, so a person can find the
    // moved file.
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
    EXPECT_TRUE(log.Contains(LogLevel::Error, moved[0].string()));

    // The fresh store works and never touches the moved bytes.
    Prefs::SetInt("FailedAttempts", 1);
    Prefs::Save();
    ASSERT_TRUE(Prefs::UseFile(file));
    EXPECT_EQ(Prefs::GetInt("FailedAttempts"), 1);
    EXPECT_EQ(ReadBytes(moved[0]), bytes);
  }
}

TEST_F(PrefsTest, SecondUnreadableStoreDoesNotOverwriteTheFirstMovedAside) {
  const fs::path file = dir_ / Prefs::kFileName;
  WriteBytes(file, "first");
  // This call moves the first file aside, which frees the path for the second. Both moves can
  // happen within moments, so the new names must differ even then.
  EXPECT_FALSE(Prefs::UseFile(file));
  WriteBytes(file, "second");
  EXPECT_FALSE(Prefs::UseFile(file));
  auto moved = FilesStartingWith(dir_, "prefs.json.corrupt-");
  ASSERT_EQ(moved.size(), 2u);
  std::vector<std::string> contents = {ReadBytes(moved[0]), ReadBytes(moved[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

// ---- where the store lives -------------------------------------------------------------------

class ScopedEnv {
 public:
  // An empty optional means the variable is unset for the lifetime of this object. The old value
  // is copied into a string because a later setenv may invalidate the pointer from getenv.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Apply(value);
  }
  ~ScopedEnv() { Apply(old_); }
  // A copy would restore the variable a second time, possibly over a newer value.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    // The final 1 makes setenv overwrite an existing value. An empty string still sets the
    // variable, which differs from removing it.
    if (value) ::setenv(name_, value->c_str(), 1);
    else ::unsetenv(name_);
  }
  // Only the pointer is kept, so the name must outlive this object; the callers here pass
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PrefsDataDirectory, OptionThenEnvironmentThenXdgThenHome) {
  using Maybe = std::optional<std::string>;
  struct Case {
    const char* name;
    std::string option;
    Maybe dataDir, xdg, home;
    fs::path expected;
  };
  // The option and SNEAKOUT_DATA_DIR are used as they stand, while the XDG folder gets sneakout
  // appended and the home folder gets .local/share/sneakout. In most cases the lower-ranked
  // sources stay set, to show that they lose.
  const std::vector<Case> cases = {
      {"option wins", "/opt/run", "/env/data", "/xdg", "/home/kid", "/opt/run"},
      {"environment next", "", "/env/data", "/xdg", "/home/kid", "/env/data"},
      {"empty environment is absent", "", "", "/xdg", "/home/kid", "/xdg/sneakout"},
      {"xdg next", "", std::nullopt, "/xdg", "/home/kid", "/xdg/sneakout"},
      {"relative xdg is ignored", "", std::nullopt, "rel/xdg", "/home/kid",
       "/home/kid/.local/share/sneakout"},
      {"home last", "", std::nullopt, std::nullopt, "/home/kid", "/home/kid/.local/share/sneakout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The three guards are destroyed at the end of each pass, so one case cannot leak its
    // environment into the next.
    ScopedEnv dataDir("SNEAKOUT_DATA_DIR", c.dataDir);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(Prefs::DataDirectory(c.option), c.expected);
  }
}

TEST_F(PrefsTest, UseDataDirectoryOpensPrefsJsonThere) {
  ASSERT_TRUE(Prefs::UseDataDirectory((dir_ / "data").string()));
  EXPECT_EQ(Prefs::File(), dir_ / "data" / "prefs.json");
  Prefs::SetInt("isTutorial", 1);
  Prefs::Save();
  EXPECT_TRUE(fs::is_regular_file(dir_ / "data" / "prefs.json"));
}

}  // namespace
}  // namespace engine
