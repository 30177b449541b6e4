/*
 * Keeps one process-wide implementation for each service interface, starting with the local
 * simulators, and hands it out by reference. Asking for a service other than analytics also brings
 * in a runtime system that drives the rest: at the end of a frame it ticks the simulators, and
 * after input it runs the tasks queued through PostToMain. A callback from an SDK thread thus
 * crosses to the main thread by way of that queue. Configuration goes to the shared simulator
 * state, which Reset clears along with the slots and the queue.
 */
#include "engine/services.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/services_config.h"
#include "local_analytics.h"
#include "local_sdks.h"

namespace engine {

namespace {

struct ServiceState {
  std::unique_ptr<EventAnalyticsSdk> analytics = std::make_unique<LocalEventAnalytics>();
  std::unique_ptr<MediationSdk> mediation = std::make_unique<LocalMediationSdk>();
  std::unique_ptr<DirectAdsSdk> directAds = std::make_unique<LocalDirectAdsSdk>();
  std::unique_ptr<RemoteConfigService> remoteConfig = std::make_unique<LocalRemoteConfig>();
  std::unique_ptr<RemoteServicesSdk> remoteServices = std::make_unique<LocalRemoteServices>();
  std::unique_ptr<SessionAnalyticsSdk> sessionAnalytics = std::make_unique<LocalSessionAnalytics>();
  std::unique_ptr<AttributionSdk> attribution = std::make_unique<LocalAttribution>();
  std::filesystem::path dataDirectory;
};

ServiceState& State() {
  static ServiceState state;
  return state;
}

struct MainQueue {
  std::mutex mutex;
  std::vector<std::function<void()>> tasks;
};

MainQueue& Queue() {
  static MainQueue queue;
  return queue;
}

// The local simulators report at the end of each frame; what the SDKs' threads posted runs
// at the start of the next one, on the main thread.
class ServicesPump : public System {
 public:
  void EndOfFrame() override { LocalServicesTick(); }
  void AfterInput() override {
    // The tasks are swapped out under the lock and run after it is released. A task may itself
    // call PostToMain, which would deadlock on this non-recursive mutex if it were still held;
    // what it posts then waits for the next frame.
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(Queue().mutex);
      tasks.swap(Queue().tasks);
    }
    for (auto& task : tasks) task();
  }
};

void EnsurePump() { Runtime::Get().GetSystem<ServicesPump>(); }

// Fetches a service and makes sure the pump exists, since without it neither the simulators'
// answers nor the posted tasks would be run.
template <class T>
T& Use(const std::unique_ptr<T>& sdk) {
  EnsurePump();
  return *sdk;
}

// A null `sdk` puts the local simulator back, so a slot is never empty and the accessors can
// dereference it unchecked. The previous SDK is destroyed here, which ends the life of references
// handed out earlier. Local can't be deduced, so callers name both types.
template <class T, class Local>
void Install(std::unique_ptr<T>& slot, std::unique_ptr<T> sdk) {
  slot = sdk ? std::move(sdk) : std::make_unique<Local>();
}

}  // namespace

// An empty function is dropped here, because calling it later in the pump would throw.
void PostToMain(std::function<void()> task) {
  if (!task) return;
  std::lock_guard lock(Queue().mutex);
  Queue().tasks.push_back(std::move(task));
}

// Doesn't go through Use, so asking for analytics alone leaves the pump out.
EventAnalyticsSdk& Services::Analytics() { return *State().analytics; }
MediationSdk& Services::Mediation() { return Use(State().mediation); }
DirectAdsSdk& Services::DirectAds() { return Use(State().directAds); }
RemoteConfigService& Services::RemoteConfig() { return Use(State().remoteConfig); }
RemoteServicesSdk& Services::RemoteServices() { return Use(State().remoteServices); }
SessionAnalyticsSdk& Services::SessionAnalytics() { return Use(State().sessionAnalytics); }
AttributionSdk& Services::Attribution() { return Use(State().attribution); }

void Services::SetAnalytics(std::unique_ptr<EventAnalyticsSdk> sdk) {
  Install<EventAnalyticsSdk, LocalEventAnalytics>(State().analytics, std::move(sdk));
}
void Services::SetMediation(std::unique_ptr<MediationSdk> sdk) {
  Install<MediationSdk, LocalMediationSdk>(State().mediation, std::move(sdk));
}
void Services::SetDirectAds(std::unique_ptr<DirectAdsSdk> sdk) {
  Install<DirectAdsSdk, LocalDirectAdsSdk>(State().directAds, std::move(sdk));
}
void Services::SetRemoteConfig(std::unique_ptr<RemoteConfigService> service) {
  Install<RemoteConfigService, LocalRemoteConfig>(State().remoteConfig, std::move(service));
}
void Services::SetRemoteServices(std::unique_ptr<RemoteServicesSdk> sdk) {
  Install<RemoteServicesSdk, LocalRemoteServices>(State().remoteServices, std::move(sdk));
}
void Services::SetSessionAnalytics(std::unique_ptr<SessionAnalyticsSdk> sdk) {
  Install<SessionAnalyticsSdk, LocalSessionAnalytics>(State().sessionAnalytics, std::move(sdk));
}
void Services::SetAttribution(std::unique_ptr<AttributionSdk> sdk) {
  Install<AttributionSdk, LocalAttribution>(State().attribution, std::move(sdk));
}

void Services::Configure(const ServicesConfig& config) { SimServices::Get().Configure(config); }

// The new configuration is applied only after the whole file has parsed; on failure the current
// one stays and `error` begins with the file's name. The file's directory is passed on as the base
// for relative paths inside it.
bool Services::ConfigureFromFile(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  ServicesConfigResult result = ParseServicesConfig(text.str(), file.parent_path());
  if (!result.config) {
    error = file.string() + ": " + result.error;
    return false;
  }
  Configure(*result.config);
  return true;
}

std::vector<AdOnScreen> Services::AdsOnScreen() { return SimServices::Get().OnScreen(); }

void Services::CloseFullScreenAd() { SimServices::Get().CloseFullScreen(); }

void Services::SetDataDirectory(const std::filesystem::path& dir) { State().dataDirectory = dir; }

std::filesystem::path Services::DataDirectory() {
  if (!State().dataDirectory.empty()) return State().dataDirectory;
  // The sim and the game open the preferences in the data directory first; follow them.
  return Prefs::File().parent_path();
}

std::filesystem::path Services::AnalyticsFile() {
  std::filesystem::path dir = DataDirectory();
  // An empty directory is returned as it is; joining it would give a bare file name, relative to
  // the working directory.
  return dir.empty() ? dir : dir / kAnalyticsFileName;
}

void Services::Reset() {
  SimServices::Get().Reset();
  State() = ServiceState{};
  // The queue is cleared last, so tasks posted while the simulators and SDKs were being replaced
  // are dropped too.
  std::lock_guard lock(Queue().mutex);
  Queue().tasks.clear();
}

}  // namespace engine
