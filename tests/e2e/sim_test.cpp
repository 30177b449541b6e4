// The sim as a user runs it: all content passes the checks, and a broken scene gives one
// clear line and exit status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct SimRun {
  int status;
  std::string out;
};

SimRun Sim(const std::string& args) {
  std::string cmd = std::string(SNEAKOUT_SIM) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, ""};
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

TEST(SimTest, AllShippedContentPassesTheChecks) {
  SimRun r = Sim("--check");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("0 with errors"), std::string::npos) << r.out;
}

TEST(SimTest, BrokenSceneFileIsOneClearLineAndExitTwo) {
  auto dir = std::filesystem::temp_directory_path() / "sneakout-sim-test";
  std::filesystem::create_directories(dir);
  auto file = dir / "broken.json";
  std::ofstream(file) << R"({"objects": [{"name": "A", "components": [{"type": "NoSuchThing"}]}]})";
  SimRun r = Sim("--scene " + file.string() + " --frames 1 --data-dir " + dir.string());
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_NE(r.out.find("broken.json"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("$.objects[0].components[0]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("NoSuchThing"), std::string::npos) << r.out;
  std::filesystem::remove_all(dir);
}

TEST(SimTest, TraceIsOneJsonObjectPerLineStartingWithTheScene) {
  auto dir = std::filesystem::temp_directory_path() / "sneakout-sim-trace";
  SimRun r = Sim("--scene dev/Hello --frames 3 --trace --data-dir " + dir.string());
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.out.rfind("{\"t\":", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\"event\":\"scene\""), std::string::npos) << r.out;
  std::filesystem::remove_all(dir);
}

}  // namespace
