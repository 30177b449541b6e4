#include "engine/services_config.h"

#include <cmath>

namespace engine {

namespace {

using Json = nlohmann::json;

// Walks a document and keeps the first error with its JSON path.
class Reader {
 public:
  std::string error;

  bool Fail(const std::string& path, const std::string& what) {
    if (error.empty()) error = path + ": " + what;
    return false;
  }

  bool Object(const Json& j, const std::string& path, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) return Fail(path, "expected an object");
    for (auto& [key, value] : j.items()) {
      bool known = key == "comment";  // a note for the reader, anywhere
      for (const char* a : allowed) known = known || key == a;
      if (!known) return Fail(path, "unknown member \"" + key + "\"");
    }
    return true;
  }

  // A finite, non-negative number of seconds.
  bool Seconds(const Json& j, const char* key, const std::string& path, double& out, double max = 1e6) {
    if (!j.contains(key)) return true;
    const Json& v = j[key];
    if (!v.is_number()) return Fail(path + "." + key, "expected a number of seconds");
    double d = v.get<double>();
    if (!std::isfinite(d) || d < 0 || d > max)
      return Fail(path + "." + key, "expected seconds from 0 to " + Number(max));
    out = d;
    return true;
  }

  bool Text(const Json& j, const char* key, const std::string& path, std::string& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) return Fail(path + "." + key, "expected a text");
    out = j[key].get<std::string>();
    return true;
  }

  bool Bool(const Json& j, const char* key, const std::string& path, bool& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return Fail(path + "." + key, "expected true or false");
    out = j[key].get<bool>();
    return true;
  }

  bool Unit(const Json& j, const std::string& path, AdUnitScript& unit) {
    if (!Object(j, path, {"fill", "loadDelay", "show", "displayTime", "closeAfter", "revenue", "currency", "network"}))
      return false;
    if (j.contains("fill")) {
      const Json& f = j["fill"];
      if (f.is_boolean()) {
        unit.fill = {f.get<bool>()};
      } else if (f.is_array() && !f.empty()) {
        unit.fill.clear();
        for (size_t i = 0; i < f.size(); ++i) {
          if (!f[i].is_boolean()) return Fail(path + ".fill[" + std::to_string(i) + "]", "expected true or false");
          unit.fill.push_back(f[i].get<bool>());
        }
      } else {
        return Fail(path + ".fill", "expected true, false or a non-empty list of them");
      }
    }
    if (j.contains("show")) {
      Json s = j["show"].is_string() ? Json::array({j["show"]}) : j["show"];
      if (!s.is_array() || s.empty())
        return Fail(path + ".show", "expected \"complete\", \"early_close\", \"fail\" or a non-empty list of them");
      unit.show.clear();
      for (size_t i = 0; i < s.size(); ++i) {
        std::string at = path + ".show[" + std::to_string(i) + "]";
        if (!s[i].is_string()) return Fail(at, "expected \"complete\", \"early_close\" or \"fail\"");
        std::string o = s[i].get<std::string>();
        if (o == "complete") unit.show.push_back(ShowOutcome::Complete);
        else if (o == "early_close") unit.show.push_back(ShowOutcome::EarlyClose);
        else if (o == "fail") unit.show.push_back(ShowOutcome::Fail);
        else return Fail(at, "expected \"complete\", \"early_close\" or \"fail\", not \"" + o + "\"");
      }
    }
    if (j.contains("revenue")) {
      const Json& r = j["revenue"];
      if (!r.is_number() || !std::isfinite(r.get<double>()) || r.get<double>() < 0)
        return Fail(path + ".revenue", "expected a revenue of 0 or more");
      unit.revenue = r.get<double>();
    }
    return Seconds(j, "loadDelay", path, unit.loadDelay) && Seconds(j, "displayTime", path, unit.displayTime) &&
           Seconds(j, "closeAfter", path, unit.closeAfter) && Text(j, "currency", path, unit.currency) &&
           Text(j, "network", path, unit.network);
  }

  bool Network(const Json& j, const std::string& path, AdNetworkScript& net, bool mediation) {
    if (mediation ? !Object(j, path, {"initDelay", "default", "units"}) : !Object(j, path, {"default", "units"}))
      return false;
    if (!Seconds(j, "initDelay", path, net.initDelay)) return false;
    if (j.contains("default") && !Unit(j["default"], path + ".default", net.defaults)) return false;
    if (j.contains("units")) {
      const Json& units = j["units"];
      if (!units.is_object()) return Fail(path + ".units", "expected an object of ad unit ids");
      for (auto& [id, u] : units.items()) {
        AdUnitScript unit = net.defaults;
        if (!Unit(u, path + ".units." + id, unit)) return false;
        net.units[id] = unit;
      }
    }
    return true;
  }

  bool Remote(const Json& j, const std::string& path, const std::filesystem::path& baseDir, RemoteScript& r) {
    if (!Object(j, path, {"values", "file", "url", "fetchDelay", "timeout", "fail"})) return false;
    int sources = j.contains("values") + j.contains("file") + j.contains("url");
    if (sources > 1) return Fail(path, "give one of \"values\", \"file\" and \"url\"");
    if (j.contains("values")) {
      if (!j["values"].is_object()) return Fail(path + ".values", "expected an object of remote keys");
      r.source = RemoteScript::Source::Values;
      r.values = j["values"];
    }
    std::string text;
    if (j.contains("file")) {
      if (!Text(j, "file", path, text)) return false;
      if (text.empty()) return Fail(path + ".file", "expected a file name");
      r.source = RemoteScript::Source::File;
      std::filesystem::path f(text);
      r.file = f.is_relative() && !baseDir.empty() ? baseDir / f : f;
    }
    if (j.contains("url")) {
      if (!Text(j, "url", path, r.url)) return false;
      if (!IsLoopbackHttpUrl(r.url))
        return Fail(path + ".url", "expected an http URL on this machine (127.0.0.1, localhost or [::1]), not \"" + r.url + "\"");
      r.source = RemoteScript::Source::Url;
    }
    if (!Seconds(j, "fetchDelay", path, r.fetchDelay) || !Seconds(j, "timeout", path, r.timeout, 60) ||
        !Bool(j, "fail", path, r.fail))
      return false;
    if (r.timeout <= 0) return Fail(path + ".timeout", "expected a timeout above 0");
    return true;
  }

  bool Bootstrap(const Json& j, const std::string& path, BootstrapScript& b) {
    if (!Object(j, path, {"status", "delay"})) return false;
    return Text(j, "status", path, b.status) && Seconds(j, "delay", path, b.delay);
  }

 private:
  static std::string Number(double d) {
    std::string s = std::to_string(d);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
};

}  // namespace

ServicesConfigResult ParseServicesConfig(std::string_view text, const std::filesystem::path& baseDir) {
  ServicesConfigResult result;
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    result.error = "not valid JSON";
    return result;
  }
  Reader r;
  ServicesConfig config;
  bool ok = r.Object(j, "$", {"mediation", "direct", "remote", "bootstrap"}) &&
            (!j.contains("mediation") || r.Network(j["mediation"], "$.mediation", config.mediation, true)) &&
            (!j.contains("direct") || r.Network(j["direct"], "$.direct", config.direct, false)) &&
            (!j.contains("remote") || r.Remote(j["remote"], "$.remote", baseDir, config.remote)) &&
            (!j.contains("bootstrap") || r.Bootstrap(j["bootstrap"], "$.bootstrap", config.bootstrap));
  if (!ok) {
    result.error = r.error;
    return result;
  }
  result.config = std::move(config);
  return result;
}

bool IsLoopbackHttpUrl(const std::string& url) {
  const std::string scheme = "http://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  std::string rest = url.substr(scheme.size());
  if (rest.find('@') != std::string::npos) return false;  // no user part to hide a host behind
  std::string host;
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    host = rest.substr(0, close + 1);
    rest = rest.substr(close + 1);
  } else {
    size_t end = rest.find_first_of(":/?#");
    host = rest.substr(0, end);
    rest = end == std::string::npos ? "" : rest.substr(end);
  }
  if (!rest.empty() && rest[0] != ':' && rest[0] != '/' && rest[0] != '?' && rest[0] != '#') return false;
  if (host == "localhost" || host == "[::1]") return true;
  // 127.a.b.c, each part a decimal 0..255
  int parts = 0;
  size_t pos = 0;
  while (pos <= host.size()) {
    size_t dot = host.find('.', pos);
    std::string part = host.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    int v = std::stoi(part);
    if (v > 255 || (parts == 0 && v != 127)) return false;
    ++parts;
    if (dot == std::string::npos) break;
    pos = dot + 1;
  }
  return parts == 4;
}

std::optional<nlohmann::json> ParseRemoteValues(std::string_view text, std::string& error) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) {
    error = "the remote values are not valid JSON";
    return std::nullopt;
  }
  if (!j.is_object()) {
    error = "the remote values must be a JSON object of key to value";
    return std::nullopt;
  }
  return j;
}

}  // namespace engine
