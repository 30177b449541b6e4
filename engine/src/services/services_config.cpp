/*
 * Turns the text of a services document into a ServicesConfig, or into a single error string. The
 * Reader walks the JSON section by section and overwrites only the members that are present, so
 * the rest keep their defaults; the first bad value throws and ends the walk. ParseServicesConfig
 * catches that and hands out a configuration only when the whole document was accepted. The
 * loopback check restricts the remote "url" to this machine, and ParseRemoteValues parses remote
 * values with the same JSON parser as the document.
 */
#include "engine/services_config.h"

#include <cmath>

#include "engine/content.h"
#include "engine/reflect.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Prints a limit for an error message without trailing zeros. to_string gives six decimals, so 60
// goes from "60.000000" to "60." and then "60"; the erasing stops at the point, which keeps the
// zero of 60 itself.
std::string Number(double d) {
  std::string s = std::to_string(d);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Reads a services document through the content helpers: every error is the JSON path and
// what was expected, and an unknown member fails. "comment" is a note, allowed anywhere.
class Reader {
 public:
  LoadContext ctx;

  void Document(const Json& j, const std::filesystem::path& baseDir, ServicesConfig& config) {
    ctx.Object(j, "an object");
    ctx.OnlyKeys(j, {"comment", "mediation", "direct", "remote", "bootstrap"});
    ctx.IfMember(j, "mediation", [&](const Json& m) { Network(m, config.mediation, true); });
    ctx.IfMember(j, "direct", [&](const Json& d) { Network(d, config.direct, false); });
    ctx.IfMember(j, "remote", [&](const Json& r) { Remote(r, baseDir, config.remote); });
    ctx.IfMember(j, "bootstrap", [&](const Json& b) { Bootstrap(b, config.bootstrap); });
  }

 private:
  // A finite number of seconds from 0 to `max`.
  void Seconds(const Json& j, const char* key, double& out, double max = 1e6) {
    // Both limits are allowed, and `out` is written only after the checks. With a `max` of 60, a
    // value of 61 fails with "expected seconds from 0 to 60".
    ctx.IfMember(j, key, [&](const Json& v) {
      if (!v.is_number()) ctx.Expect("a number of seconds", v);
      double d = ctx.Double(v);
      if (d < 0 || d > max) ctx.FailGot("expected seconds from 0 to " + Number(max), v);
      out = d;
    });
  }

  void Text(const Json& j, const char* key, std::string& out) {
    ctx.IfMember(j, key, [&](const Json& v) {
      if (!v.is_string()) ctx.Expect("a text", v);
      out = v.get<std::string>();
    });
  }

  // A single boolean is stored as a list of one, so readers of the script deal with lists only.
  void Fill(const Json& f, AdUnitScript& unit) {
    if (f.is_boolean()) {
      unit.fill = {f.get<bool>()};
      return;
    }
    if (!f.is_array() || f.empty()) ctx.Expect("true, false or a non-empty list of them", f);
    // The unit may already hold the list copied from the network's default. Without clearing, a
    // default of [true, false] and a unit's [false] would add up to [true, false, false].
    unit.fill.clear();
    ctx.ForEach(f, [&](const Json& e) { unit.fill.push_back(ctx.Bool(e)); });
  }

  void Show(const Json& show, AdUnitScript& unit) {
    // A lone string is wrapped in an array so that one loop handles both forms; the error below
    // still reports the value as it was written.
    const Json list = show.is_string() ? Json::array({show}) : show;
    if (!list.is_array() || list.empty())
      ctx.Expect("\"complete\", \"early_close\", \"fail\" or a non-empty list of them", show);
    unit.show.clear();
    ctx.ForEach(list, [&](const Json& e) {
      const char* kOutcomes = "\"complete\", \"early_close\" or \"fail\"";
      if (!e.is_string()) ctx.Expect(kOutcomes, e);
      std::string o = e.get<std::string>();
      if (o == "complete") unit.show.push_back(ShowOutcome::Complete);
      else if (o == "early_close") unit.show.push_back(ShowOutcome::EarlyClose);
      else if (o == "fail") unit.show.push_back(ShowOutcome::Fail);
      else ctx.Fail(std::string("expected ") + kOutcomes + ", not \"" + o + "\"");
    });
  }

  void Unit(const Json& j, AdUnitScript& unit) {
    ctx.Object(j, "an object");
    ctx.OnlyKeys(j, {"comment", "fill", "loadDelay", "show", "displayTime", "closeAfter", "revenue", "currency",
                     "network"});
    ctx.IfMember(j, "fill", [&](const Json& f) { Fill(f, unit); });
    ctx.IfMember(j, "show", [&](const Json& s) { Show(s, unit); });
    ctx.IfMember(j, "revenue", [&](const Json& r) {
      if (!r.is_number() || !std::isfinite(r.get<double>()) || r.get<double>() < 0)
        ctx.Expect("a revenue of 0 or more", r);
      unit.revenue = r.get<double>();
    });
    Seconds(j, "loadDelay", unit.loadDelay);
    Seconds(j, "displayTime", unit.displayTime);
    Seconds(j, "closeAfter", unit.closeAfter);
    Text(j, "currency", unit.currency);
    Text(j, "network", unit.network);
  }

  void Network(const Json& j, AdNetworkScript& net, bool mediation) {
    ctx.Object(j, "an object");
    // Only mediation has an "initDelay". For the direct network the key is refused here, so the
    // read below finds nothing and leaves the default.
    if (mediation) ctx.OnlyKeys(j, {"comment", "initDelay", "default", "units"});
    else ctx.OnlyKeys(j, {"comment", "default", "units"});
    Seconds(j, "initDelay", net.initDelay);
    // Has to be read before "units", because each unit copies the defaults as they stand. With a
    // default "loadDelay" of 2, a unit that gives only "revenue" keeps the 2, wherever "default"
    // appears in the document.
    ctx.IfMember(j, "default", [&](const Json& d) { Unit(d, net.defaults); });
    ctx.IfMember(j, "units", [&](const Json& units) {
      for (auto& [id, u] : ctx.Object(units, "an object of ad unit ids").items()) {
        // Puts the unit's id into the JSON path of errors raised while it is read.
        LoadContext::Scope s(ctx, id);
        AdUnitScript unit = net.defaults;  // a listed unit starts from the network's default
        Unit(u, unit);
        net.units[id] = unit;
      }
    });
  }

  void Remote(const Json& j, const std::filesystem::path& baseDir, RemoteScript& r) {
    ctx.Object(j, "an object");
    ctx.OnlyKeys(j, {"comment", "values", "file", "url", "fetchDelay", "timeout", "fail"});
    // The booleans add up as integers: "values" and "url" together give 2 and fail. A sum of 0 is
    // accepted and leaves the source at its default.
    if (j.contains("values") + j.contains("file") + j.contains("url") > 1)
      ctx.Fail("give one of \"values\", \"file\" and \"url\"");
    ctx.IfMember(j, "values", [&](const Json& v) {
      r.values = ctx.Object(v, "an object of remote keys");
      r.source = RemoteScript::Source::Values;
    });
    ctx.IfMember(j, "file", [&](const Json& v) {
      if (!v.is_string() || v.get<std::string>().empty()) ctx.Expect("a file name", v);
      std::filesystem::path f(v.get<std::string>());
      // A relative name is taken from the document's directory, so "remote.json" beside a document
      // in "cfg" becomes "cfg/remote.json". An absolute name, or any name when there is no base
      // directory, stays as written.
      r.file = f.is_relative() && !baseDir.empty() ? baseDir / f : f;
      r.source = RemoteScript::Source::File;
    });
    ctx.IfMember(j, "url", [&](const Json& v) {
      if (!v.is_string()) ctx.Expect("a text", v);
      r.url = v.get<std::string>();
      if (!IsLoopbackHttpUrl(r.url))
        ctx.Fail("expected an http URL on this machine (127.0.0.1, localhost or [::1]), not \"" + r.url + "\"");
      r.source = RemoteScript::Source::Url;
    });
    Seconds(j, "fetchDelay", r.fetchDelay);
    Seconds(j, "timeout", r.timeout, 60);
    ctx.IfMember(j, "fail", [&](const Json& v) { r.fail = ctx.Bool(v); });
    // Seconds lets 0 through, but a timeout has to be above it. The check comes after the member
    // was read, so the scope adds "timeout" to the error path again.
    if (r.timeout <= 0) {
      LoadContext::Scope s(ctx, "timeout");
      ctx.Fail("expected a timeout above 0");
    }
  }

  void Bootstrap(const Json& j, BootstrapScript& b) {
    ctx.Object(j, "an object");
    ctx.OnlyKeys(j, {"comment", "status", "delay"});
    Text(j, "status", b.status);
    Seconds(j, "delay", b.delay);
  }
};

}  // namespace

ServicesConfigResult ParseServicesConfig(std::string_view text, const std::filesystem::path& baseDir) {
  ServicesConfigResult result;
  std::string why;
  std::optional<Json> j = Content::ParseJson(text, why);
  if (!j) {
    result.error = why;
    return result;
  }
  Reader r;
  ServicesConfig config;
  try {
    // ContentError has its own handler because it carries the JSON path; other exceptions give
    // only their text. Either way the half-filled `config` is discarded.
    r.Document(*j, baseDir, config);
  } catch (const ContentError& e) {
    result.error = e.jsonPath() + ": " + e.message();  // the caller names the file
    return result;
  } catch (const std::exception& e) {
    result.error = e.what();
    return result;
  }
  result.config = std::move(config);
  return result;
}

bool IsLoopbackHttpUrl(const std::string& url) {
  const std::string scheme = "http://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  std::string rest = url.substr(scheme.size());
  // An '@' anywhere after the scheme is refused, even in a path such as /a@b.
  if (rest.find('@') != std::string::npos) return false;  // no user part to hide a host behind
  std::string host;
  if (!rest.empty() && rest[0] == '[') {
    // The bracketed host is cut out whole, since the colons inside [::1] would otherwise be taken
    // for the start of a port.
    size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    host = rest.substr(0, close + 1);
    rest = rest.substr(close + 1);
  } else {
    size_t end = rest.find_first_of(":/?#");
    host = rest.substr(0, end);
    rest = end == std::string::npos ? "" : rest.substr(end);
  }
  // Matters after a bracketed host: "[::1]x" stops here, while "[::1]:8080" goes on. In the other
  // branch the rest is empty or already starts with one of these characters.
  if (!rest.empty() && rest[0] != ':' && rest[0] != '/' && rest[0] != '?' && rest[0] != '#') return false;
  if (host == "localhost" || host == "[::1]") return true;
  // 127.a.b.c, each part a decimal 0..255
  int parts = 0;
  size_t pos = 0;
  // The `<=` gives a trailing dot one more round: "127.0.0.1." reaches `pos` 10, equal to its
  // size, and the empty part is refused. With `<` the loop would end at four parts and accept it.
  while (pos <= host.size()) {
    size_t dot = host.find('.', pos);
    std::string part = host.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    // One to three digits and nothing else, so the stoi below gets at most 999 and can't throw.
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    int v = std::stoi(part);
    if (v > 255 || (parts == 0 && v != 127)) return false;
    ++parts;
    if (dot == std::string::npos) break;
    pos = dot + 1;
  }
  // Short forms such as "127.1" have only two parts and are refused, as are addresses with more
  // than four.
  return parts == 4;
}

// Returns the parsed object, or nothing with `error` set; `error` is left alone on success. Valid
// JSON that isn't an object, such as a list or a number, fails as well, because the values are
// looked up by key.
std::optional<nlohmann::json> ParseRemoteValues(std::string_view text, std::string& error) {
  // The remote values come over the network: parsed with content's depth cap, never trusted.
  std::string why;
  std::optional<Json> parsed = Content::ParseJson(text, why);
  if (!parsed) {
    error = "the remote values are " + why;
    return std::nullopt;
  }
  Json& j = *parsed;
  if (!j.is_object()) {
    error = "the remote values must be a JSON object of key to value";
    return std::nullopt;
  }
  return j;
}

}  // namespace engine
