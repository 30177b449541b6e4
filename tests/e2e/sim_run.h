#pragma once
// Runs the real sneakout-sim as a user would and reads what it printed.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {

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
  static int runs = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("sneakout-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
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
