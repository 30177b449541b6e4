#include "engine/services.h"

#include "engine/prefs.h"
#include "local_analytics.h"

namespace engine {

namespace {

struct ServiceState {
  std::unique_ptr<EventAnalyticsSdk> analytics = std::make_unique<LocalEventAnalytics>();
  std::filesystem::path dataDirectory;
};

ServiceState& State() {
  static ServiceState state;
  return state;
}

}  // namespace

EventAnalyticsSdk& Services::Analytics() { return *State().analytics; }

void Services::SetAnalytics(std::unique_ptr<EventAnalyticsSdk> sdk) {
  State().analytics = sdk ? std::move(sdk) : std::make_unique<LocalEventAnalytics>();
}

void Services::SetDataDirectory(const std::filesystem::path& dir) { State().dataDirectory = dir; }

std::filesystem::path Services::DataDirectory() {
  if (!State().dataDirectory.empty()) return State().dataDirectory;
  // The sim and the game open the preferences in the data directory first; follow them.
  return Prefs::File().parent_path();
}

std::filesystem::path Services::AnalyticsFile() {
  std::filesystem::path dir = DataDirectory();
  return dir.empty() ? dir : dir / kAnalyticsFileName;
}

void Services::Reset() {
  State().analytics = std::make_unique<LocalEventAnalytics>();
  State().dataDirectory.clear();
}

}  // namespace engine
