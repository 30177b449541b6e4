// The preferences facade: one store for the whole process, typed reads with defaults,
// a "prefs" trace event for every write.
#include "engine/prefs.h"

#include "engine/log.h"
#include "engine/trace.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

namespace engine {

namespace {

// The state behind every function here. Reads and writes touch only entries; backend is used when
// a store is loaded or saved; dirty means entries holds changes the backend has not accepted yet.
// With the memory backend in place from the start, preferences work before any of the Use
// functions is called.
struct Store {
  std::unique_ptr<PrefsBackend> backend = std::make_unique<MemoryPrefsBackend>();
  PrefEntries entries;
  bool dirty = false;
};

// Built on the first call, so the order in which static objects start up does not matter.
Store& Current() {
  static Store store;
  return store;
}

// Trace lines must always dump, whatever bytes a caller stored.
std::string TraceText(const std::string& text) {
  // The replace handler turns invalid UTF-8 into U+FFFD where the default one throws. Parsing the
  // result back removes the quotes and escapes, leaving a string that a later dump accepts.
  auto quoted = nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return nlohmann::json::parse(quoted).get<std::string>();
}

// The shortest text of the float, so the trace reads 0.1 rather than 0.10000000149011612.
nlohmann::json TraceValue(const PrefValue& value) {
  if (auto* i = std::get_if<int>(&value)) return *i;
  if (auto* s = std::get_if<std::string>(&value)) return TraceText(*s);
  float f = std::get<float>(value);
  // JSON has no number for NaN or the infinities, so they are traced as words.
  if (std::isnan(f)) return "nan";
  if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, f).ptr;
  double shortest = f;
  std::from_chars(buffer, end, shortest);
  return shortest;
}

// Floats compare by bits: 0 and -0 are different values to store.
bool SameValue(const PrefValue& a, const PrefValue& b) {
  // A change of type is a change of value: storing the float 1 over the int 1 marks the store
  // dirty. It also ensures that the std::get below finds a float in b.
  if (a.index() != b.index()) return false;
  if (auto* fa = std::get_if<float>(&a))
    return std::memcmp(fa, &std::get<float>(b), sizeof(float)) == 0;
  return a == b;
}

// The event goes out even when the value is already stored, but only a real change sets dirty, so
// repeating a value does not cause a save.
void Set(const std::string& key, PrefValue value) {
  Store& store = Current();
  // Built before the branches below, which may move value away.
  nlohmann::json fields = {{"key", TraceText(key)}, {"op", "set"}, {"value", TraceValue(value)}};
  auto it = store.entries.find(key);
  if (it == store.entries.end()) {
    store.entries.emplace(key, std::move(value));
    store.dirty = true;
  } else if (!SameValue(it->second, value)) {
    it->second = std::move(value);
    store.dirty = true;
  }
  Trace::Emit("prefs", std::move(fields));
}

// Stored types are not converted: a key set as the int 3 and read as a float gives the default,
// just like a missing key.
template <typename T>
T Get(const std::string& key, const T& defaultValue) {
  const Store& store = Current();
  auto it = store.entries.find(key);
  if (it == store.entries.end()) return defaultValue;
  if (auto* value = std::get_if<T>(&it->second)) return *value;
  return defaultValue;
}

// An unset variable and an empty one both give an empty string, so callers need only test for
// empty.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

// Looks at the key alone. A typed read can still return its default when the value has another
// type.
bool Prefs::HasKey(const std::string& key) { return Current().entries.count(key) > 0; }

int Prefs::GetInt(const std::string& key, int defaultValue) { return Get<int>(key, defaultValue); }

float Prefs::GetFloat(const std::string& key, float defaultValue) {
  return Get<float>(key, defaultValue);
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) {
  return Get<std::string>(key, defaultValue);
}

void Prefs::SetInt(const std::string& key, int value) { Set(key, value); }
void Prefs::SetFloat(const std::string& key, float value) { Set(key, value); }
void Prefs::SetString(const std::string& key, const std::string& value) { Set(key, value); }

void Prefs::DeleteKey(const std::string& key) {
  Store& store = Current();
  if (store.entries.erase(key) > 0) store.dirty = true;
  Trace::Emit("prefs", {{"key", TraceText(key)}, {"op", "delete"}});
}

void Prefs::DeleteAll() {
  Store& store = Current();
  // Must come before the clear, as clearing an already empty store leaves nothing to save.
  if (!store.entries.empty()) store.dirty = true;
  store.entries.clear();
  Trace::Emit("prefs", {{"op", "deleteAll"}});
}

void Prefs::Save() {
  Store& store = Current();
  if (!store.dirty) return;
  // On failure the changes stay pending, so the next save (or quit) tries again.
  if (store.backend->Write(store.entries)) store.dirty = false;
}

void Prefs::UseMemory() { UseBackend(std::make_unique<MemoryPrefsBackend>()); }

bool Prefs::UseFile(const std::filesystem::path& file) {
  bool ok = true;
  std::filesystem::path folder = file.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      Log::Error("Preferences folder " + folder.string() + " could not be created (" +
                 ec.message() + ")");
      ok = false;
    }
  }
  // UseBackend stands on the left of && so that it runs even when the folder could not be made.
  // The file backend is then in use and a later save can still report its own failure.
  return UseBackend(std::make_unique<FilePrefsBackend>(file)) && ok;
}

bool Prefs::UseDataDirectory(const std::string& dataDirOption) {
  return UseFile(DataDirectory(dataDirOption) / kFileName);
}

// Drops the current entries together with any unsaved changes; call Save first to keep them. The
// new backend is installed even when its Load fails, so false reports a problem with the stored
// data, not a refused switch.
bool Prefs::UseBackend(std::unique_ptr<PrefsBackend> backend) {
  Store& store = Current();
  if (!backend) backend = std::make_unique<MemoryPrefsBackend>();
  store.entries.clear();
  store.dirty = false;
  bool ok = backend->Load(store.entries);
  store.backend = std::move(backend);
  return ok;
}

// The first source that gives a folder wins: the option, SNEAKOUT_DATA_DIR, XDG_DATA_HOME, then
// the home folder. With only HOME=/root set, the result is /root/.local/share/sneakout.
std::filesystem::path Prefs::DataDirectory(const std::string& dataDirOption) {
  if (!dataDirOption.empty()) return dataDirOption;
  if (auto dir = Env("SNEAKOUT_DATA_DIR"); !dir.empty()) return dir;
  // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
  if (std::filesystem::path xdg = Env("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "sneakout";
  std::filesystem::path home = Env("HOME");
  if (home.empty()) {
    // Without HOME the user database is asked; it may have no entry for this user, hence the null
    // test.
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) home = user->pw_dir;
  }
  // The last resort is relative, so it depends on the working directory.
  if (home.empty()) return "sneakout-data";
  return home / ".local" / "share" / "sneakout";
}

std::filesystem::path Prefs::File() { return Current().backend->File(); }

void Prefs::OnApplicationPause(bool paused) {
  if (paused) Save();
}

void Prefs::OnApplicationQuit() { Save(); }

std::vector<std::string> Prefs::Keys() {
  std::vector<std::string> keys;
  for (const auto& entry : Current().entries) keys.push_back(entry.first);
  return keys;
}

bool Prefs::HasUnsavedChanges() { return Current().dirty; }

}  // namespace engine
