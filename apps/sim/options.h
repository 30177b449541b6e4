#pragma once
// The sim's command line: checks that read as the option's own error, the error line format,
// the build list for an unknown scene, and the closing summary.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>

#include "engine/scene.h"
#include "engine/time.h"

namespace sim {

// CLI11 prefixes a check's message with the option's name: "--frames: must be 0 or more".
inline CLI::Validator NotNegative(const std::string& unit) {
  return CLI::Validator(
      [unit](std::string& value) -> std::string {
        double v = 0;
        if (!CLI::detail::lexical_cast(value, v) || std::isnan(v)) return "not a number: " + value;
        return v < 0 ? "must be 0 " + unit + " or more, not " + value : "";
      },
      "");
}

inline CLI::Validator MoreThanZero(const std::string& unit) {
  return CLI::Validator(
      [unit](std::string& value) -> std::string {
        double v = 0;
        if (!CLI::detail::lexical_cast(value, v) || std::isnan(v)) return "not a number: " + value;
        return v > 0 && std::isfinite(v) ? "" : "must be more than 0 " + unit + ", not " + value;
      },
      "");
}

// Every error line starts with the option it is about.
inline std::string FailureMessage(const CLI::App* app, const CLI::Error& e) {
  std::string what = e.what();
  std::smatch m;
  if (std::regex_match(what, m, std::regex(R"(Could not convert: (\S+) = (.*))")))
    what = m[1].str() + ": not a number: " + m[2].str();
  else if (std::regex_match(what, m, std::regex(R"(The following arguments? (?:was|were) not expected: (.*))")))
    what = m[1].str() + ": unknown option";
  (void)app;
  return what + "\nRun with --help for the options.\n";
}

// "dev/MotherCycle, punish/Sweeping, ..." for the help of --scene and an unknown scene name.
inline std::string BuildList() {
  std::string out;
  for (const std::string& name : engine::SceneManager::buildList()) out += (out.empty() ? "" : ", ") + name;
  return out.empty() ? "(empty)" : out;
}

// One line at the end of a run: what was run and where it ended.
inline void PrintSummary(FILE* out, const std::string& scene, long frames) {
  std::fprintf(out, "sneakout-sim: %s, %.2f s of game time in %ld frames, last scene %s\n", scene.c_str(),
               static_cast<double>(engine::Time::time), frames,
               engine::SceneManager::GetActiveScene().name.c_str());
}

}  // namespace sim
