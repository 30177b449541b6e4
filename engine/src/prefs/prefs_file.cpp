// The file form of the preferences store and the backends that keep it.
#include "engine/content.h"
#include "engine/log.h"
#include "engine/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

namespace engine {

namespace {

// Written into each file and required exactly by DecodePrefs. Raising it without also accepting
// the old number makes Load treat existing files as unreadable and move them aside.
constexpr int kFormatVersion = 1;
// A real store is a few kilobytes; anything this large is not ours.
constexpr std::uintmax_t kMaxFileBytes = 16u * 1024u * 1024u;

// The result includes the surrounding quotes and escapes, so it can be pasted straight into JSON
// text or a message.
std::string Quoted(const std::string& text) {
  // Keys and values are UTF-8 in practice; a stray invalid byte must not stop a save.
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Uses the library's strict dump as the test: its default error handler throws on invalid UTF-8.
bool IsValidUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// Repeats what loading does, parsing as double and then narrowing, and compares bits so that -0
// does not pass for 0. The whole text must be consumed.
bool ReadsBackAs(const char* first, const char* last, float value) {
  double parsed = 0.0;
  auto result = std::from_chars(first, last, parsed);
  if (result.ec != std::errc() || result.ptr != last) return false;
  float back = static_cast<float>(parsed);
  return std::memcmp(&back, &value, sizeof value) == 0;
}

// The reader parses numbers as double and narrows to float. The shortest float text almost
// always survives that; where double rounding would move it, the exact double text is used.
std::string FloatText(float value) {
  // These words are strings in the file, and DecodeEntry turns them back into floats.
  if (std::isnan(value)) return "\"nan\"";
  if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (!ReadsBackAs(buffer, result.ptr, value))
    result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value));
  // to_chars writes no terminating zero, so the length comes from result.ptr. After the step below
  // 100 is stored as "100.0", while "1e+20" already reads as a float and stays as it is.
  std::string text(buffer, result.ptr);
  // "100" or "-0" would read back as an integer and lose the type (or the sign of zero).
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

// The type is stored beside the value, so that loading restores the same kind and the typed reads
// still match.
std::string ValueText(const PrefValue& value) {
  if (auto* i = std::get_if<int>(&value))
    return "{\"type\": \"int\", \"value\": " + std::to_string(*i) + "}";
  if (auto* f = std::get_if<float>(&value))
    return "{\"type\": \"float\", \"value\": " + FloatText(*f) + "}";
  return "{\"type\": \"string\", \"value\": " + Quoted(std::get<std::string>(value)) + "}";
}

// Returns false so that a caller can report and leave in one statement. A null error means the
// caller does not want the reason.
bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

std::optional<PrefEntries> Invalid(std::string* error, std::string why) {
  Fail(error, std::move(why));
  return std::nullopt;
}

// Adds one entry to out, or leaves out unchanged and gives the reason.
bool DecodeEntry(const std::string& key, const nlohmann::json& entry, PrefEntries& out,
                 std::string* error) {
  const std::string where = "entry " + Quoted(key);
  if (!entry.is_object()) return Fail(error, where + " is not an object");
  auto type = entry.find("type");
  auto value = entry.find("value");
  if (type == entry.end() || !type->is_string()) return Fail(error, where + " has no type");
  if (value == entry.end()) return Fail(error, where + " has no value");
  const std::string& typeName = type->get_ref<const std::string&>();
  if (typeName == "int") {
    if (!value->is_number_integer()) return Fail(error, where + " holds no integer");
    // Unsigned values need their own comparison. Read as a signed 64-bit number,
    // 18446744073709551615 would become -1 and pass the range test.
    bool fits = value->is_number_unsigned()
                    ? value->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                    : value->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                          value->get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) return Fail(error, where + " is out of the integer range");
    out[key] = static_cast<int>(value->get<std::int64_t>());
  } else if (typeName == "float") {
    if (value->is_string()) {
      const std::string& word = value->get_ref<const std::string&>();
      if (word == "nan") out[key] = std::numeric_limits<float>::quiet_NaN();
      else if (word == "inf") out[key] = std::numeric_limits<float>::infinity();
      else if (word == "-inf") out[key] = -std::numeric_limits<float>::infinity();
      else return Fail(error, where + " holds no number");
      return true;
    }
    // Integers are accepted too, so a hand-edited 100 loads as the float 100.
    if (!value->is_number()) return Fail(error, where + " holds no number");
    double number = value->get<double>();
    // Beyond the largest float plus half its last step a number would narrow to infinity.
    const double limit = double(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
    // The largest float is 2^128 - 2^104, so the limit is 2^128 - 2^103. Anything below it rounds
    // to a finite float; the limit itself is a tie that rounds to infinity, hence >= and not >.
    if (!std::isfinite(number) || std::fabs(number) >= limit)
      return Fail(error, where + " is out of the float range");
    out[key] = static_cast<float>(number);
  } else if (typeName == "string") {
    if (!value->is_string()) return Fail(error, where + " holds no string");
    out[key] = value->get<std::string>();
  } else {
    // One unknown type refuses the whole file. Skipping the entry instead would let the next save
    // write the store without it.
    return Fail(error, where + " has the unknown type " + Quoted(typeName));
  }
  return true;
}

std::string ErrnoText(int code) { return std::strerror(code); }

// Writes all of `data` to `fd`, riding out short writes and signals.
bool WriteAll(int fd, const std::string& data) {
  const char* at = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, at, left);
    if (n < 0) {
      // A signal arrived before any byte was written, so the same range is tried again. On other
      // errors errno is left for the caller to report.
      if (errno == EINTR) continue;
      return false;
    }
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Syncing a file does not cover its name in the folder; the folder needs an fsync of its own for a
// rename to last.
bool SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Resolves to one second, so two stamps can be equal; Load adds a number when the name is taken.
std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

}  // namespace

// The text is put together by hand, so the digits chosen by FloatText reach the file unchanged.
// The separator goes before each entry, which avoids a trailing comma, and an empty store closes
// its brace at once as "entries": {}.
std::string EncodePrefs(const PrefEntries& entries) {
  std::string out = "{\n  \"version\": " + std::to_string(kFormatVersion) + ",\n  \"entries\": {";
  bool first = true;
  for (const auto& [key, value] : entries) {
    out += first ? "\n    " : ",\n    ";
    first = false;
    out += Quoted(key) + ": " + ValueText(value);
  }
  out += first ? "}\n}\n" : "\n  }\n}\n";
  return out;
}

// All or nothing: entries gather in a local map that is returned only when every one decodes, so a
// caller never sees part of a store.
std::optional<PrefEntries> DecodePrefs(std::string_view text, std::string* error) {
  std::string why;
  std::optional<nlohmann::json> parsed = Content::ParseJson(text, why);
  if (!parsed) return Invalid(error, why);
  const nlohmann::json& root = *parsed;
  if (!root.is_object()) return Invalid(error, "the top level is not an object");
  auto version = root.find("version");
  if (version == root.end() || !version->is_number_integer() ||
      version->get<std::int64_t>() != kFormatVersion)
    return Invalid(error, "no known version");
  auto entries = root.find("entries");
  if (entries == root.end() || !entries->is_object())
    return Invalid(error, "no entries object");
  PrefEntries out;
  for (const auto& [key, entry] : entries->items())
    if (!DecodeEntry(key, entry, out, error)) return std::nullopt;
  return out;
}

bool MemoryPrefsBackend::Load(PrefEntries& entries) {
  entries.clear();
  return true;
}

// Reports success so that Prefs::Save clears its dirty flag; the values live on only in the
// process.
bool MemoryPrefsBackend::Write(const PrefEntries&) { return true; }

FilePrefsBackend::FilePrefsBackend(std::filesystem::path file) : file_(std::move(file)) {}

// True means loaded, or that there is no file yet, as on a first run. False means a file was there
// but could not be used; entries is then empty.
bool FilePrefsBackend::Load(PrefEntries& entries) {
  entries.clear();
  std::error_code ec;
  // A save killed before its rename leaves its temporary file; the store itself is whole.
  std::filesystem::path temp = file_;
  temp += ".tmp";
  // symlink_status does not follow links, so only a plain file under the temporary name is
  // removed.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(temp, ec)) &&
      std::filesystem::remove(temp, ec))
    Log::Info("Removed " + temp.string() + ", left by a save that did not finish");
  auto status = std::filesystem::symlink_status(file_, ec);
  // Tested before ec, which can also be set when the file is simply missing.
  if (status.type() == std::filesystem::file_type::not_found) return true;

  std::string reason;
  // Each failing branch only fills in reason and falls through to the move below; a successful
  // decode returns from inside the chain.
  if (ec) {
    reason = ec.message();
  } else if (!std::filesystem::is_regular_file(file_, ec)) {
    reason = "not a regular file";
  } else if (auto size = std::filesystem::file_size(file_, ec); ec) {
    reason = ec.message();
  } else if (size > kMaxFileBytes) {
    // Checked before reading, so an oversized file is never pulled into memory.
    reason = "larger than any preferences file";
  } else {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Reading goes straight through the buffer, so this tests whether the file opened. An empty
    // file passes here and is left to DecodePrefs.
    if (!in) {
      reason = "cannot be read";
    } else if (auto decoded = DecodePrefs(text.str(), &reason)) {
      entries = std::move(*decoded);
      return true;
    }
  }

  // Keep the unreadable bytes for whoever wants to look at them; never overwrite them.
  std::filesystem::path aside = file_;
  aside += ".corrupt-" + UtcStamp();
  // rename would replace an existing file, so a free name is searched for: the second file in one
  // second ends in -2, the third in -3. Not following links makes a dangling link count as taken.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n) {
    aside = file_;
    aside += ".corrupt-" + UtcStamp() + "-" + std::to_string(n);
  }
  std::filesystem::rename(file_, aside, ec);
  if (ec) {
    // Write refuses from now on, because its final rename would replace the very bytes that could
    // not be moved.
    writable_ = false;
    Log::Error("Preferences file " + file_.string() + " is unreadable (" + reason +
               ") and could not be moved aside (" + ec.message() +
               "); starting with empty preferences that will not be saved");
  } else {
    Log::Error("Preferences file " + file_.string() + " is unreadable (" + reason +
               "); moved it to " + aside.string() + " and started with empty preferences");
  }
  return false;
}

// The data goes to a temporary file, is synced and closed, and only then renamed over the store. A
// failure at any step before the rename leaves the previous store whole. The temporary file sits
// in the same folder because rename cannot cross file systems.
bool FilePrefsBackend::Write(const PrefEntries& entries) {
  if (!writable_) {
    Log::Error("Preferences not saved: " + file_.string() + " still holds an unreadable store");
    return false;
  }
  // Only a warning: the save goes on. The entries in memory keep their original bytes, so such a
  // value reads differently after the next load.
  for (const auto& [key, value] : entries) {
    auto* text = std::get_if<std::string>(&value);
    if (!IsValidUtf8(key) || (text && !IsValidUtf8(*text)))
      Log::Warning("Preferences key " + Quoted(key) +
                   " holds bytes that are not UTF-8; they are saved as U+FFFD");
  }
  const std::string data = EncodePrefs(entries);
  // Must be the same name that Load cleans up.
  std::filesystem::path temp = file_;
  temp += ".tmp";
  std::filesystem::path folder = file_.parent_path();
  // A bare file name has no parent path, and SyncFolder needs a folder it can open.
  if (folder.empty()) folder = ".";

  // The error code is passed in, since logging may change errno before the message is complete.
  auto fail = [&](const std::string& step, int code) {
    Log::Error("Preferences not saved to " + file_.string() + ": " + step + " failed (" +
               ErrnoText(code) + ")");
    ::unlink(temp.c_str());
    return false;
  };

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail("creating " + temp.string(), errno);
  // The sync must come before the rename, or a crash could leave the store's name on a file whose
  // data never reached the disk.
  if (!WriteAll(fd, data) || ::fsync(fd) != 0) {
    // Kept before close, which can set errno itself.
    int code = errno;
    ::close(fd);
    return fail("writing " + temp.string(), code);
  }
  // Some file systems report a failed write only at close, so this result counts too.
  if (::close(fd) != 0) return fail("closing " + temp.string(), errno);
  if (::rename(temp.c_str(), file_.c_str()) != 0) return fail("replacing the store", errno);
  // Without this the rename itself may not survive a power cut.
  if (!SyncFolder(folder))
    Log::Warning("Preferences saved to " + file_.string() + " but its folder could not be synced (" +
                 ErrnoText(errno) + ")");
  // A failed folder sync still counts as saved, because the new store is already in place under
  // its name.
  return true;
}

}  // namespace engine
