// What the program tells a player: the frame-time figure and the controls list.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "desktop/controls.h"
#include "engine/content.h"

namespace {

TEST(FrameTimes, MedianAndNinetyNinthPercentileLeaveOutTheFirstFrames) {
  EXPECT_EQ(desktop::Percentile({}, 0.5), 0);
  // Percentile has to put the values in order itself: 3, 1, 2 has the median 2, though 1 stands in
  // the middle.
  EXPECT_EQ(desktop::Percentile({3, 1, 2}, 0.5), 2);
  // Were these ten counted, the 110 values would put the median near 55 and the 99th percentile at
  // 100, not at 50 and 99.
  std::vector<double> ms(10, 100.0);  // loading frames
  for (int i = 1; i <= 100; ++i) ms.push_back(i);
  EXPECT_EQ(desktop::Percentile(std::vector<double>(ms.begin() + 10, ms.end()), 0.99), 99);
  std::string line = desktop::FrameTimeReport(ms, 1280, 720, "llvmpipe");
  EXPECT_NE(line.find("1280x720 over 100 frames (llvmpipe): median 50.00 ms, p99 99.00 ms"), std::string::npos) << line;
}

TEST(ControlsHelp, NamesEveryControlOfBothInputTypes) {
  std::string help = desktop::ControlsHelp();
  for (const char* control : {"W A S D", "mouse", "Shift", "Space", "Tab", "left click", "stick", "run field",
                              "drag on the right half", "jump", "settings", "--touch-mouse", "inverted", "--hrtf"})
    EXPECT_NE(help.find(control), std::string::npos) << control;
}

TEST(ControlsHelp, TheReadmeListsTheSameControls) {
  std::ifstream in(engine::Content::Root() / ".." / "README.md");
  ASSERT_TRUE(in) << "no README.md beside the content folder";
  std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream lines(desktop::ControlsHelp());
  int n = 0;
  // A line matches only with four spaces before it and the line's end straight after, so a longer
  // README line that merely begins with it fails.
  for (std::string line; std::getline(lines, line); ++n)
    EXPECT_NE(readme.find("    " + line + "\n"), std::string::npos) << "the README lacks: " << line;
  // Empty help text would pass the loop without a single check.
  EXPECT_GT(n, 10);
}

}  // namespace
