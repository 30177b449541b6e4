// sneakout: the game in a window. The engine runs the same frames as in the sim; this program
// only opens the window, feeds it input, draws and plays sound.
#include <CLI/CLI.hpp>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <vector>

#include "desktop/ad_overlay.h"
#include "desktop/controls.h"
#include "desktop/inspector.h"
#include "desktop/openal_audio.h"
#include "desktop/renderer.h"
#include "desktop/sdl_input.h"
#include "desktop/window.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/content.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefs.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/time.h"
#include "boot.h"
#include "view.h"

using namespace engine;

namespace {

// Exit code 2 stands for content that can't be used: a failed boot, an unreadable input script or
// a scene that won't load. main returns the same code for an escaped exception.
int ContentFailure(const std::string& message) {
  std::fprintf(stderr, "content error: %s\n", message.c_str());
  return 2;
}

// Exit code 1 covers the rest: bad option values, no display, SDL or window errors, and a
// screenshot that could not be written.
int Failure(const std::string& message) {
  std::fprintf(stderr, "sneakout: %s\n", message.c_str());
  return 1;
}

// The player hears from the listener's object (his camera), else from the main camera.
void PlaceEar(desktop::OpenAlAudio& sound) {
  Transform* ear = nullptr;
  if (Camera* cam = Camera::main()) ear = cam->transform();
  // The first listener that is active and enabled, in the runtime's object order, replaces the
  // camera found above; later ones are ignored.
  for (SceneObject* o : Runtime::Get().objects())
    if (o && o->activeInHierarchy())
      if (auto* l = o->GetComponent<AudioListener>(); l && l->isActiveAndEnabled()) {
        ear = o->transform();
        break;
      }
  // With neither a camera nor a listener the ear stays where it was last put.
  if (ear) sound.SetEar(ear->position(), ear->forward(), ear->up());
}

}  // namespace

// Options are checked before anything is opened. Then the order matters: content and preferences
// first, the window before the renderer, and the scene before the view camera and the loop. Once
// the loop is entered, its exits all lead to the shared teardown at the end.
int RunGame(int argc, char** argv) {
  CLI::App app{"Sneak Out: get out of the house before your mother catches you", "sneakout"};
  std::string scene, dataDir, contentDir, windowed = "1280x720", screenshot, standIns = "auto";
  int frames = 0;
  // The counter is cut to its low 32 bits, so runs without --seed normally differ; pass --seed to
  // repeat one.
  uint32_t seed = static_cast<uint32_t>(SDL_GetPerformanceCounter());
  bool touchMouse = false, mute = false, verbose = false, inspect = false, benchmark = false;
  std::string hrtf = "saved";
  app.add_option("--scene", scene, "Scene name or path to a scene file (default: first of the build list)");
  app.add_option("--seed", seed, "Seed of the game's random generator (default: from the clock)");
  app.add_option("--data-dir", dataDir, "Folder of the saved preferences and analytics");
  std::string servicesFile;
  app.add_option("--services", servicesFile, "What the local ad and remote services do (default: content/services.json)");
  app.add_option("--content", contentDir, "Content folder (default: the source tree's content/)");
  app.add_option("--windowed", windowed, "Window size in pixels, WxH")->capture_default_str();
  app.add_option("--screenshot", screenshot, "Render --frames frames at 1/60 s each, save them as this PNG, exit");
  app.add_option("--frames", frames, "Frames to play (at 1/60 s each) before the screenshot, or before the game "
                                     "quits (default: play until the window is closed)")
      ->check(CLI::PositiveNumber);
  app.add_flag("--benchmark", benchmark, "Run as fast as the machine can (no vsync) and print the median and 99th "
                                         "percentile frame time at the end");
  app.add_flag("--touch-mouse", touchMouse, "The mouse acts as a finger on a touch screen (touch controls even "
                                            "without a touch screen)");
  app.add_option("--hrtf", hrtf, "Headphone (HRTF) sound: on, off, or saved (the choice in the settings)")
      ->check(CLI::IsMember({"on", "off", "saved"}))
      ->capture_default_str();
  app.add_option("--stand-ins", standIns, "Plain shapes for colliders and characters: auto (when the scene has no "
                                          "meshes), on, off")
      ->check(CLI::IsMember({"auto", "on", "off"}))
      ->capture_default_str();
  std::string inputFile;
  app.add_option("--input", inputFile, "Scripted input played with the player's own, one JSON object per line (as "
                                       "sneakout-sim --input)");
  std::string view;
  app.add_option("--view", view, "Look from a fixed camera at x,y,z,pitch,yaw (degrees) instead of the scene's");
  app.add_flag("--inspector", inspect, "Developer overlay: the scene's objects, their components and fields");
  app.add_flag("--mute", mute, "No sound device: play silently");
  bool fresh = false;
  app.add_flag("--fresh", fresh, "Start from an empty store; the saved one is neither read nor changed");
  app.add_flag("-v,--verbose", verbose, "Print info log lines too");
  app.footer(desktop::ControlsHelp());
  // The macro returns from RunGame itself on a bad option or --help, with the code CLI11 picks, so
  // nothing opened below needs cleaning up.
  CLI11_PARSE(app, argc, argv);

  // Without a display there is no window to play in: say so at once rather than run unseen.
  if (screenshot.empty() && !desktop::HaveDisplay())
    return Failure("no display to open a window on (DISPLAY is not set); play without a window with "
                   "sneakout-sim, e.g. scripts/play or build/apps/sim/sneakout-sim --trace --seconds 60");

  std::smatch size;
  // The whole text must match, with two to five digits a side. "1280x720" gives 1280 and 720,
  // while "9x9" is refused; at most 99999 reaches stoi, so it can't overflow.
  if (!std::regex_match(windowed, size, std::regex(R"((\d{2,5})x(\d{2,5}))")))
    return Failure("--windowed expects WxH, such as 1280x720");
  int width = std::stoi(size[1]), height = std::stoi(size[2]);
  // Zero means --frames was not given, since the option's own check accepts only positive numbers.
  if (!screenshot.empty() && frames <= 0) return Failure("--screenshot needs --frames N");

  std::string error;
  if (!game::Boot({contentDir, verbose, seed, servicesFile}, error)) return ContentFailure(error);
  // Must come before the headphone choice is read from the preferences further down.
  game::OpenDataDirectory(dataDir, fresh);

  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return Failure(std::string("SDL: ") + SDL_GetError());
  desktop::WindowOptions wo;
  wo.width = width;
  wo.height = height;
  // A screenshot window can't be resized, which keeps the picture at the size asked for.
  wo.resizable = screenshot.empty();
  auto window = desktop::Window::Open(wo, error);
  if (!window) {
    SDL_Quit();
    return Failure(error);
  }
  // Touch controls by default only where there is a touch screen (or the mouse plays a finger).
  Application::SetMobilePlatform(touchMouse || SDL_GetNumTouchDevices() > 0);
  // Two sizes are kept because they differ on high-density displays: a 1280x720 window may have
  // 2560x1440 pixels to draw. Screen and the input work in window units, the renderer's viewport
  // in pixels.
  int winW = width, winH = height, drawW = width, drawH = height;
  window->Size(winW, winH);
  window->DrawableSize(drawW, drawH);
  Screen::SetResolution(winW, winH);
  if (int hz = window->RefreshRate(); hz > 0) Screen::SetRefreshRate(hz);

  auto& rt = Runtime::Get();
  auto& renderer = rt.GetSystem<desktop::GlRenderer>();
  renderer.SetViewport(drawW, drawH);
  renderer.standIns = standIns == "on"    ? desktop::StandIns::On
                      : standIns == "off" ? desktop::StandIns::Off
                                          : desktop::StandIns::Auto;
  rt.GetSystem<desktop::AdOverlay>();  // the test ads
  // After the renderer, so that it draws over the game's canvases.
  desktop::Inspector* inspector = nullptr;
  if (inspect) {
    auto& overlay = rt.GetSystem<desktop::Inspector>();
    if (overlay.Open(window->handle(), error))
      inspector = &overlay;
    else
      std::fprintf(stderr, "sneakout: --inspector: %s\n", error.c_str());
  }

  // A screenshot run is a test: it makes no sound.
  desktop::OpenAlAudio* sound = nullptr;
  if (!mute && screenshot.empty()) {
    // Headphone sound: as asked, else as saved in the preferences ("hrtf_enabled", off when absent).
    bool hrtfOn = hrtf == "on" || (hrtf == "saved" && Prefs::GetInt("hrtf_enabled", 0) == 1);
    // An explicit on or off is saved too. FollowSavedHrtf reads the saved choice after each frame,
    // so without this it could undo the option.
    if (hrtf != "saved") Prefs::SetInt("hrtf_enabled", hrtfOn ? 1 : 0);
    if (auto al = desktop::OpenAlAudio::Open(error, hrtfOn)) {
      // Take the plain pointer before the move hands ownership to Audio. It stays usable until the
      // backend is replaced at shutdown, after the loop.
      sound = al.get();
      Audio::SetBackend(std::move(al));
    }
    else
      Log::Warning("sound: " + error + "; the game plays silently");
  }

  std::optional<InputScript> script;
  if (!inputFile.empty()) {
    script = InputScript::Load(inputFile, error);
    if (!script) return ContentFailure(error);
  }

  if (scene.empty()) {
    scene = SceneManager::GetSceneNameByBuildIndex(0);
    if (scene.empty()) return ContentFailure("the build list (content/build.json) names no scene; pass --scene");
  }
  // Loaded before --view is applied, because the view camera looks for the scene's main cameras in
  // order to untag them.
  if (!SceneManager::LoadSceneNow(scene, error)) return ContentFailure(error);
  if (!view.empty() && !PlaceViewCamera(view, error)) return Failure(error);

  desktop::SdlInput input(touchMouse);
  std::vector<SDL_Event> events;
  // Runs inside rt.Step, not while events are polled. It captures by reference, so it sees the
  // events gathered for this frame and the current window size; clearing the list keeps an event
  // from being handled twice.
  rt.readInput = [&](float raw) {
    for (auto& e : events) input.Handle(e, winW, winH);
    events.clear();
    // The script gets the time this step leads to: the raw step, capped, then scaled. At time 2
    // with a raw step of 0.5, a cap of 0.1 and a scale of 1, that is 2.1.
    if (script) script->Apply(Time::frameCount, Time::time + std::min(raw, Time::maximumDeltaTime) * Time::timeScale);
  };

  // A start value meant to differ from the game's target rate, so the first frame sets vsync.
  int shownRate = -2;
  Uint64 freq = SDL_GetPerformanceFrequency(), last = SDL_GetPerformanceCounter();
  // A screenshot or a benchmark runs fixed frames of 1/60 s, so two runs show the same thing.
  bool fixedStep = !screenshot.empty() || benchmark;
  // With vsync on, the times would show the display's interval rather than the cost of the frame.
  if (benchmark) window->SetVsync(false);
  std::vector<double> frameMs;
  int exitCode = 0;
  for (long frame = 0; !Application::isQuitRequested(); ++frame) {
    Uint64 frameStart = SDL_GetPerformanceCounter();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) Application::Quit();
      if (e.type == SDL_WINDOWEVENT) {
        // SDL sends this for resizes by the user and by the program alike. Both sizes are read
        // again together so that input and drawing keep agreeing.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          window->Size(winW, winH);
          window->DrawableSize(drawW, drawH);
          Screen::SetResolution(winW, winH);
          renderer.SetViewport(drawW, drawH);
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !Application::runInBackground) {
          rt.SetPaused(true);
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && !Application::runInBackground) {
          rt.SetPaused(false);
        }
      }
      // What the overlay keeps (a click on it, typing in its boxes) the game does not see.
      if (inspector && inspector->Handle(e)) continue;
      events.push_back(e);
    }
    // Leaves before another step is run; the loop's own condition would be tested only after a
    // whole further frame.
    if (Application::isQuitRequested()) break;
    input.ApplyCursor();

    float dt;
    if (fixedStep) {
      dt = 1.0f / 60.0f;
    } else {
      if (Application::targetFrameRate != shownRate) {
        shownRate = Application::targetFrameRate;
        window->SetVsync(shownRate <= 0);
      }
      if (shownRate > 0) {  // hold the asked rate without vsync
        // With 10,000,000 ticks a second and a target of 60, the frame is due 166,666 ticks after
        // the last one. If 66,666 have passed, the remaining 100,000 make a delay of 10 ms.
        Uint64 due = last + freq / static_cast<Uint64>(shownRate);
        Uint64 now = SDL_GetPerformanceCounter();
        if (now < due) SDL_Delay(static_cast<Uint32>((due - now) * 1000 / freq));
      }
      Uint64 now = SDL_GetPerformanceCounter();
      // Measured after the wait, so the delay counts as part of the step. The limits keep it above
      // zero and turn a three-second stall into a step of one second.
      dt = std::clamp(static_cast<float>(static_cast<double>(now - last) / static_cast<double>(freq)), 1e-4f, 1.0f);
      last = now;
    }
    rt.Step(dt);
    if (sound) {
      // After the step, so the ear follows where the camera or listener ended up this frame.
      PlaceEar(*sound);
      sound->FollowSavedHrtf();  // the settings' headphone toggle acts at once
    }

    // frame counts from zero: with --frames 1 the first pass is already the last. Zero frames
    // means no limit.
    bool lastFrame = frames > 0 && frame + 1 >= frames;
    if (!screenshot.empty() && lastFrame) {
      int w = 0, h = 0;
      // Read before the swap, since the back buffer's contents are undefined after it.
      auto pixels = window->ReadPixels(w, h);
      // A failed write sets the exit code but still goes through the teardown below.
      if (!desktop::WritePng(screenshot, pixels, w, h, error)) exitCode = Failure(error);
      break;
    }
    window->Swap();
    if (benchmark) {
      renderer.Finish();  // the frame counts once the picture is really drawn
      frameMs.push_back(static_cast<double>(SDL_GetPerformanceCounter() - frameStart) * 1000.0 /
                        static_cast<double>(freq));
    }
    if (lastFrame) break;
  }
  if (benchmark) {
    const auto& st = renderer.LastFrame();
    std::printf("%s\nlast frame: %d shapes, %d in view (%d more hidden behind walls), %d draws, %d triangles, %d room lights\n",
                desktop::FrameTimeReport(frameMs, drawW, drawH, renderer.DeviceName()).c_str(), st.shapes, st.drawn,
                st.hidden, st.batches, st.triangles, st.lights);
  }
  // The game hears of the quit while its systems still exist. The inspector and the renderer let
  // go of their resources before the window is destroyed, and SDL closes last.
  rt.NotifyQuit();
  if (inspector) inspector->Close();
  renderer.ReleaseGl();
  Audio::SetBackend(nullptr);
  window.reset();
  SDL_Quit();
  std::fflush(stdout);
  return exitCode;
}

// Whatever escapes is still one line and exit 2, never an abort.
int main(int argc, char** argv) {
  try {
    return RunGame(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "error: an unknown failure\n");
  }
  return 2;
}
