/*
 * Helpers around the game's window: the text that explains the controls, a check for a display,
 * and a one-line summary of measured frame times. FrameTimeReport drops the first frames of a long
 * enough run, then has Percentile pick the median and the 99th percentile from the rest. Nothing
 * here keeps state between calls.
 */
#include "desktop/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace desktop {

std::string ControlsHelp() {
  return R"(Controls
  Keyboard and mouse (the default without a touch screen):
    W A S D or the arrow keys   walk
    mouse                       look (the cursor is captured while you play)
    Shift (held)                run
    Space                       jump
    Tab                         settings (pauses the game; frees the cursor)
    left click                  tap what is in front of you: pick up, ring, open, put down
    F                           carry the crate, dig (while its button shows)
    G / T                       drop / throw what you carry
  Touch (the default with a touch screen, or with --touch-mouse using the mouse as a finger):
    the stick, bottom left      walk; push into the run field above it to run
    drag on the right half      look
    the round button, right     jump
    the cog, top right          settings
    tap                         tap what is in front of you
  In the settings: look sensitivity and smoothing, the look inverted left-right and up-down
  (each off until you turn it on), the input type, music, sound, vibration and headphone
  sound (HRTF; it changes at once; sneakout --hrtf on|off sets it from the command line), and
  "Move and resize the controls": drag a touch control to move it, its corner to resize it,
  then Save (Reset puts them back, Cancel keeps the old places).)";
}

bool HaveDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display; no connection is tried.
  return (x && *x) || (wl && *wl);
}

// Nearest rank, so the result is a measured value and not a blend of two. The list is a copy, so
// sorting it leaves the caller's order alone.
double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  auto rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  // Ranks count from 1: with 50 values, 0.99 gives ceil(49.5) = 50, the largest. The clamp turns
  // rank 0 into the smallest value.
  return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

std::string FrameTimeReport(std::vector<double> frameMs, int width, int height, const std::string& device) {
  // A run of 60 frames is judged on its last 50; a shorter one keeps them all.
  size_t warmup = frameMs.size() >= 60 ? 10 : 0;
  frameMs.erase(frameMs.begin(), frameMs.begin() + static_cast<std::ptrdiff_t>(warmup));
  char line[512];
  std::snprintf(line, sizeof line,
                "frame time at %dx%d over %zu frames (%s): median %.2f ms, p99 %.2f ms (goal: median <= 16.7 ms)", width,
                height, frameMs.size(), device.empty() ? "unknown renderer" : device.c_str(),
                Percentile(frameMs, 0.5), Percentile(frameMs, 0.99));
  return line;
}

}  // namespace desktop
