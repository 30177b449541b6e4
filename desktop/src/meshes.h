#pragma once
// The built-in shapes as triangle lists of position and normal, in the sizes scene authors
// expect: Cube 1 on a side, Sphere 1 across, Capsule and Cylinder 2 tall and 1 across along Y,
// Plane 10 by 10 facing up, Quad 1 by 1 facing -Z. All centred on the origin.
#include <string>
#include <vector>

namespace desktop::meshes {

struct Vertex {
  float px, py, pz, nx, ny, nz;
};

std::vector<Vertex> Cube();
std::vector<Vertex> Plane();
std::vector<Vertex> Quad();
std::vector<Vertex> Sphere(int rings = 12, int segments = 18);
// Total height `height`, radius `radius`, along Y.
std::vector<Vertex> Capsule(float radius = 0.5f, float height = 2.0f, int rings = 6, int segments = 18);
std::vector<Vertex> Cylinder(int segments = 18);
// By primitive name; empty for anything else.
std::vector<Vertex> ByName(const std::string& name);

}  // namespace desktop::meshes
