// The desktop game draws the house: a screenshot run under a virtual X display gives a picture
// of the window's size with something in it. Skips where there is no xvfb-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <set>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace fs = std::filesystem;

namespace {

std::string Program() {
  if (const char* env = std::getenv("SNEAKOUT_DESKTOP")) return env;
#ifdef SNEAKOUT_DESKTOP
  return SNEAKOUT_DESKTOP;
#else
  return "";
#endif
}

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

class ScreenshotTest : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() /
                 ("sneakout-shot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override {
    if (Program().empty()) GTEST_SKIP() << "the sneakout program is not known (set SNEAKOUT_DESKTOP)";
    fs::remove_all(dir);
    fs::create_directories(dir);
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

}  // namespace
