// sneakout-sim: the game without a window. Deterministic frame steps, scripted input, and a
// JSON-lines trace of what a player would see and hear.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "engine/content.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/trace.h"
#include "autopilot/Autopilot.h"
#include "autopilot/Invariants.h"
#include "background.h"
#include "boot.h"
#include "options.h"
#include "save_copies.h"
#include "check/ContentCheck.h"

using namespace engine;

namespace {

// Plays a scene headlessly under command-line control, writing to standard output and error.
// RunSim reads the options, boots the engine, opens the store, loads one scene, then steps a fixed
// frame time until the frame total, a quit or the autopilot's end. Script and autopilot both feed
// the game through the runtime's single input hook, and the background schedule acts before each
// step. Failures found during set-up return before the first frame, mostly through one helper that
// prints a line and yields exit code 2, and main turns escaped exceptions into the same code.
int ContentFailure(const std::string& message) {
  std::fprintf(stderr, "content error: %s\n", message.c_str());
  return 2;
}

}  // namespace

int RunSim(int argc, char** argv) {
  CLI::App app{"Sneak Out without a window: steps the game, prints a trace of what happens", "sneakout-sim"};
  app.failure_message(sim::FailureMessage);
  std::string scene, inputFile, dataDir, contentDir;
  // Below zero means "not given" for both --frames and --seconds. The option checks refuse
  // negative values, so no user input can be mistaken for it, and an explicit 0 really runs no
  // frames.
  int frames = -1;
  double seconds = -1;
  double dt = 1.0 / 60.0;
  uint32_t seed = 1;
  bool trace = false, check = false, verbose = false, quiet = false, fresh = false;
  app.add_option("--scene", scene, "Scene name or path to a scene file (default: first of the build list)");
  app.add_option("--frames", frames, "Number of frames to run (default: 600 unless --seconds is given)")
      ->check(sim::NotNegative("frames"));
  app.add_option("--seconds", seconds, "Seconds of game time to run, at --dt per frame (instead of --frames)")
      ->check(sim::NotNegative("seconds"));
  app.add_option("--dt", dt, "Fixed frame time in seconds (default: 1/60)")->check(sim::MoreThanZero("seconds"));
  app.add_option("--seed", seed, "Seed of the game's random generator (default: 1)");
  app.add_option("--input", inputFile, "Scripted input, one JSON object per line");
  app.add_flag("--trace", trace, "Print the trace as JSON lines on standard output");
  app.add_option("--data-dir", dataDir, "Folder of the saved preferences and analytics");
  std::string servicesFile;
  app.add_option("--services", servicesFile, "What the local ad and remote services do (default: content/services.json)");
  std::vector<std::string> backgroundTimes;
  app.add_option("--background", backgroundTimes, "T:D: to the background at T s, back D s later (repeatable)");
  app.add_option("--content", contentDir, "Content folder (default: the source tree's content/)");
  app.add_flag("--check", check, "Check all content and exit");
  app.add_flag("--fresh", fresh, "Start from an empty store; the saved one is neither read nor changed");
  app.add_flag("-q,--quiet", quiet, "No summary line at the end (on standard error with --trace)");
  app.add_flag("-v,--verbose", verbose, "Print info log lines too");
  std::string saveCopies;
  app.add_option("--save-copies", saveCopies, "Copy the data folder to DIR/<n>-<key> after each objective is stored");
  std::string autopilotMode;
  app.add_option("--autopilot", autopilotMode, "A bot plays: escape, caught or wander (seeded by --seed)");
  // On a bad option or --help the macro returns from RunSim with CLI11's own exit code, not the 2
  // used for later failures; the text of a parse error comes from FailureMessage.
  CLI11_PARSE(app, argc, argv);
  std::optional<sim::Autopilot> autopilot;
  if (!autopilotMode.empty()) {
    auto mode = sim::Autopilot::ParseMode(autopilotMode);
    if (!mode) return ContentFailure("--autopilot takes escape, caught or wander, not \"" + autopilotMode + "\"");
    // The bot shares its seed with the game, so one --seed value fixes both.
    autopilot.emplace(*mode, seed);
  }

  std::string error;
  if (!game::Boot({contentDir, verbose, seed, servicesFile}, error)) return ContentFailure(error);
  // Leaves before the data folder is opened, so a content check does not depend on --data-dir or
  // --fresh.
  if (check) return game::RunContentCheck();
  // The sim plays the phone game: its scripted input is touches, so the device is a phone.
  Application::SetMobilePlatform(true);

  // Both sinks go in before the store is opened and the scene loaded, so whatever those steps log
  // also lands in the trace.
  if (trace) {
    Trace::SetSink([](const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout), std::fputc('\n', stdout); });
    Log::AddSink([](const LogEntry& e) { Trace::Emit("log", {{"level", LogLevelName(e.level)}, {"text", e.text}}); });
  }
  game::OpenDataDirectory(dataDir, fresh);
  sim::SaveCopies copies;
  if (!saveCopies.empty() && fresh) return ContentFailure("--save-copies needs a data folder, not --fresh");
  // Must follow OpenDataDirectory and precede the scene load: Open marks the objectives already
  // stored as seen, and only ones that appear later get a copy.
  if (!copies.Open(saveCopies, engine::Prefs::DataDirectory(dataDir), error)) return ContentFailure(error);

  std::optional<InputScript> script;
  if (!inputFile.empty()) {
    script = InputScript::Load(inputFile, error);
    if (!script) return ContentFailure(error);
  }

  if (scene.empty()) {
    scene = SceneManager::GetSceneNameByBuildIndex(0);
    if (scene.empty()) return ContentFailure("the build list (content/build.json) names no scene; pass --scene");
  }
  // Looked up before loading so that a mistyped name is answered with the list of known scenes
  // instead of a load error.
  if (!std::filesystem::exists(SceneManager::SceneFile(scene))) {
    std::fprintf(stderr, "--scene: no scene \"%s\" (%s); the build list has: %s\n", scene.c_str(),
                 SceneManager::SceneFile(scene).c_str(), sim::BuildList().c_str());
    return 2;
  }
  if (!SceneManager::LoadSceneNow(scene, error)) return ContentFailure(error);

  sim::Background background;
  if (!background.Parse(backgroundTimes, error)) return ContentFailure(error);
  background.UseSimulatedClock();
  auto& rt = Runtime::Get();
  sim::Invariants invariants;
  if (script)
    rt.readInput = [&script](float raw) {
      // Gives the script the game time this frame will reach, with the step capped and scaled.
      // With a cap of 0.1 and a time scale of 0.5, a raw step of 0.2 adds 0.05; at a time scale of
      // 0 scripted time stands still.
      double frameTime = Time::time + std::min(raw, Time::maximumDeltaTime) * Time::timeScale;
      script->Apply(Time::frameCount, frameTime);
    };
  // There is one hook, so when both are given the autopilot takes the script's place.
  if (autopilot) rt.readInput = [&autopilot](float) { autopilot->BeforeFrame(); };
  // --frames wins over --seconds, then comes the autopilot's cap of 1800 s of game time, then 600
  // frames. At the default dt, --seconds 2 gives 120 frames and the autopilot's cap is 108000.
  // Rounding keeps a quotient that lands just under a whole number from losing a frame.
  long total = frames >= 0 ? frames : seconds >= 0 ? static_cast<long>(std::llround(seconds / dt)) : autopilot ? static_cast<long>(std::llround(1800 / dt)) : 600;
  long run = 0;
  // The stop conditions are tested before each step, so the frame that asks to quit is still
  // finished and counted, and run ends as the number of frames stepped.
  for (; run < total && !Application::isQuitRequested() && !(autopilot && autopilot->finished()); ++run) {
    background.BeforeFrame(rt);
    rt.Step(static_cast<float>(dt));
    if (autopilot) invariants.AfterFrame();
    copies.AfterFrame();
  }
  rt.NotifyQuit();
  // Told before Summary is called, so the bot's report can take the quit into account.
  if (autopilot && Application::isQuitRequested()) autopilot->NoteQuit();
  if (autopilot) std::printf("%s\n", autopilot->Summary().c_str());
  // With --trace the closing line goes to standard error; flushing first keeps it behind the trace
  // when both streams share a terminal.
  std::fflush(stdout);
  if (!quiet) sim::PrintSummary(trace ? stderr : stdout, scene, run);
  return 0;
}

// Whatever escapes is still one line and exit 2, never an abort.
int main(int argc, char** argv) {
  try {
    return RunSim(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "error: an unknown failure\n");
  }
  return 2;
}
