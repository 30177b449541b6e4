#pragma once
// --background T:D — the phone sends the game to the background at T seconds of real time
// and brings it back D seconds later (the ads' app-open rule reacts to the return). The sim
// runs no frames meanwhile; the wall clock the ads read follows the sim's own time plus the
// time spent away, so a run repeats whatever the machine's clock says.
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ads/AdsHandler.h"
#include "engine/runtime.h"
#include "engine/time.h"
#include "engine/trace.h"

namespace sim {

class Background {
 public:
  // Reads "T:D" texts (seconds, T rising). False with `error` on a malformed one.
  bool Parse(const std::vector<std::string>& specs, std::string& error) {
    double last = -1;
    for (const std::string& s : specs) {
      double at = 0, away = 0;
      char rest = 0;
      if (std::sscanf(s.c_str(), "%lf:%lf%c", &at, &away, &rest) != 2 || at < 0 || away < 0 || at <= last) {
        error = "--background expects T:D in seconds, later each time, such as 20:5 (got \"" + s + "\")";
        return false;
      }
      plan_.push_back({at, away});
      last = at;
    }
    return true;
  }

  void UseSimulatedClock() {
    AdsHandler::UtcNow = [] {
      using namespace std::chrono;
      const auto start = sys_days{year{2026} / 1 / 1};
      return AdsHandler::Clock::time_point(
          duration_cast<AdsHandler::Clock::duration>(start.time_since_epoch() + duration<double>(engine::Time::unscaledTime + away_)));
    };
  }

  // Before each frame: leaves for the background and comes back when one is due.
  void BeforeFrame(engine::Runtime& rt) {
    if (next_ >= plan_.size() || engine::Time::unscaledTime + 1e-9 < plan_[next_].first) return;
    engine::Trace::Emit("app", {{"state", "background"}});
    rt.SetPaused(true);
    away_ += plan_[next_].second;
    engine::Trace::Emit("app", {{"state", "foreground"}, {"away", plan_[next_].second}});
    rt.SetPaused(false);
    ++next_;
  }

 private:
  std::vector<std::pair<double, double>> plan_;
  size_t next_ = 0;
  static inline double away_ = 0;
};

}  // namespace sim
