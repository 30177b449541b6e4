// Pictures of the house under a virtual X display: the boy's room from where he starts, the
// kitchen with her at the sink, the garden with the dog by its kennel, and her check in his room
// with her line on screen. Each must look like that place: the room's floor colour under the
// view, her or the dog in the middle, a subtitle drawn; her line's letters, curly apostrophe
// included, as in the stored picture. The pictures stay in screenshots/ beside the test program
// for a person to look at. Skips where there is no xvfb-run.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/content.h"

#include "desktop/desktop_program.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using desktop_test::HaveXvfb;
using desktop_test::Program;

struct Rgb {
  int r, g, b;
};
using Kind = std::function<bool(Rgb)>;
// Lighting changes brightness, not the balance of a surface's colour: the kinds test ratios.
const Kind kRedCarpet = [](Rgb c) { return c.r > 60 && c.r > 2 * c.g && c.r > 2 * c.b; };
const Kind kGrass = [](Rgb c) { return c.g > 25 && c.g * 10 > c.r * 13 && c.g * 10 > c.b * 13; };
const Kind kHerDress = [](Rgb c) { return c.r > 80 && c.r * 10 > c.g * 18 && c.b * 10 > c.g * 11; };
// Golden fur: more yellow than any wood of the house (doors, fence, kennel) under any of its lights.
const Kind kDogFur = [](Rgb c) { return c.r > 60 && c.g * 10 > c.b * 22 && c.r * 10 > c.g * 13 && c.r * 10 < c.g * 18; };
const Kind kSubtitle = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };

// A part of the picture, in fractions of its width and height from the top left.
struct Region {
  float x0, y0, x1, y1;
};

struct Shot {
  const char* name;
  const char* view;  // --view x,y,z,pitch,yaw
  int frames;
  Region region;
  const Kind* kind;
  float share;  // at least this part of the region's pixels is of the kind
  const char* what;
  bool subtitle;  // a dialogue line is on screen at the bottom
  int seed = 1;
  // The dialogue line's letters are compared with tests/desktop/reference/<line>.png, the band
  // of the stored picture where the line is drawn; none when null.
  const char* line = nullptr;
};
void PrintTo(const Shot& s, std::ostream* os) { *os << s.name; }

const Shot kShots[] = {
    {"BoysRoom", "6.5,1.7,4.0,20,-90", 30, {0.1f, 0.85f, 0.9f, 1.0f}, &kRedCarpet, 0.5f, "his carpet underfoot", false},
    {"KitchenWithHerAtTheSink", "-4.5,1.7,1.2,10,-30", 720, {0.4f, 0.35f, 0.6f, 0.6f}, &kHerDress, 0.1f, "her dress", true},
    {"GardenWithTheDog", "13,1.6,3.5,8,15", 30, {0.3f, 0.75f, 0.7f, 1.0f}, &kGrass, 0.6f, "the lawn", false},
    {"TheDogByItsKennel", "13,1.6,3.5,8,15", 30, {0.4f, 0.45f, 0.55f, 0.65f}, &kDogFur, 0.08f, "the dog", false},
    // With this seed her first countdown is short: at frame 2380 she stands inside his door and
    // says "Okay, everything seems normal. My son's in his room." with its curly apostrophe.
    {"HerCheckInHisRoom", "6.5,1.7,4.0,5,-90", 2380, {0.64f, 0.5f, 0.7f, 0.75f}, &kHerDress, 0.3f, "her dress", true, 39,
     "house_check_line"},
};

// Where the dialogue line is drawn, in fractions of the picture.
constexpr Region kLineBand{0.1f, 0.88f, 0.9f, 0.99f};

struct Picture {
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  const unsigned char* at(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * w + x) * 3; }
};

Picture Crop(const unsigned char* px, int w, int h, Region r) {
  Picture out;
  const int x0 = static_cast<int>(r.x0 * w), y0 = static_cast<int>(r.y0 * h);
  out.w = static_cast<int>(r.x1 * w) - x0;
  out.h = static_cast<int>(r.y1 * h) - y0;
  for (int y = y0; y < y0 + out.h; ++y)
    out.rgb.insert(out.rgb.end(), px + (static_cast<size_t>(y) * w + x0) * 3, px + (static_cast<size_t>(y) * w + x0 + out.w) * 3);
  return out;
}

// The subtitle's letters are white; where the picture is light grey or white, a letter is drawn.
bool LetterLike(const unsigned char* c) {
  const int lo = std::min({c[0], c[1], c[2]}), hi = std::max({c[0], c[1], c[2]});
  return lo > 150 && hi - lo < 50;
}

// Pixels of the line, in either picture, that differ much: a letter missing, added or moved. The
// room behind the line is left out, so a change of its shading alone moves nothing.
int LettersApart(const Picture& got, const Picture& want) {
  int far = 0;
  for (int y = 0; y < got.h; ++y)
    for (int x = 0; x < got.w; ++x) {
      const unsigned char *a = got.at(x, y), *b = want.at(x, y);
      if (!LetterLike(a) && !LetterLike(b)) continue;
      int worst = 0;
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
      far += worst > 60;
    }
  return far;
}

class HouseShotsTest : public ::testing::TestWithParam<Shot> {
 protected:
  void SetUp() override {
    if (Program().empty()) GTEST_SKIP() << "the sneakout program is not known (set SNEAKOUT_DESKTOP)";
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    // Other checkouts on the machine run these tests too: a folder made for this run alone.
    data_ = testsupport::MakeTempDir(std::string("sneakout-house-shot-") + GetParam().name + "-");
    // The first-move tutorial was done in an earlier session, so she is in the house.
    std::ofstream(data_ / "prefs.json") << R"({"version": 1, "entries": {"isTutorial": {"type": "int", "value": 1}}})";
  }
  void TearDown() override {
    if (!data_.empty()) fs::remove_all(data_);
  }
  fs::path data_;
};

TEST_P(HouseShotsTest, LooksLikeThePlace) {
  const Shot& s = GetParam();
  fs::create_directories("screenshots");
  const fs::path png = fs::absolute(fs::path("screenshots") / (std::string("house-") + s.name + ".png"));
  const std::string cmd = "xvfb-run -a -s '-screen 0 1280x1024x24' '" + Program() + "' --data-dir '" + data_.string() +
                          "' --scene GamePlay --seed " + std::to_string(s.seed) + " --windowed 640x360 --frames " + std::to_string(s.frames) +
                          " --view=" + s.view + " --screenshot '" + png.string() + "' >'" + (data_ / "out.txt").string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << std::ifstream(data_ / "out.txt").rdbuf();
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "no readable PNG at " << png;
  auto count = [&](Region r, const Kind& kind) {
    int hits = 0, all = 0;
    for (int y = static_cast<int>(r.y0 * h); y < static_cast<int>(r.y1 * h); ++y)
      for (int x = static_cast<int>(r.x0 * w); x < static_cast<int>(r.x1 * w); ++x, ++all) {
        const unsigned char* c = px + (y * w + x) * 3;
        hits += kind({c[0], c[1], c[2]});
      }
    return all ? static_cast<float>(hits) / static_cast<float>(all) : 0.0f;
  };
  EXPECT_GE(count(s.region, *s.kind), s.share) << s.what << " in " << png;
  // The subtitle band: white letters in the bottom middle, where the dialogue line is drawn.
  const float letters = count({0.3f, 0.9f, 0.7f, 0.99f}, kSubtitle);
  if (s.subtitle) EXPECT_GT(letters, 0.01f) << "no subtitle in " << png;
  if (s.line) {
    const Picture band = Crop(px, w, h, kLineBand);
    const fs::path stored = engine::Content::Root() / ".." / "tests" / "desktop" / "reference" / (std::string(s.line) + ".png");
    if (const char* update = std::getenv("SNEAKOUT_UPDATE_REFERENCES"); update && *update == '1') {
      ASSERT_NE(stbi_write_png(stored.string().c_str(), band.w, band.h, 3, band.rgb.data(), band.w * 3), 0) << stored;
    } else {
      Picture want;
      int n = 0;
      unsigned char* ref = stbi_load(stored.string().c_str(), &want.w, &want.h, &n, 3);
      ASSERT_NE(ref, nullptr) << "no reference picture at " << stored << " (run once with SNEAKOUT_UPDATE_REFERENCES=1)";
      want.rgb.assign(ref, ref + static_cast<size_t>(want.w) * want.h * 3);
      stbi_image_free(ref);
      ASSERT_EQ(band.w, want.w);
      ASSERT_EQ(band.h, want.h);
      // Even the apostrophe's two or three pixels count.
      EXPECT_LE(LettersApart(band, want), 1) << "her line is not drawn as in " << stored << "; see " << png;
    }
  }
  stbi_image_free(px);
}

INSTANTIATE_TEST_SUITE_P(Places, HouseShotsTest, ::testing::ValuesIn(kShots),
                         [](const ::testing::TestParamInfo<Shot>& info) { return std::string(info.param.name); });

}  // namespace
