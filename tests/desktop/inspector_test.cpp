// The developer inspector: its edits go through the fields' own readers (so a value a scene file
// could not hold is refused with the loader's words, and the field keeps its value), and under a
// virtual X display the overlay shows up in the picture. The display part skips without xvfb-run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/desktop_program.h"
#include "desktop/inspector.h"
#include "engine/reflect.h"
#include "support/temp_dir.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

// ---- editing fields ----

struct Guard {
  // These defaults are what a refused edit must leave behind, so the tables below expect 7, 1.25
  // and false after an error.
  int timer = 7;
  float speed = 1.25f;
  bool alert = false;
  std::string route = "Kitchen";
  engine::Vector3 post{1, 2, 3};
  void Reflect(engine::Reflector& r) {
    r.field("timer", timer);
    r.field("speed", speed);
    r.field("alert", alert);
    r.field("route", route);
    r.field("post", post);
  }
};

class FieldEditTest : public ::testing::Test {
 protected:
  Guard guard;
  engine::FieldList fields;
  // The list is tied to the members of this one guard, so edits made through it show up in guard
  // itself.
  void SetUp() override { guard.Reflect(fields); }
  // The result of Find is dereferenced unchecked, so the name must be one that Reflect registers.
  const engine::FieldInfo& F(const char* name) { return *fields.Find(name); }
};

TEST_F(FieldEditTest, TypedTextGoesThroughTheFieldsReader) {
  struct Case {
    const char* field;
    const char* text;
    const char* shownAfter;  // FieldValueText afterwards
    const char* error;       // "" when the edit takes, else a piece of the error
  };
  // Text that does not fit is refused, not bent to fit: 1.5 is not cut down to 1 for an integer. A
  // bool does take 1 as true, but not 2.
  const Case cases[] = {
      {"timer", "42", "42", ""},
      {"timer", "-3", "-3", ""},
      {"timer", "1.5", "7", "expected an integer, got 1.5"},
      {"timer", "ten", "7", "expected an integer, got \"ten\""},
      {"timer", "", "7", "expected an integer"},
      {"speed", "2.5", "2.5", ""},
      {"speed", "3", "3", ""},
      {"speed", "0.1", "0.1", ""},
      {"speed", "[1]", "1.25", "expected a number, got [1]"},
      {"alert", "true", "true", ""},
      {"alert", "1", "true", ""},
      {"alert", "2", "false", "expected true or false, got 2"},
      // A string field takes the text as it is, quotes and all.
      {"route", "Back door", "Back door", ""},
      {"route", "\"Hall\"", "\"Hall\"", ""},
      {"route", "", "", ""},
  };
  for (const Case& c : cases) {
    // Assigning over the same object restores the defaults while the field list still points at
    // its members; without it one case's edit would be the next one's starting value.
    guard = Guard{};
    std::string error = desktop::ApplyFieldText(F(c.field), c.text, "House/Mother > Guard > " + std::string(c.field));
    std::string where = std::string(c.field) + " <- '" + c.text + "'";
    if (*c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << where << ": " << error;
      // rfind with position 0 can match only at the very start, so the error has to open with the
      // path of the field, not just mention it somewhere.
      EXPECT_EQ(error.rfind("House/Mother > Guard > " + std::string(c.field), 0), 0u) << where << ": " << error;
    } else {
      EXPECT_EQ(error, "") << where;
    }
    // Checked after refused edits as well as accepted ones. The 0.1 case also shows that a float
    // is printed in its short form, without the extra digits of its binary value.
    EXPECT_EQ(desktop::FieldValueText(F(c.field)), c.shownAfter) << where;
  }
}

TEST_F(FieldEditTest, OnlyScalarFieldsAreEditedAndOthersAreShownAsTheirJson) {
  EXPECT_TRUE(desktop::IsEditableField(F("timer")));
  EXPECT_TRUE(desktop::IsEditableField(F("speed")));
  EXPECT_TRUE(desktop::IsEditableField(F("alert")));
  EXPECT_TRUE(desktop::IsEditableField(F("route")));
  EXPECT_FALSE(desktop::IsEditableField(F("post")));
  EXPECT_EQ(desktop::FieldValueText(F("post")), "[1.0,2.0,3.0]");

  // Three numbers are the right shape for a vector, yet the edit is refused because the field is
  // not a scalar, and no component may change.
  std::string error = desktop::ApplyFieldValue(F("post"), nlohmann::json::array({4, 5, 6}), "Guard > post");
  EXPECT_NE(error, "");
  EXPECT_EQ(guard.post.x, 1.0f);
  EXPECT_EQ(guard.post.z, 3.0f);
}

TEST_F(FieldEditTest, ValuesFromSwitchesAreCheckedToo) {
  EXPECT_EQ(desktop::ApplyFieldValue(F("alert"), true, "Guard > alert"), "");
  EXPECT_TRUE(guard.alert);
  EXPECT_NE(desktop::ApplyFieldValue(F("alert"), "yes", "Guard > alert").find("expected true or false"),
            std::string::npos);
  // The refused value must leave the true set just above; falling back to the default would show
  // false here.
  EXPECT_TRUE(guard.alert);
  // Unlike typed text, which a string field takes as it is, a ready-made value must already have
  // the right type, so the number 5 is refused.
  EXPECT_NE(desktop::ApplyFieldValue(F("route"), 5, "Guard > route").find("expected a string"), std::string::npos);
  EXPECT_EQ(guard.route, "Kitchen");
}

// ---- the overlay in a window ----

using desktop_test::HaveXvfb;
using desktop_test::Program;

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
};

class InspectorWindowTest : public ::testing::Test {
 protected:
  // Made when the fixture is constructed, before SetUp. GoogleTest still calls TearDown after a
  // skip in SetUp, so a skipped test leaves no directory behind.
  fs::path dir = testsupport::MakeTempDir(std::string("sneakout-insp-") +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-");
  void SetUp() override {
    if (Program().empty()) GTEST_SKIP() << "the sneakout program is not known (set SNEAKOUT_DESKTOP)";
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string output;
  // Runs the program for 10 frames and returns its exit status, or -1 if it did not exit normally.
  // What it printed lands in `output`, which the assertions add to their messages.
  int Shot(const std::string& extra, const fs::path& png) {
    // With -a, xvfb-run picks a free display number, so runs side by side do not clash. Both
    // output streams go to one file, which is read once the program has ended.
    std::string cmd = "xvfb-run -a -s '-screen 0 1280x1024x24' '" + Program() + "' --data-dir '" +
                      (dir / "data").string() + "' --windowed 640x360 --screenshot '" + png.string() +
                      "' --frames 10 --scene dev/MotherCycle " + extra + " >'" + (dir / "out.txt").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream in(dir / "out.txt");
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  static Picture Load(const fs::path& png) {
    Picture p;
    int n = 0;
    // The final 3 asks for RGB whatever the file holds, so a pixel is three bytes and the file's
    // own channel count in n is not needed.
    unsigned char* px = stbi_load(png.string().c_str(), &p.w, &p.h, &n, 3);
    if (px) p.rgb.assign(px, px + static_cast<size_t>(p.w) * p.h * 3);
    stbi_image_free(px);
    return p;
  }
};

TEST_F(InspectorWindowTest, OverlayDrawsOverTheGameAndTheRunStillSucceeds) {
  fs::path plain = dir / "plain.png", inspected = dir / "inspected.png";
  ASSERT_EQ(Shot("", plain), 0) << output;
  ASSERT_EQ(Shot("--inspector", inspected), 0) << output;
  // Asked only after both runs, so a build without the inspector must still accept the option,
  // exit with 0 and say that it has none.
  if (!desktop::Inspector::Available()) {
    EXPECT_NE(output.find("no inspector"), std::string::npos) << output;
    GTEST_SKIP() << "built without Dear ImGui";
  }
  EXPECT_EQ(output.find("--inspector:"), std::string::npos) << output;
  Picture a = Load(plain), b = Load(inspected);
  // A picture that failed to load keeps a width of 0 and stops here. Equal sizes matter because
  // the loop below uses one index for both pictures.
  ASSERT_EQ(a.w, 640);
  ASSERT_EQ(b.w, a.w);
  ASSERT_EQ(b.h, a.h);
  // The overlay's window sits at the top left; the game is deterministic enough frame to frame
  // that outside it little changes, so most of the difference is there.
  size_t changed = 0, changedTopLeft = 0;
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) {
      // Pixels lie row by row from the top: at x 10, y 2 in a 640-wide picture the index is (2 *
      // 640 + 10) * 3 = 3870.
      size_t i = (static_cast<size_t>(y) * a.w + x) * 3;
      bool diff = a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
      changed += diff;
      changedTopLeft += diff && x < 200 && y < 100;
    }
  // More than 5000 of the corner's 20000 pixels must differ, so a few stray changes in the game
  // are not taken for the overlay.
  EXPECT_GT(changedTopLeft, 200u * 100u / 4) << "nothing drawn where the inspector opens";
  EXPECT_GT(changed, 0u);
}

}  // namespace
