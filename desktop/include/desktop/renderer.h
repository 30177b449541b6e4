#pragma once
// The OpenGL renderer: phase 10 of every frame draws the scene from Camera::main() under a dusk
// sky: every active MeshRenderer that the camera can see, with its MeshFilter shape, material
// colour, surface picture and texture offset, near to far, one instanced draw per shape, surface
// and set of room lights; Blinn-Phong lit by the dusk sun (the scene's first directional Light,
// else a default) and the room lights on now nearest the camera that reach the shape; the lines of LineRenderers; then every canvas's graphics back to front
// (sprites, text in the game's font) and the off-screen indicators on top. Overlays such as the
// test ad or the inspector are Systems with a later frame order, drawn after all of this. It
// needs a current OpenGL 3.3 core context (desktop::Window makes one); GL objects are made on
// the first frame drawn.
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.h"

namespace desktop {

// Shapes standing in for art a scene does not have yet: solid colliders, character capsules and
// navigation agents drawn as plain shapes. Auto: for each object with no MeshRenderer on itself,
// on an object above it or on one below it, except the boy (tagged Player).
enum class StandIns { Auto, On, Off };

// What the last frame drew: shapes found, shapes inside the view, instanced draws, room lights.
struct FrameStats {
  int shapes = 0, drawn = 0, hidden = 0, batches = 0, lights = 0, triangles = 0;  // hidden: behind nearer walls
};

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
  // Waits until everything drawn so far is on screen (frame timing).
  void Finish();
  // The OpenGL renderer's name ("llvmpipe ..." under software rendering); empty before a frame.
  const std::string& DeviceName() const;
  const FrameStats& LastFrame() const;
  StandIns standIns = StandIns::Auto;
  // Off: Render does nothing (no context, or a frame skipped).
  bool active = true;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
