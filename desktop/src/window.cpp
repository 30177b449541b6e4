/*
 * Opens an SDL window with an OpenGL 3.3 core context, shows frames and saves them as pictures.
 * Open returns a Window that owns both handles until its destructor, or null with a message in
 * error. A frame is drawn, copied out with ReadPixels if wanted, and then shown with Swap; the
 * copy comes first because it reads the back buffer. WritePng takes the top-down RGBA rows that
 * ReadPixels returns.
 */
#include "desktop/window.h"

#include <epoxy/gl.h>

#include <algorithm>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace desktop {

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return nullptr;
  }
  // SDL uses these while creating the window and its context, so they must be set before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | (options.resizable ? SDL_WINDOW_RESIZABLE : 0) |
                 (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                options.height, flags);
  if (!w->window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  // Returning here destroys w, whose destructor closes the window already opened.
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError() +
            " (with software rendering, install libgl1-mesa-dri)";
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  return w;
}

Window::~Window() {
  // The context goes before the window it was made for.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::Size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

// Counts pixels, which can outnumber the window units of Size on a high-density display; pixel
// reads need this one.
void Window::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void Window::SetVsync(bool on) {
  // Adaptive sync first, then plain; a driver without either just runs free.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  SDL_GL_SetSwapInterval(on ? 1 : 0);
}

int Window::RefreshRate() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  // 0 means the rate is unknown, both here and in SDL's own display mode.
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

std::vector<uint8_t> Window::ReadPixels(int& width, int& height) const {
  DrawableSize(width, height);
  std::vector<uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // Alignment 1 packs the rows without padding, matching the width * 4 stride used below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // OpenGL reads bottom row first; images store the top row first.
  size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> flipped(rows.size());
  // With height 3, output rows 0, 1, 2 come from rows 2, 1, 0.
  for (int y = 0; y < height; ++y)
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(height - 1 - y) * stride), stride,
                flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * stride));
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;  // the window is opaque
  return flipped;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height, std::string& error) {
  // The sign tests come first: a negative size cast to size_t would turn huge and spoil the length
  // check.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    error = path + ": no picture to write";
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = path + ": cannot write the PNG (does the folder exist?)";
    return false;
  }
  return true;
}

}  // namespace desktop
