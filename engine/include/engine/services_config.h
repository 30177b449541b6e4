#pragma once
// What the local ad and remote simulators do, read from content/services.json or the file of
// `--services FILE`:
//
//   {
//     "mediation": {"initDelay": 0.5, "default": {<unit>}, "units": {"<unit id>": {<unit>}}},
//     "direct":    {"default": {<unit>}, "units": {"<unit id>": {<unit>}}},
//     "remote":    {"values": {"<key>": <value>}} | {"file": "remote.json"} |
//                  {"url": "http://127.0.0.1:PORT/path"}, with "fetchDelay", "timeout", "fail",
//     "bootstrap": {"status": "Available", "delay": 0.2}
//   }
//   <unit>: {"fill": [false, true], "loadDelay": 1, "show": ["complete", "early_close", "fail"],
//            "displayTime": 5, "closeAfter": 2, "revenue": 0.002, "currency": "USD",
//            "network": "SimNetwork"}
//
// Every member is optional. "fill" and "show" are taken one entry per load or show of that
// unit, the last entry repeating. Times are seconds of real (unscaled) time. A relative
// "file" is read from the folder of the services file. A "url" must name this machine
// (127.0.0.0/8, localhost or [::1]) over http. Unknown members are errors; "comment" is
// allowed anywhere.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ShowOutcome { Complete, EarlyClose, Fail };

struct AdUnitScript {
  std::vector<bool> fill = {true};                        // per load attempt
  double loadDelay = 1.0;                                 // s from the load to its answer
  std::vector<ShowOutcome> show = {ShowOutcome::Complete};  // per show
  double displayTime = 5.0;                               // s on screen when watched to the end
  double closeAfter = 2.0;                                // s on screen when closed early
  double revenue = 0.001;                                 // per impression, in `currency`
  std::string currency = "USD";
  std::string network = "SimNetwork";                     // the network that fills it
};

struct AdNetworkScript {
  double initDelay = 0.5;  // mediation only: s from InitializeSdk to "initialized"
  AdUnitScript defaults;   // for units not listed
  std::map<std::string, AdUnitScript> units;

  const AdUnitScript& Unit(const std::string& id) const {
    auto it = units.find(id);
    return it == units.end() ? defaults : it->second;
  }
};

struct RemoteScript {
  enum class Source { None, Values, File, Url };
  Source source = Source::None;  // None: every fetch fails, as without a network
  nlohmann::json values = nlohmann::json::object();
  std::filesystem::path file;
  std::string url;
  double fetchDelay = 0.5;  // s from the fetch to its answer (values, file and failures)
  double timeout = 5.0;     // s an http fetch may take in all; finite, at most 60
  bool fail = false;        // every fetch fails
};

struct BootstrapScript {
  std::string status = "Available";  // what the dependency check reports
  double delay = 0.2;                // s the check takes
};

struct ServicesConfig {
  AdNetworkScript mediation;
  AdNetworkScript direct;
  RemoteScript remote;
  BootstrapScript bootstrap;
};

struct ServicesConfigResult {
  std::optional<ServicesConfig> config;  // set on success
  std::string error;                     // set on failure: the JSON path and what was expected
};

// Reads a services document. Never throws; bad input gives an error naming where it is.
// `baseDir` is where a relative remote "file" is looked for.
ServicesConfigResult ParseServicesConfig(std::string_view text, const std::filesystem::path& baseDir = {});

// True for an http URL whose host is this machine.
bool IsLoopbackHttpUrl(const std::string& url);

// Reads a remote values document (a JSON object of key to value). Never throws.
std::optional<nlohmann::json> ParseRemoteValues(std::string_view text, std::string& error);

}  // namespace engine
