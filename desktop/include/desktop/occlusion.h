#pragma once
// A coarse picture of the screen that says, patch by patch, how far away a solid box is known to
// cover the whole patch. Shapes wholly behind those boxes (the rooms beyond his walls) are not
// sent to the renderer at all: a software renderer would rasterise every pixel of them only to
// find each one hidden.
//
// It errs only one way: a patch counts as covered only where a box's face covers all of it, at
// the face's farthest depth over the patch, so a shape it calls hidden is hidden.
#include <vector>

#include "desktop/view.h"

namespace desktop {

class OcclusionBuffer {
 public:
  explicit OcclusionBuffer(int columns = 128, int rows = 72);

  // Starts a frame seen through `viewProjection` (the view's near plane at clip z = -w).
  void Reset(const Mat4& viewProjection, engine::Vector3 cameraPosition);
  // The solid box [lo, hi] of the shape that `model` places now hides what is behind it.
  void AddBox(const Mat4& model, engine::Vector3 lo, engine::Vector3 hi);
  // Whether every point of the world box lies behind boxes added so far.
  bool Hidden(const Bounds& box) const;

  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  struct Corner {
    float x, y, invW;  // in patches across the screen; one over the view depth
  };
  // A flat convex face, in clip space, corners in order around it.
  void AddFace(const engine::Vector4 (&corners)[4]);
  void Fill(const Corner* poly, int n);

  int columns_, rows_;
  Mat4 viewProjection_;
  engine::Vector3 camera_;
  std::vector<float> depth_;  // per patch: the depth beyond which all is hidden (infinity: none)
};

}  // namespace desktop
