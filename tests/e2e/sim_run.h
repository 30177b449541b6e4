#pragma once
// Runs the real sneakout-sim as a user would and reads what it printed.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace e2e {

// A file of the real content: under $SNEAKOUT_CONTENT_DIR (ctest sets it), else the build's.
inline std::string ContentFile(const std::string& relative) {
  const char* root = std::getenv("SNEAKOUT_CONTENT_DIR");
  return (std::filesystem::path(root ? root : SNEAKOUT_CONTENT) / relative).string();
}

struct SimRun {
  int status = -1;                         // exit status; -1 when the sim did not exit normally
  std::vector<nlohmann::json> events;      // the trace: stdout lines that are JSON objects
  std::string other;                       // the rest of stdout
  std::string errors;                      // stderr
};

// `args` are the sim's options. Unless `args` names one, the run gets a fresh data folder of its
// own (ctest runs cases side by side), removed afterwards.
inline SimRun RunSim(const std::string& args) {
  SimRun run;
  const auto dir = testsupport::MakeTempDir("sneakout-e2e-");
  const auto errFile = dir / "stderr.txt";
  std::string cmd = std::string(SNEAKOUT_SIM) + " " + args;
  if (args.find("--data-dir") == std::string::npos) cmd += " --data-dir " + (dir / "data").string();
  cmd += " 2>" + errFile.string();
  if (FILE* p = popen(cmd.c_str(), "r")) {
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    const int st = pclose(p);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
      if (j.is_object() && j.contains("event")) run.events.push_back(std::move(j));
      else run.other += line + "\n";
    }
  }
  std::ifstream err(errFile);
  run.errors.assign(std::istreambuf_iterator<char>(err), {});
  std::filesystem::remove_all(dir);
  return run;
}

}  // namespace e2e
