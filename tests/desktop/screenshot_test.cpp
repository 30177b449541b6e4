// The desktop game draws the house: a screenshot run under a virtual X display gives a picture
// of the window's size with something in it. Skips where there is no xvfb-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/content.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "desktop/desktop_program.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using desktop_test::HaveXvfb;
using desktop_test::Program;

class ScreenshotTest : public ::testing::Test {
 protected:
  fs::path dir = testsupport::MakeTempDir(std::string("sneakout-shot-") +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-");
  void SetUp() override {
    if (Program().empty()) GTEST_SKIP() << "the sneakout program is not known (set SNEAKOUT_DESKTOP)";
  }
  void TearDown() override { fs::remove_all(dir); }
  // Exit status of the program run with `args`, output in dir/out.txt.
  int Run(const std::string& args, bool display) {
    std::string cmd = (display ? "xvfb-run -a -s '-screen 0 1280x1024x24' " : "env -u DISPLAY -u WAYLAND_DISPLAY ") +
                      std::string("'") + Program() +
                      "' --data-dir '" + (dir / "data").string() + "' " + args + " >'" + (dir / "out.txt").string() +
                      "' 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
};

TEST_F(ScreenshotTest, MotherCycleShowsAPictureOfTheWindowsSize) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
  fs::path png = dir / "out.png";
  ASSERT_EQ(Run("--windowed 640x360 --screenshot '" + png.string() + "' --frames 30 --scene dev/MotherCycle", true), 0)
      << std::ifstream(dir / "out.txt").rdbuf();
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "no readable PNG at " << png;
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  // Sky, floor, walls and the two characters: many colours, and no one colour covers it all.
  std::set<uint32_t> colours;
  uint32_t first = px[0] | (px[1] << 8) | (px[2] << 16);
  size_t same = 0;
  for (int i = 0; i < w * h; ++i) {
    uint32_t c = px[i * 3] | (px[i * 3 + 1] << 8) | (px[i * 3 + 2] << 16);
    colours.insert(c);
    same += c == first;
  }
  stbi_image_free(px);
  EXPECT_GT(colours.size(), 20u);
  EXPECT_LT(same, static_cast<size_t>(w * h) * 9 / 10);
}

TEST_F(ScreenshotTest, ThePlayersOwnBodyDoesNotHideHisView) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
  fs::path png = dir / "out.png";
  ASSERT_EQ(Run("--windowed 640x360 --screenshot '" + png.string() + "' --frames 30 --scene dev/PlayerSandbox", true), 0)
      << std::ifstream(dir / "out.txt").rdbuf();
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "no readable PNG at " << png;
  // Looking ahead from his eyes: the grass he stands on fills the bottom middle of the view.
  const unsigned char* c = px + ((h - 8) * w + w / 2) * 3;  // image rows run top to bottom
  EXPECT_GT(c[1], c[0] * 1.2) << "not grass: " << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
  EXPECT_GT(c[1], c[2] * 1.5) << "not grass: " << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
  stbi_image_free(px);
}

TEST_F(ScreenshotTest, BadOptionsFailWithAClearLineAndNoWindow) {
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"--windowed big --screenshot x.png --frames 1", 1, "--windowed expects WxH"},
      {"--screenshot x.png", 1, "--screenshot needs --frames"},
      {"--windowed 64x64 --screenshot x.png --frames 1 --scene no/SuchScene", 2, "content error"},
      // Nothing to show a window on: one line that points to the sim, at once.
      {"--scene dev/Hello", 1, "no display to open a window on (DISPLAY is not set); play without a window with "
                               "sneakout-sim"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    bool needsDisplay = std::string(c.args).find("no/SuchScene") != std::string::npos;
    if (needsDisplay && !HaveXvfb()) continue;
    EXPECT_EQ(Run(c.args, needsDisplay), c.status) << c.args;
    std::ifstream in(dir / "out.txt");
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << ": " << out;
  }
}

TEST_F(ScreenshotTest, FramesWithoutAScreenshotPlayThatManyAndQuit) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
  ASSERT_EQ(Run("--windowed 320x180 --frames 20 --mute --benchmark --scene dev/Hello", true), 0)
      << std::ifstream(dir / "out.txt").rdbuf();
  std::ifstream in(dir / "out.txt");
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(out.find("frame time at 320x180 over 20 frames"), std::string::npos) << out;
  EXPECT_NE(out.find("median"), std::string::npos) << out;
  EXPECT_NE(out.find("p99"), std::string::npos) << out;
}

// ---- pictures compared with the stored references ----
//
// Each case renders a scene under the virtual display and compares it, pixel by pixel, with
// tests/desktop/reference/<name>.png. Software rendering is close to exact, so the tolerance
// only absorbs rounding: a change that breaks the text, the controls, the light or the figures
// moves far more pixels. SNEAKOUT_UPDATE_REFERENCES=1 writes the new pictures instead.

struct Picture {
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
};

bool Load(const fs::path& file, Picture& p) {
  int n = 0;
  unsigned char* px = stbi_load(file.string().c_str(), &p.w, &p.h, &n, 3);
  if (!px) return false;
  p.rgb.assign(px, px + static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 3);
  stbi_image_free(px);
  return true;
}

struct Reference {
  const char* name;
  const char* args;
  const char* shows;
};

class ReferenceTest : public ScreenshotTest, public ::testing::WithParamInterface<Reference> {};

TEST_P(ReferenceTest, LooksAsTheStoredPicture) {
  if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
  const Reference& ref = GetParam();
  fs::path png = dir / "out.png";
  ASSERT_EQ(Run(std::string("--windowed 400x225 --screenshot '") + png.string() + "' " + ref.args, true), 0)
      << std::ifstream(dir / "out.txt").rdbuf();
  Picture got, want;
  ASSERT_TRUE(Load(png, got));
  fs::path stored = engine::Content::Root() / ".." / "tests" / "desktop" / "reference" / (std::string(ref.name) + ".png");
  if (const char* update = std::getenv("SNEAKOUT_UPDATE_REFERENCES"); update && *update == '1') {
    fs::create_directories(stored.parent_path());
    fs::copy_file(png, stored, fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "wrote " << stored;
  }
  ASSERT_TRUE(Load(stored, want)) << "no reference picture at " << stored
                                  << " (run once with SNEAKOUT_UPDATE_REFERENCES=1)";
  ASSERT_EQ(got.w, want.w);
  ASSERT_EQ(got.h, want.h);
  double sum = 0;
  size_t far = 0, pixels = static_cast<size_t>(got.w) * static_cast<size_t>(got.h);
  for (size_t i = 0; i < pixels; ++i) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      int d = std::abs(int(got.rgb[i * 3 + c]) - int(want.rgb[i * 3 + c]));
      sum += d;
      worst = std::max(worst, d);
    }
    far += worst > 40;
  }
  double mean = sum / static_cast<double>(pixels * 3);
  EXPECT_LE(mean, 3.0) << ref.shows << ": mean difference " << mean;
  EXPECT_LE(far, pixels / 100) << ref.shows << ": " << far << " pixels far from the reference";
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ReferenceTest,
    ::testing::Values(
        // The dialogue line with a curly apostrophe and a dash, a lamp-lit room at dusk with its
        // carpet, tiles, grass, plaster and wooden door, and the mother a third of a step into her walk.
        Reference{"looks", "--frames 20 --scene dev/Looks",
                  "subtitle with \u2019 and \u2014, lit room, mother mid-walk"},
        // The touch controls as pictures: stick, run field, jump button, settings cog.
        Reference{"touch_controls", "--frames 10 --touch-mouse --scene dev/PlayerSandbox", "touch controls"}),
    [](const ::testing::TestParamInfo<Reference>& info) { return std::string(info.param.name); });

}  // namespace
