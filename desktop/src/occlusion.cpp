#include "desktop/occlusion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace desktop {

using engine::Vector3;
using engine::Vector4;

namespace {

constexpr float kNothing = std::numeric_limits<float>::infinity();

// Beyond the near plane: what the view draws (clip z >= -w).
float NearSide(const Vector4& v) { return v.z + v.w; }

}  // namespace

OcclusionBuffer::OcclusionBuffer(int columns, int rows)
    : columns_(std::max(columns, 1)), rows_(std::max(rows, 1)),
      depth_(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), kNothing) {}

void OcclusionBuffer::Reset(const Mat4& viewProjection, Vector3 cameraPosition) {
  viewProjection_ = viewProjection;
  camera_ = cameraPosition;
  std::fill(depth_.begin(), depth_.end(), kNothing);
}

void OcclusionBuffer::AddBox(const Mat4& model, Vector3 lo, Vector3 hi) {
  // Only the faces turned to the camera: the far ones lie behind them.
  Vector3 eye;
  if (!IntoBoxSpace(model, camera_, eye)) return;  // flattened to nothing
  const Mat4 toClip = viewProjection_ * model;
  Vector4 corner[8];
  for (int i = 0; i < 8; ++i) {
    Vector3 p{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    corner[i] = toClip.Transform({p.x, p.y, p.z, 1});
  }
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      const bool seen = side ? eye[axis] > hi[axis] : eye[axis] < lo[axis];
      if (!seen) continue;
      const int u = 1 << ((axis + 1) % 3), v = 1 << ((axis + 2) % 3), base = side ? 1 << axis : 0;
      const Vector4 face[4] = {corner[base], corner[base | u], corner[base | u | v], corner[base | v]};
      AddFace(face);
    }
}

void OcclusionBuffer::AddFace(const Vector4 (&corners)[4]) {
  // Cut away what lies before the near plane, which the view does not draw either.
  Vector4 poly[5];
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    const Vector4& p = corners[i];
    const Vector4& q = corners[(i + 1) % 4];
    const float dp = NearSide(p), dq = NearSide(q);
    if (dp >= 0) poly[n++] = p;
    if ((dp >= 0) != (dq >= 0)) {
      const float t = dp / (dp - dq);
      poly[n++] = {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t, p.w + (q.w - p.w) * t};
    }
  }
  if (n < 3) return;
  Corner s[5];
  for (int i = 0; i < n; ++i) {
    const float w = std::max(poly[i].w, 1e-6f);
    s[i] = {(poly[i].x / w * 0.5f + 0.5f) * static_cast<float>(columns_),
            (poly[i].y / w * 0.5f + 0.5f) * static_cast<float>(rows_), 1.0f / w};
  }
  Fill(s, n);
}

void OcclusionBuffer::Fill(const Corner* poly, int n) {
  // One over the depth is flat across the screen over a flat face: its plane, from the corners
  // that span the most area.
  float area = 0;
  int k = 1;
  for (int i = 1; i + 1 < n; ++i) {
    const float ai = (poly[i].x - poly[0].x) * (poly[i + 1].y - poly[0].y) -
                     (poly[i].y - poly[0].y) * (poly[i + 1].x - poly[0].x);
    if (std::fabs(ai) > std::fabs(area)) area = ai, k = i;
  }
  if (std::fabs(area) < 1e-6f) return;
  const Corner &a = poly[0], &b = poly[k], &c = poly[k + 1];
  const float ia = ((b.y - c.y) * a.invW + (c.y - a.y) * b.invW + (a.y - b.y) * c.invW) / area;
  const float ib = ((c.x - b.x) * a.invW + (a.x - c.x) * b.invW + (b.x - a.x) * c.invW) / area;
  const float ic = a.invW - ia * a.x - ib * a.y;
  const float sign = area > 0 ? 1.0f : -1.0f;
  float minX = kNothing, minY = kNothing, maxX = -kNothing, maxY = -kNothing;
  for (int i = 0; i < n; ++i) {
    minX = std::min(minX, poly[i].x), maxX = std::max(maxX, poly[i].x);
    minY = std::min(minY, poly[i].y), maxY = std::max(maxY, poly[i].y);
  }
  if (maxX - minX < 1 || maxY - minY < 1) return;  // too small to cover a whole patch
  const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
  const int x1 = std::min(columns_, static_cast<int>(std::ceil(maxX)));
  const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
  const int y1 = std::min(rows_, static_cast<int>(std::ceil(maxY)));
  if (x0 >= x1 || y0 >= y1) return;
  // The face is convex: each edge keeps the patch corners on its inner side (ea x + eb y + ec
  // >= 0), so along a row of corners it keeps a run of them, and the face covers the run all
  // its edges keep. A hair is taken off each end, so a corner on an edge is left out.
  float ea[5], eb[5], ec[5];
  for (int i = 0; i < n; ++i) {
    const Corner &p = poly[i], &q = poly[(i + 1) % n];
    ea[i] = -sign * (q.y - p.y);
    eb[i] = sign * (q.x - p.x);
    ec[i] = -(ea[i] * p.x + eb[i] * p.y);
  }
  auto run = [&](int y, int& first, int& last) {
    const float fy = static_cast<float>(y);
    float lo = static_cast<float>(x0), hi = static_cast<float>(x1);
    for (int i = 0; i < n && lo <= hi; ++i) {
      const float v = eb[i] * fy + ec[i];
      if (ea[i] > 0) lo = std::max(lo, -v / ea[i] + 1e-4f);
      else if (ea[i] < 0) hi = std::min(hi, -v / ea[i] - 1e-4f);
      else if (v < 0) hi = lo - 1;
    }
    first = static_cast<int>(std::ceil(lo));
    last = static_cast<int>(std::floor(hi));
  };
  // A patch is covered when its four corners are, and then no nearer than its farthest corner,
  // where one over the depth is least.
  int first0, last0, first1, last1;
  run(y0, first0, last0);
  for (int y = y0; y < y1; ++y) {
    run(y + 1, first1, last1);
    const int from = std::max(first0, first1), to = std::min(last0, last1);  // corners in both rows
    const float rowLeast = ic + std::min(ib * static_cast<float>(y), ib * static_cast<float>(y + 1));
    for (int x = from; x < to; ++x) {
      const float least = rowLeast + std::min(ia * static_cast<float>(x), ia * static_cast<float>(x + 1));
      if (least <= 0) continue;
      float& d = depth_[static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x)];
      d = std::min(d, 1.0f / least);
    }
    first0 = first1, last0 = last1;
  }
}

bool OcclusionBuffer::Hidden(const Bounds& box) const {
  float nearest = kNothing, minX = kNothing, minY = kNothing, maxX = -kNothing, maxY = -kNothing;
  for (int i = 0; i < 8; ++i) {
    Vector3 p{box.center.x + ((i & 1) ? box.extents.x : -box.extents.x),
              box.center.y + ((i & 2) ? box.extents.y : -box.extents.y),
              box.center.z + ((i & 4) ? box.extents.z : -box.extents.z)};
    Vector4 q = viewProjection_.Transform({p.x, p.y, p.z, 1});
    if (NearSide(q) < 0) return false;  // reaches the near plane: right before the eye
    // The depth is flat in space, so the box's nearest point is one of its corners.
    nearest = std::min(nearest, q.w);
    const float x = (q.x / q.w * 0.5f + 0.5f) * static_cast<float>(columns_);
    const float y = (q.y / q.w * 0.5f + 0.5f) * static_cast<float>(rows_);
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  const int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(columns_, static_cast<int>(std::ceil(maxX)));
  const int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(rows_, static_cast<int>(std::ceil(maxY)));
  if (x0 >= x1 || y0 >= y1) return false;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (!(depth_[static_cast<size_t>(y) * static_cast<size_t>(columns_) + static_cast<size_t>(x)] < nearest))
        return false;
  return true;
}

}  // namespace desktop
