// The game's texts in its font: UTF-8 read right, every character of the content drawable, and
// lines broken between words to fit their box, never mid-word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "desktop/font.h"
#include "engine/content.h"

using desktop::DecodeUtf8;
using desktop::Font;

namespace {

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    font_ = Font::LoadDefault(error).release();
    ASSERT_NE(font_, nullptr) << error;
  }
  static Font* font_;
};
Font* FontTest::font_ = nullptr;

TEST(Utf8, CurlyQuotesDashesAndBrokenBytes) {
  EXPECT_EQ(DecodeUtf8("You\xE2\x80\x99ve \xE2\x80\x94 caf\xC3\xA9"), U"You\u2019ve \u2014 caf\u00E9");
  // A stray continuation byte, a lead byte cut off at the end: one replacement mark each.
  EXPECT_EQ(DecodeUtf8("a\x80" "b\xE2\x80"), U"a\uFFFD" "b\uFFFD\uFFFD");
  EXPECT_EQ(DecodeUtf8(""), U"");
}

TEST_F(FontTest, EveryCharacterOfTheGamesTextsIsInTheFont) {
  // Every string in the content (dialogue lines, messages, button labels, subtitles).
  std::set<char32_t> seen;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
    if (j.is_string()) {
      for (char32_t c : DecodeUtf8(j.get<std::string>())) seen.insert(c);
    } else if (j.is_structured()) {
      for (const auto& v : j) walk(v);
    }
  };
  for (const auto& e : std::filesystem::recursive_directory_iterator(engine::Content::Root())) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    walk(nlohmann::json::parse(in, nullptr, false));
  }
  for (char32_t c : U"’‘“”—–…é") seen.insert(c);
  seen.erase(U'\0');
  ASSERT_GT(seen.size(), 40u);
  for (char32_t c : seen) EXPECT_TRUE(font_->Has(c)) << "U+" << std::hex << static_cast<uint32_t>(c);
  EXPECT_GT(font_->Get(U'\u2019').w, 0);
  EXPECT_FALSE(font_->Get(U'\uE000').present);  // a private-use mark: drawn as the fallback
}

TEST_F(FontTest, LongLineBreaksBetweenWordsWithinTheWidth) {
  std::string line = "Okay, everything seems normal. My son is in his room \xE2\x80\x94 you\xE2\x80\x99re fine.";
  const float size = 28;
  float width = font_->Width(line, size) * 0.4f;
  auto lines = font_->Wrap(line, size, width);
  ASSERT_GT(lines.size(), 1u);
  std::u32string joined;
  for (auto& l : lines) {
    EXPECT_LE(font_->Width(l, size), width);
    ASSERT_FALSE(l.empty());
    EXPECT_NE(l.front(), U' ');
    joined += (joined.empty() ? U"" : U" ") + l;
  }
  EXPECT_EQ(joined, DecodeUtf8(line));
  // Twice the size is twice as wide.
  EXPECT_NEAR(font_->Width(line, 2 * size), 2 * font_->Width(line, size), 0.01f);
}

TEST_F(FontTest, NewlinesAndEdgeCases) {
  EXPECT_EQ(font_->Wrap("one\ntwo", 20, 0), (std::vector<std::u32string>{U"one", U"two"}));
  EXPECT_EQ(font_->Wrap("fits", 20, 1000), (std::vector<std::u32string>{U"fits"}));
  // A word wider than the box stays whole on a line of its own.
  auto lines = font_->Wrap("a extraordinarily b", 20, font_->Width("extra", 20));
  EXPECT_EQ(lines, (std::vector<std::u32string>{U"a", U"extraordinarily", U"b"}));
  EXPECT_EQ(font_->Wrap("", 20, 100), (std::vector<std::u32string>{U""}));
}

}  // namespace
