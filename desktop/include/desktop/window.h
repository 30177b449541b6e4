#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context, and reading back what was drawn.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

struct WindowOptions {
  std::string title = "Sneak Out";
  int width = 1280, height = 720;
  bool resizable = true;
  bool hidden = false;  // screenshots: drawn without being shown
};

class Window {
 public:
  // Null with `error` saying what failed (no display, no OpenGL 3.3).
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  SDL_Window* handle() const { return window_; }
  // Size in window coordinates (what mouse events use) and in drawable pixels.
  void Size(int& width, int& height) const;
  void DrawableSize(int& width, int& height) const;
  // Waits for the display's refresh on Swap (true) or not.
  void SetVsync(bool on);
  // The display's refresh rate in Hz, 0 when unknown.
  int RefreshRate() const;
  void Swap();

  // The back buffer as RGBA rows, top row first.
  std::vector<uint8_t> ReadPixels(int& width, int& height) const;

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

// Writes RGBA rows (top row first) as a PNG. False with `error` when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height, std::string& error);

}  // namespace desktop
