/*
 * Checks the input layer frame by frame: events are queued through ScriptedInput, Input::NewFrame
 * turns the queue into the state of one frame, and the getters then read that state. The central
 * rule under test is that no press, release or touch phase is lost when several arrive together;
 * later ones wait for following frames instead. Script tests add a stage in front, where
 * InputScript parses JSON lines and Apply queues the actions that are due, so Apply has to run
 * before NewFrame. Queue and state are static, which is why every test starts and ends with a
 * reset.
 */
#include "engine/input.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Several tests provoke errors and warnings on purpose, so console output is off while they
    // run and comes back on in TearDown.
    Log::SetConsole(false);
    Input::Reset();
  }
  void TearDown() override {
    Input::Reset();
    Log::SetConsole(true);
  }
  static void Frame(float dt = kDt) { Input::NewFrame(dt); }
};

// ---- keys

struct KeyFrame {
  // Expected results of GetKeyDown, GetKey and GetKeyUp for one frame. On the release frame up is
  // true and held is already false.
  bool down, held, up;
};

// Starts a new frame before checking each entry, so the first entry describes the frame after the
// caller's last one. Callers queue their events first and must not call Frame themselves in
// between, or an edge that lasts one frame would be missed.
void ExpectKeyFrames(KeyCode key, const std::vector<KeyFrame>& frames) {
  for (size_t i = 0; i < frames.size(); ++i) {
    Input::NewFrame(kDt);
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(Input::GetKeyDown(key), frames[i].down);
    EXPECT_EQ(Input::GetKey(key), frames[i].held);
    EXPECT_EQ(Input::GetKeyUp(key), frames[i].up);
  }
}

// Five frames in all: the press, two frames held, the release, and one with nothing. The down and
// up edges show for a single frame each, while held needs no repeated events to stay true.
TEST_F(InputTest, KeyEdgesLastOneFrameAndHeldStatePersists) {
  ScriptedInput::KeyDown(KeyCode::W);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  EXPECT_TRUE(Input::anyKey());
  EXPECT_TRUE(Input::anyKeyDown());
  ExpectKeyFrames(KeyCode::W, {{false, true, false}, {false, true, false}});
  ScriptedInput::KeyUp(KeyCode::W);
  ExpectKeyFrames(KeyCode::W, {{false, false, true}, {false, false, false}});
  EXPECT_FALSE(Input::anyKey());
}

// One key changes state at most once a frame, so down, up, down take three frames, and the fourth
// shows the key simply held. The empty queue at the end shows that nothing was dropped or left
// over.
TEST_F(InputTest, DownAndUpInOneFrameAreSpreadOverFramesNotLost) {
  ScriptedInput::KeyDown(KeyCode::Space);
  ScriptedInput::KeyUp(KeyCode::Space);
  ScriptedInput::KeyDown(KeyCode::Space);
  ExpectKeyFrames(KeyCode::Space,
                  {{true, true, false}, {false, false, true}, {true, true, false},
                   {false, true, false}});
  EXPECT_EQ(ScriptedInput::pendingCount(), 0u);
}

// Waiting is per key, not for the whole queue. The release of W is held back one frame because W
// went down in this one, yet the LeftShift press queued behind it still arrives at once.
TEST_F(InputTest, HeldOverEventsDoNotDelayOtherKeys) {
  ScriptedInput::KeyDown(KeyCode::W);
  ScriptedInput::KeyUp(KeyCode::W);
  ScriptedInput::KeyDown(KeyCode::LeftShift);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftShift));
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
}

TEST_F(InputTest, KeyNamesRoundTripAndIgnoreCase) {
  // The cast relies on key codes running from 0 to kKeyCodeCount - 1 without gaps. A new key
  // without a name, or with the name of another key, fails here.
  for (int k = 0; k < kKeyCodeCount; ++k) {
    const auto key = static_cast<KeyCode>(k);
    EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << KeyCodeName(key);
  }
  EXPECT_EQ(KeyCodeFromName("leftshift"), KeyCode::LeftShift);
  EXPECT_EQ(KeyCodeFromName("w"), KeyCode::W);
  EXPECT_STREQ(KeyCodeName(KeyCode::Alpha1), "Alpha1");
  // Only full key names are accepted, and an unknown or empty name gives an empty optional rather
  // than some default key.
  EXPECT_FALSE(KeyCodeFromName("Shift").has_value());
  EXPECT_FALSE(KeyCodeFromName("").has_value());
}

// ---- mouse

TEST_F(InputTest, MouseButtonEdgesAtTheirOwnPositions) {
  ScriptedInput::MouseDown(0, {100, 50});
  ScriptedInput::MouseMove({120, 60});  // waits: the press holds the pointer for its frame
  ScriptedInput::MouseUp(0, {103, 54});
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  // Mouse buttons can also be read as keys, with Mouse0 following button 0.
  EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_EQ(Vector2(Input::mousePosition()), Vector2(100, 50));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The waiting move to (120, 60) and the release are both taken in this frame, and the release
  // comes later, so its position wins.
  EXPECT_EQ(Vector2(Input::mousePosition()), Vector2(103, 54));
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(InputTest, BadMouseButtonIsFalseAndReportedOnce) {
  LogCapture log;
  ScriptedInput::MouseDown(9);
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(9));
  EXPECT_FALSE(Input::GetMouseButtonDown(-1));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "mouse button 9"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "mouse button -1"));
  // Button 9 is used twice, once as an event and once as a query, but each bad number is reported
  // a single time: one error for 9 and one for -1.
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

TEST_F(InputTest, MouseAxesAreThisFramesMovementScaled) {
  // This first move only sets the starting point, so that the next frame has a known position to
  // measure from.
  ScriptedInput::MouseMove({200, 100});
  Frame();
  ScriptedInput::MouseMove({230, 90});
  ScriptedInput::MouseMove({250, 80});  // moves within a frame add up
  ScriptedInput::MouseDelta({5, 0});    // locked-cursor motion leaves the pointer alone
  ScriptedInput::Scroll({0, 1});
  Frame();
  // The pointer went from x 200 to 250 and the raw delta adds 5, so 55 pixels times 0.1 gives 5.5.
  // For y it is 80 - 100 = -20, giving -2. The wheel is not scaled.
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 5.5f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Mouse Y"), -2.0f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 1.0f);
  EXPECT_EQ(Vector2(Input::mousePosition()), Vector2(250, 80));
  Frame();
  // Mouse axes hold one frame of movement and drop to zero without a new event, unlike the
  // keyboard axes, which ease back.
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2::zero());
}

// ---- touches

TEST_F(InputTest, DragGoesThroughEveryPhase) {
  ScriptedInput::TouchBegin(0, {100, 100});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  Touch t = Input::GetTouch(0);
  EXPECT_EQ(t.fingerId, 0);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, Vector2(100, 100));
  EXPECT_EQ(t.tapCount, 1);

  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  // The time is measured from the last change of the touch, here its start one frame ago.
  EXPECT_NEAR(Input::GetTouch(0).deltaTime, kDt, 1e-6);

  ScriptedInput::TouchMove(0, {104, 98});
  ScriptedInput::TouchMove(0, {110, 95});
  Frame();
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.position, Vector2(110, 95));
  // Both moves of the frame are merged: the delta runs from the old position (100, 100) to the
  // last one (110, 95), giving (10, -5).
  EXPECT_EQ(t.deltaPosition, Vector2(10, -5));
  // The touch last changed two frames ago, when it began. The stationary frame between did not
  // restart the clock.
  EXPECT_NEAR(t.deltaTime, 2 * kDt, 1e-6);

  Frame();
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Stationary);
  EXPECT_EQ(t.deltaPosition, Vector2::zero());

  ScriptedInput::TouchEnd(0, {112, 95});
  Frame();
  t = Input::GetTouch(0);
  EXPECT_EQ(t.phase, TouchPhase::Ended);
  EXPECT_EQ(t.position, Vector2(112, 95));
  // The end event may carry a new position, and that last bit of travel, 112 - 110 = 2, still
  // shows up in the delta.
  EXPECT_EQ(t.deltaPosition, Vector2(2, 0));

  // An ended touch stays listed for the frame that reports it and is gone in the next.
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, TouchBegunAndEndedInOneFrameIsNeverLost) {
  // The began phase gets a frame to itself at its own position. The move and the end then share
  // the next frame, so the delta is (13, 11) - (10, 10) = (3, 1) and no separate Moved phase
  // appears.
  ScriptedInput::TouchBegin(0, {10, 10});
  ScriptedInput::TouchMove(0, {12, 10});
  ScriptedInput::TouchEnd(0, {13, 11});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(10, 10));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(13, 11));
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(3, 1));
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, QuickSecondTapInTheSameSpotCountsTwo) {
  ScriptedInput::TouchBegin(0, {10, 10});
  ScriptedInput::TouchEnd(0, {10, 10});
  Frame();
  Frame();
  // The second tap lands about 4.5 pixels from the first, so the same spot allows some distance
  // and need not match exactly.
  ScriptedInput::TouchBegin(0, {14, 12});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
}

TEST_F(InputTest, TwoFingersKeepTheirIdsAndBeginOrder) {
  ScriptedInput::TouchBegin(7, {300, 40});
  ScriptedInput::TouchBegin(3, {20, 40});
  Frame();
  // Touches are listed in the order they began, not by finger id, so 7 comes before 3.
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 3);

  ScriptedInput::TouchMove(3, {25, 40});
  ScriptedInput::TouchCancel(7);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(5, 0));

  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  // Once the canceled touch is gone, finger 3 moves from index 1 to index 0. An index is therefore
  // good for one frame only; fingerId is what follows a finger over time.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputTest, InconsistentTouchEventsAreDroppedWithAWarning) {
  LogCapture log;
  ScriptedInput::TouchMove(4, {1, 1});
  ScriptedInput::TouchBegin(1, {5, 5});
  Frame();
  // Finger 1 is still down, so this second begin is ignored and the touch keeps its position of
  // (5, 5).
  ScriptedInput::TouchBegin(1, {9, 9});
  Frame();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "finger 4"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "finger 1 began again"));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(5, 5));

  // Only index 0 exists here. An index past the end returns a touch with finger id -1 and logs an
  // error instead of failing hard.
  const Touch none = Input::GetTouch(1);
  EXPECT_EQ(none.fingerId, -1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "GetTouch(1)"));
}

// ---- axes

struct AxisCase {
  // One key, the axis it drives and the raw value expected. The test also expects the other axis
  // to stay at 0.
  KeyCode key;
  const char* axis;
  float raw;
};

TEST_F(InputTest, KeyboardAxesRawValues) {
  const AxisCase cases[] = {
      {KeyCode::D, "Horizontal", 1},        {KeyCode::RightArrow, "Horizontal", 1},
      {KeyCode::A, "Horizontal", -1},       {KeyCode::LeftArrow, "Horizontal", -1},
      {KeyCode::W, "Vertical", 1},          {KeyCode::UpArrow, "Vertical", 1},
      {KeyCode::S, "Vertical", -1},         {KeyCode::DownArrow, "Vertical", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(KeyCodeName(c.key));
    // Without this reset the keys of earlier cases would still be held and would add to or cancel
    // the value.
    Input::Reset();
    ScriptedInput::KeyDown(c.key);
    Frame();
    EXPECT_EQ(Input::GetAxisRaw(c.axis), c.raw);
    EXPECT_EQ(Input::GetAxisRaw(std::string(c.axis) == "Vertical" ? "Horizontal" : "Vertical"), 0);
  }
  // Opposite keys held together cancel out to 0; neither the first nor the last one pressed wins.
  Input::Reset();
  ScriptedInput::KeyDown(KeyCode::A);
  ScriptedInput::KeyDown(KeyCode::D);
  Frame();
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0);
}

// The axis moves by 3 per second, so steps of 0.1 s give 0.3, 0.6 and 0.9, and the fourth is cut
// at 1 instead of reaching 1.2. Release falls at the same rate, 1 - 0.3 = 0.7. Without the snap on
// reversal, pressing A from there would give 0.4, not -0.3.
TEST_F(InputTest, AxisRisesFallsAndSnapsOnReversal) {
  ScriptedInput::KeyDown(KeyCode::D);
  std::vector<float> seen;
  for (int i = 0; i < 4; ++i) {
    Frame(0.1f);
    seen.push_back(Input::GetAxis("Horizontal"));
  }
  EXPECT_NEAR(seen[0], 0.3f, 1e-5);
  EXPECT_NEAR(seen[1], 0.6f, 1e-5);
  EXPECT_NEAR(seen[2], 0.9f, 1e-5);
  EXPECT_EQ(seen[3], 1.0f);  // stops at full

  ScriptedInput::KeyUp(KeyCode::D);
  Frame(0.1f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.7f, 1e-5);  // gravity
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);

  ScriptedInput::KeyDown(KeyCode::A);
  Frame(0.1f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5);  // snapped to 0 first

  Frame(0.0f);  // no time passed, no change
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5);
}

TEST_F(InputTest, UnknownAxisGivesZeroAndOneErrorNamingIt) {
  LogCapture log;
  // D is held so that the zeros below come from the unknown names and not from idle input. Unlike
  // key names, axis names are case-sensitive.
  ScriptedInput::KeyDown(KeyCode::D);
  Frame();
  EXPECT_EQ(Input::GetAxis("horizontal"), 0.0f);
  EXPECT_EQ(Input::GetAxisRaw("horizontal"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
  // Three lookups give two errors, because a name is reported only the first time it is asked for.
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"horizontal\""));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Jump\""));
}

// ---- scripts

class InputScriptTest : public InputTest {
 protected:
  // Each call overwrites the same script file and returns its path. The folder is made on first
  // use, so tests that parse inline text create none. The temporary stream closes at the end of
  // its statement, so the content is on disk before the path is handed out, and binary mode keeps
  // the line endings as given.
  std::string Write(const std::string& text) {
    if (dir_.empty()) dir_ = testsupport::MakeTempDir("input_test_");
    path_ = (dir_ / "script.jsonl").string();
    std::ofstream(path_, std::ios::binary) << text;
    return path_;
  }
  // Replaces the base version, so it has to call it itself; otherwise input state would leak into
  // the next test and the console would stay silent.
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    InputTest::TearDown();
  }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(InputScriptTest, ActionsArriveAtTheirFramesAndTimes) {
  const std::string path = Write(
      "{\"comment\": \"walk forward, then tap\"}\n"
      "\n"
      "{\"frame\": 2, \"key\": \"W\", \"down\": true}\r\n"
      "{\"t\": 1.0, \"key\": \"w\", \"down\": false, \"comment\": \"let go\"}\n"
      "{\"frame\": 4, \"touch\": 1, \"phase\": \"began\", \"x\": 50, \"y\": 60}\n"
      "{\"frame\": 4, \"touch\": 1, \"phase\": \"ended\", \"x\": 51, \"y\": 60}\n"
      "{\"frame\": 5, \"mouse\": 1, \"down\": true, \"x\": 7, \"y\": 8}\n"
      "{\"frame\": 5, \"scroll\": [0, -1]}\n");
  std::string error;
  auto script = InputScript::Load(path, error);
  ASSERT_TRUE(script) << error;
  // Only actions count: the comment line and the blank line add nothing. A \r before the newline
  // and a comment field next to an action are accepted.
  EXPECT_EQ(script->size(), 6u);

  struct Seen {
    bool wHeld, wUp;
    int touches;
    TouchPhase phase;
    bool rightDown;
    float scroll;
  };
  std::vector<Seen> seen;
  double time = 0;
  for (int frame = 1; frame <= 11; ++frame) {
    time += 0.1;
    // Queues what is due by frame number or by time. It runs before NewFrame, so an action meant
    // for frame 2 is visible in frame 2.
    script->Apply(frame, time);
    Input::NewFrame(0.1f);
    // Entry i holds frame i + 1. Canceled merely fills the phase when there is no touch, since
    // asking for a touch that is not there would log an error.
    seen.push_back({Input::GetKey(KeyCode::W), Input::GetKeyUp(KeyCode::W), Input::touchCount(),
                    Input::touchCount() ? Input::GetTouch(0).phase : TouchPhase::Canceled,
                    Input::GetMouseButtonDown(1), Input::GetAxis("Mouse ScrollWheel")});
  }
  EXPECT_TRUE(script->done());
  EXPECT_FALSE(seen[0].wHeld);
  EXPECT_TRUE(seen[1].wHeld);
  EXPECT_TRUE(seen[8].wHeld);
  EXPECT_TRUE(seen[9].wUp);  // ten sums of 0.1 fall just short of 1.0; that still counts
  EXPECT_EQ(seen[3].touches, 1);
  EXPECT_EQ(seen[3].phase, TouchPhase::Began);
  // Both touch lines name frame 4, but the end is pushed to frame 5 so that the began phase can be
  // seen.
  EXPECT_EQ(seen[4].phase, TouchPhase::Ended);
  EXPECT_TRUE(seen[4].rightDown);
  EXPECT_EQ(seen[4].scroll, -1.0f);
  EXPECT_EQ(seen[5].touches, 0);
  EXPECT_EQ(Vector2(Input::mousePosition()), Vector2(7, 8));
}

TEST_F(InputScriptTest, LateApplyCatchesUpInFileOrder) {
  std::string error;
  auto script = InputScript::Parse(
      "{\"t\": 0.0, \"key\": \"E\", \"down\": true}\n"
      "{\"frame\": 3, \"key\": \"E\", \"down\": false}\n"
      "{\"frame\": 1, \"key\": \"Q\", \"down\": true}\n",
      "inline", error);
  ASSERT_TRUE(script) << error;
  // By frame 5 and time 1.0 all three actions are due, and they are queued as written, not sorted
  // by frame or time. E down and Q down show up in the first frame; E up waits because E has just
  // gone down.
  script->Apply(5, 1.0);
  Input::NewFrame(kDt);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Q));
  Input::NewFrame(kDt);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::E));  // its up came after its down in the file
}

TEST_F(InputScriptTest, MalformedLineNamesFileLineAndWhatWasExpected) {
  struct Case {
    const char* line;
    const char* expected;
  };
  // Each line breaks one rule, and the second string is a part of the message that must explain
  // it. Frames count from 1, a line carries exactly one action and either a frame or a time, and
  // misspelled fields are rejected rather than ignored.
  const Case cases[] = {
      {"{\"frame\": 2, \"key\": \"W\", \"down\": true", "not valid JSON"},
      {"[1, 2]", "expected a JSON object"},
      {"{\"key\": \"W\", \"down\": true}", "missing \"frame\""},
      {"{\"frame\": 0, \"key\": \"W\", \"down\": true}", "from 1"},
      {"{\"frame\": 1.5, \"key\": \"W\", \"down\": true}", "whole number"},
      {"{\"frame\": 1, \"t\": 1, \"key\": \"W\", \"down\": true}", "not both"},
      {"{\"t\": -1, \"key\": \"W\", \"down\": true}", "\"t\" must be"},
      {"{\"frame\": 1, \"key\": \"Shift\", \"down\": true}", "unknown key \"Shift\""},
      {"{\"frame\": 1, \"key\": \"W\"}", "\"down\": true or false"},
      {"{\"frame\": 1, \"key\": \"W\", \"down\": true, \"touch\": 0}", "more than one action"},
      {"{\"frame\": 1, \"key\": \"W\", \"dwn\": true}", "unknown field \"dwn\""},
      {"{\"frame\": 1}", "no action"},
      {"{\"frame\": 1, \"mouse\": 7, \"down\": true}", "button number"},
      {"{\"frame\": 1, \"mouse\": 0, \"down\": true, \"x\": 3}", "both \"x\" and \"y\""},
      {"{\"frame\": 1, \"mouseMove\": [1]}", "[x, y]"},
      {"{\"frame\": 1, \"touch\": 0, \"phase\": \"lifted\", \"x\": 1, \"y\": 1}", "\"phase\""},
      {"{\"frame\": 1, \"touch\": 0, \"phase\": \"began\"}", "needs \"x\" and \"y\""},
      {"{\"frame\": 1, \"touch\": -2, \"phase\": \"canceled\"}", "finger id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // A good line and a blank one come first, so the bad line is number 3. This checks that blank
    // lines count in the reported number.
    const std::string path = Write("{\"frame\": 1, \"key\": \"W\", \"down\": true}\n\n" +
                                   std::string(c.line) + "\n");
    std::string error;
    EXPECT_FALSE(InputScript::Load(path, error));
    EXPECT_NE(error.find(path + ":3: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  // Loading is all or nothing: one bad line rejects the whole script, and parsing by itself queues
  // no events.
  Input::NewFrame(kDt);  // the good first line never reached the device
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_EQ(ScriptedInput::pendingCount(), 0u);
}

TEST_F(InputScriptTest, MissingFileIsAClearError) {
  std::string error;
  EXPECT_FALSE(InputScript::Load("/nonexistent/dir/moves.jsonl", error));
  EXPECT_NE(error.find("/nonexistent/dir/moves.jsonl"), std::string::npos) << error;
  EXPECT_NE(error.find("no such file"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
