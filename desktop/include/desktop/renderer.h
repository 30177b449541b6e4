#pragma once
// The OpenGL renderer: phase 10 of every frame draws the scene from Camera::main() (every
// active MeshRenderer with its MeshFilter shape and material colour, lit by the scene's Light
// components or a default sun), the lines of LineRenderers, then every canvas's graphics back
// to front and the off-screen indicators on top. It needs a current OpenGL 3.3 core context
// (desktop::Window makes one); GL objects are made on the first frame drawn.
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.h"

namespace desktop {

// Shapes standing in for art a scene does not have yet: solid colliders, character capsules and
// navigation agents drawn as plain shapes. Auto: only while the scene has no MeshRenderer at all.
enum class StandIns { Auto, On, Off };

class GlRenderer : public engine::System {
 public:
  GlRenderer();
  ~GlRenderer() override;

  int frameOrder() const override { return 1000; }
  void Render() override;

  // The drawable size in pixels; the window calls it on every resize.
  void SetViewport(int width, int height);
  // Frees the GL objects while the context is still current; nothing is drawn afterwards.
  void ReleaseGl();
  StandIns standIns = StandIns::Auto;
  // Off: Render does nothing (no context, or a frame skipped).
  bool active = true;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Text layout of the built-in bitmap font, in font units (a line is kLineHeight tall): the
// text broken at newlines and, where a line is wider than `maxWidth`, between words (a word
// wider than the line stays whole). maxWidth <= 0: no wrapping.
inline constexpr float kFontLineHeight = 12.0f;
std::vector<std::string> WrapText(const std::string& text, float maxWidth);
float TextWidth(const std::string& line);
// The text with what the bitmap font cannot show (anything outside printable ASCII) as '?',
// one per UTF-8 character.
std::string PrintableText(const std::string& text);

}  // namespace desktop
