#pragma once
// --save-copies DIR: after each frame that stores a new objective ("Target_..."), the data
// folder as it then stands on disk is copied to DIR/<n>-<key>, so a later run can start from
// every saved state of a play-through.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "engine/prefs.h"

namespace sim {

class SaveCopies {
 public:
  // False, with the reason, when the folder cannot be made.
  bool Open(const std::string& dir, const std::filesystem::path& data, std::string& error) {
    if (dir.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      error = "--save-copies: cannot make " + dir + ": " + ec.message();
      return false;
    }
    dir_ = dir, data_ = data;
    for (const std::string& key : engine::Prefs::Keys())
      if (IsObjective(key)) seen_.insert(key);
    return true;
  }

  void AfterFrame() {
    if (dir_.empty()) return;
    for (const std::string& key : engine::Prefs::Keys()) {
      if (!IsObjective(key) || !seen_.insert(key).second) continue;
      const std::filesystem::path to = std::filesystem::path(dir_) / (std::to_string(seen_.size()) + "-" + key);
      std::error_code ec;
      std::filesystem::remove_all(to, ec);
      std::filesystem::copy(data_, to, std::filesystem::copy_options::recursive, ec);
      if (ec) std::fprintf(stderr, "--save-copies: cannot copy %s: %s\n", data_.c_str(), ec.message().c_str());
    }
  }

 private:
  static bool IsObjective(const std::string& key) {
    return key.rfind("Target_", 0) == 0 && engine::Prefs::GetInt(key, 0) == 1;
  }
  std::string dir_;
  std::filesystem::path data_;
  std::set<std::string> seen_;
};

}  // namespace sim
