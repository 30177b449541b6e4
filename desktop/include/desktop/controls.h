#pragma once
// What the desktop program tells a player about itself: the controls (the same list as the
// README's), whether there is a display to play on, and the frame-time figure of --benchmark.
#include <string>
#include <vector>

namespace desktop {

// The controls of both input types, as `sneakout --help` prints them.
std::string ControlsHelp();
// True when an X11 or Wayland display is named in the environment.
bool HaveDisplay();
// "frame time at WxH over N frames (renderer): median X ms, p99 Y ms (goal: median <= 16.7 ms)".
// The first frames (loading, first uploads) are left out of the figure when there are enough.
std::string FrameTimeReport(std::vector<double> frameMs, int width, int height, const std::string& device);
// The median and the 99th percentile (nearest rank) of the values; 0 for none.
double Percentile(std::vector<double> values, double fraction);

}  // namespace desktop
