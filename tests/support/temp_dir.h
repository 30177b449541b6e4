#pragma once
// A new folder of the test's own under the system's temporary folder. Made by mkdtemp, so it
// is new even where checkouts whose processes are numbered apart (each sandbox counts its own
// ids) share the temporary folder: a name made from the process id alone collides there, and
// two tests then write into one folder.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace testsupport {

// A '/' in the prefix (a parameterised test's name) becomes '_': the folder is one level deep.
inline std::filesystem::path MakeTempDir(std::string prefix) {
  for (char& c : prefix)
    if (c == '/') c = '_';
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
  return pattern;
}

}  // namespace testsupport
