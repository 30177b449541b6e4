/*
 * Builds each shape as a plain triangle list without indices. Flat shapes are put together from
 * Face, while round ones describe their outline from bottom to top and let Lathe turn it about Y.
 * Each triangle a, b, c is wound so that (b - a) x (c - a) points outward, the way its normals do;
 * a new shape must keep to this or it will face inward.
 */
#include "meshes.h"

#include <algorithm>
#include <cmath>

#include "engine/math.h"

namespace desktop::meshes {
namespace {

using engine::Vector3;

void Tri(std::vector<Vertex>& out, Vector3 a, Vector3 b, Vector3 c, Vector3 na, Vector3 nb, Vector3 nc) {
  out.push_back({a.x, a.y, a.z, na.x, na.y, na.z});
  out.push_back({b.x, b.y, b.z, nb.x, nb.y, nb.z});
  out.push_back({c.x, c.y, c.z, nc.x, nc.y, nc.z});
}

// The corners go round the edge in order and lie in one plane. The two triangles share the
// diagonal from `a` to `c`.
void Face(std::vector<Vertex>& out, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
  Tri(out, a, b, c, n, n, n);
  Tri(out, a, c, d, n, n, n);
}

// A surface of revolution about Y from a profile of (radius, y, normal radius, normal y) points.
struct ProfilePoint {
  float r, y, nr, ny;
};
// Joins each pair of neighbouring points by a band of `segments` quads, six vertices each: the
// default sphere has 12 bands of 18, so 1296 vertices. The profile must run upward for the winding
// to face out. Fewer than two points give an empty list.
std::vector<Vertex> Lathe(const std::vector<ProfilePoint>& profile, int segments) {
  std::vector<Vertex> out;
  const float step = 2.0f * engine::Mathf::PI / static_cast<float>(segments);
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    const auto& p = profile[i];
    const auto& q = profile[i + 1];
    for (int s = 0; s < segments; ++s) {
      float a0 = step * static_cast<float>(s), a1 = step * static_cast<float>(s + 1);
      auto pos = [](const ProfilePoint& pp, float a) { return Vector3{pp.r * std::cos(a), pp.y, pp.r * std::sin(a)}; };
      auto nor = [](const ProfilePoint& pp, float a) { return Vector3{pp.nr * std::cos(a), pp.ny, pp.nr * std::sin(a)}; };
      Tri(out, pos(p, a0), pos(q, a0), pos(q, a1), nor(p, a0), nor(q, a0), nor(q, a1));
      // Where a point has radius 0, as at a pole, one of the two triangles has no area.
      Tri(out, pos(p, a0), pos(q, a1), pos(p, a1), nor(p, a0), nor(q, a1), nor(p, a1));
    }
  }
  return out;
}

}  // namespace

std::vector<Vertex> Cube() {
  std::vector<Vertex> out;
  const float h = 0.5f;
  Face(out, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
  Face(out, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
  Face(out, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
  Face(out, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
  Face(out, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
  Face(out, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
  return out;
}

std::vector<Vertex> Plane() {
  std::vector<Vertex> out;
  Face(out, {-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
  return out;
}

std::vector<Vertex> Quad() {
  std::vector<Vertex> out;
  Face(out, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
  return out;
}

// The angle runs from -90 to 90 degrees, in steps of 15 with 12 rings. `rings` must be at least 1,
// as it divides.
std::vector<Vertex> Sphere(int rings, int segments) {
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= rings; ++i) {
    float a = -engine::Mathf::PI * 0.5f + engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a), std::cos(a), std::sin(a)});
  }
  return Lathe(profile, segments);
}

std::vector<Vertex> Capsule(float radius, float height, int rings, int segments) {
  // Half the straight middle part: 2 * 0.5 - 0.5 = 0.5 by default, so the caps are centred at y
  // -0.5 and 0.5. A height below twice the radius gives 0, and the shape becomes a sphere.
  float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<ProfilePoint> profile;
  for (int i = 0; i <= rings; ++i) {  // bottom cap
    float a = -engine::Mathf::PI * 0.5f + engine::Mathf::PI * 0.5f * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({radius * std::cos(a), -half + radius * std::sin(a), std::cos(a), std::sin(a)});
  }
  // Starts at the equator again, now at the upper centre; Lathe's band between the two equators is
  // the straight wall.
  for (int i = 0; i <= rings; ++i) {  // top cap
    float a = engine::Mathf::PI * 0.5f * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({radius * std::cos(a), half + radius * std::sin(a), std::cos(a), std::sin(a)});
  }
  return Lathe(profile, segments);
}

std::vector<Vertex> Cylinder(int segments) {
  // Each rim point is listed twice, once with the cap's normal and once with the wall's, so the
  // edge is shaded sharp. The band between the twins has no area.
  return Lathe({{0, -1, 0, -1}, {0.5f, -1, 0, -1}, {0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}, {0.5f, 1, 0, 1}, {0, 1, 0, 1}},
               segments);
}

std::vector<Vertex> ByName(const std::string& name) {
  if (name == "Cube") return Cube();
  if (name == "Plane") return Plane();
  if (name == "Quad") return Quad();
  if (name == "Sphere") return Sphere();
  if (name == "Capsule") return Capsule();
  if (name == "Cylinder") return Cylinder();
  return {};
}

}  // namespace desktop::meshes
