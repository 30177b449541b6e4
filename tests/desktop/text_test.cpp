// The dialogue line must stay readable: broken between words to fit its box, never mid-word.
#include <gtest/gtest.h>

#include "desktop/renderer.h"

using desktop::PrintableText;
using desktop::TextWidth;
using desktop::WrapText;

namespace {

TEST(TextLayout, LongLineBreaksBetweenWordsWithinTheWidth) {
  std::string line = "Okay, everything seems normal. My son is in his room.";
  float width = TextWidth(line) * 0.4f;
  auto lines = WrapText(line, width);
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (auto& l : lines) {
    EXPECT_LE(TextWidth(l), width) << l;
    EXPECT_FALSE(l.empty());
    EXPECT_NE(l.front(), ' ');
    joined += (joined.empty() ? "" : " ") + l;
  }
  EXPECT_EQ(joined, line);
}

TEST(TextLayout, NewlinesAndEdgeCases) {
  EXPECT_EQ(WrapText("one\ntwo", 0), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(WrapText("fits", 1000), (std::vector<std::string>{"fits"}));
  // A word wider than the box stays whole on a line of its own.
  auto lines = WrapText("a extraordinarily b", TextWidth("extra"));
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "extraordinarily", "b"}));
  EXPECT_EQ(WrapText("", 100), (std::vector<std::string>{""}));
}

TEST(TextLayout, CharactersTheFontLacksShowAsOneMarkEach) {
  // "something’s" carries a three-byte apostrophe; "é" is two bytes.
  EXPECT_EQ(PrintableText("something\xE2\x80\x99s caf\xC3\xA9"), "something?s caf?");
  EXPECT_EQ(PrintableText("tab\there\x01"), "tab here");
  EXPECT_EQ(PrintableText("line\nbreak"), "line\nbreak");
}

}  // namespace
