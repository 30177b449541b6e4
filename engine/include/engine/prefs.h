#pragma once
// The preferences store: the game's only persistent state, typed values under fixed keys.
// The in-memory map is the truth; a backend only persists it when asked (Save, pause, quit).
// Like all game state it is used from the main thread only.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// One stored value. The type is part of the value: a float key read as an int gives the default.
using PrefValue = std::variant<int, float, std::string>;
using PrefEntries = std::map<std::string, PrefValue>;

// Where the map is persisted. Load runs once when the store is opened.
class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;
  // Fills `entries` with what was stored. False when the stored state could not be used
  // (the store then starts empty).
  virtual bool Load(PrefEntries& entries) = 0;
  // Persists the whole map. False on failure (already logged); the map is kept as it is.
  virtual bool Write(const PrefEntries& entries) = 0;
  // The file behind the store; empty for a store that keeps nothing.
  virtual std::filesystem::path File() const { return {}; }
};

// Keeps nothing: for tests and for running without a data directory.
class MemoryPrefsBackend : public PrefsBackend {
 public:
  bool Load(PrefEntries& entries) override;
  bool Write(const PrefEntries& entries) override;
};

// A JSON file, replaced whole on every write (temporary file, fsync, rename, fsync of the
// folder), so a crash leaves either the old store or the new one. A file that cannot be read
// is moved aside to "<name>.corrupt-<UTC time>" and the store starts empty.
class FilePrefsBackend : public PrefsBackend {
 public:
  explicit FilePrefsBackend(std::filesystem::path file);
  bool Load(PrefEntries& entries) override;
  bool Write(const PrefEntries& entries) override;
  std::filesystem::path File() const override { return file_; }

 private:
  std::filesystem::path file_;
  bool writable_ = true;  // false when an unreadable file could not be moved aside
};

// The file text: {"version":1,"entries":{"Key":{"type":"int"|"float"|"string","value":...}}},
// one entry per line, keys sorted. Floats are written so that reading gives the same bits.
std::string EncodePrefs(const PrefEntries& entries);
// Parses file text. On failure returns nullopt and says why in `error` (when given).
std::optional<PrefEntries> DecodePrefs(std::string_view text, std::string* error = nullptr);

class Prefs {
 public:
  static constexpr const char* kFileName = "prefs.json";

  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes the store now when it has unsaved changes (nothing to do for the memory store).
  static void Save();

  // A fresh, empty in-memory store. This is also the store before anything is opened.
  static void UseMemory();
  // Opens (or creates) the file store at `file`, creating its folder. False when the folder
  // could not be made or the file was unreadable and moved aside; the store is then empty.
  static bool UseFile(const std::filesystem::path& file);
  // Opens "prefs.json" inside DataDirectory(dataDirOption).
  static bool UseDataDirectory(const std::string& dataDirOption);
  // Any backend; its Load fills the store. Unsaved changes of the previous store are dropped.
  static bool UseBackend(std::unique_ptr<PrefsBackend> backend);

  // --data-dir when given, else $SNEAKOUT_DATA_DIR, else $XDG_DATA_HOME/sneakout,
  // else ~/.local/share/sneakout. Empty settings count as absent.
  static std::filesystem::path DataDirectory(const std::string& dataDirOption);
  // The file behind the current store; empty for the memory store.
  static std::filesystem::path File();

  static void OnApplicationPause(bool paused);  // saves when pausing
  static void OnApplicationQuit();              // saves

  static std::vector<std::string> Keys();  // sorted; for tests and the inspector
  static bool HasUnsavedChanges();
};

}  // namespace engine
