#pragma once
// Where the desktop game the window tests start is, and whether they can give it a display.
#include <cstdlib>
#include <string>

namespace desktop_test {

// $SNEAKOUT_DESKTOP, else the build's own program; empty when neither is known.
inline std::string Program() {
  if (const char* env = std::getenv("SNEAKOUT_DESKTOP")) return env;
#ifdef SNEAKOUT_DESKTOP
  return SNEAKOUT_DESKTOP;
#else
  return "";
#endif
}

inline bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

}  // namespace desktop_test
