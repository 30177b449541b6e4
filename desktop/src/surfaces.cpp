/*
 * Decides which surface an object shows and paints that surface as a small RGBA picture.
 * SurfaceFor works on names alone, reducing texture and material ids to a bare word before
 * comparing. MakeSurface asks Pixel for a raw colour at each pixel centre, then rescales the whole
 * picture around its mean so that the material's colour can tint it. Pixel builds its patterns
 * from Noise, whose lattice wraps, and from shapes laid out over the unit square.
 */
#include "surfaces.h"

#include <algorithm>
#include <cmath>

namespace desktop {

namespace {
// Keeps what follows the last slash, up to the first space, in lower case: "materials/Carpet
// (Instance)" becomes "carpet".
std::string BaseName(const std::string& id) {
  std::string t = id.substr(id.rfind('/') == std::string::npos ? 0 : id.rfind('/') + 1);
  if (auto sp = t.find(' '); sp != std::string::npos) t.resize(sp);  // "Carpet (Instance)"
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return t;
}
}  // namespace

Surface SurfaceFor(const std::string& textureId, const std::string& materialId, const std::string& layerName,
                   const std::string& objectName) {
  std::string t = BaseName(textureId);
  // A material named for its surface ("materials/Carpet", "materials/Door") shows it too.
  if (t.empty()) {
    // An unlisted material name falls through to the layer and object checks below.
    std::string m = BaseName(materialId);
    if (m == "carpet" || m == "livingcarpet" || m == "rug") return Surface::Carpet;
    if (m == "tiles" || m == "concrete") return Surface::Tiles;
    if (m == "grass") return Surface::Grass;
    if (m == "wood" || m == "door" || m == "gate" || m == "fence" || m == "kennel") return Surface::Wood;
    if (m == "wall" || m == "ceiling") return Surface::Plaster;
  }
  if (t == "carpet") return Surface::Carpet;
  if (t == "tiles" || t == "concrete") return Surface::Tiles;
  if (t == "grass") return Surface::Grass;
  if (t == "wood") return Surface::Wood;
  if (t == "plaster") return Surface::Plaster;
  // A texture with an unlisted name settles it as Plain; the layer and object names are then not
  // consulted.
  if (!t.empty()) return Surface::Plain;
  if (layerName == "Carpet") return Surface::Carpet;
  if (layerName == "Concrete") return Surface::Tiles;
  if (layerName == "Grass") return Surface::Grass;
  if (layerName == "Walls") return Surface::Plaster;
  if (objectName.find("Door") != std::string::npos) return Surface::Wood;
  return Surface::Plain;
}

namespace {

// Value noise that repeats every `period` cells, so the pictures tile without a seam.
struct Noise {
  unsigned seed;
  // Unsigned arithmetic wraps on overflow, so the mixing is well defined; the low 16 bits are
  // scaled to 0..1.
  float Hash(int x, int y) const {
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
  }
  // Blends the hashes of the four corners around the point. Corner indices wrap, so with period 4
  // the cell at x = 3.5 blends corners 3 and 0, meeting the left edge.
  float At(float x, float y, int period) const {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // C++ remainders keep the sign, so negatives need the second step: -1 with period 4 gives -1,
    // then 3.
    auto w = [period](int v) { return ((v % period) + period) % period; };
    // Smoothstep weights have zero slope at 0 and 1, which hides creases along the cell borders.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = Hash(w(x0), w(y0)), b = Hash(w(x0 + 1), w(y0)), c = Hash(w(x0), w(y0 + 1)), d = Hash(w(x0 + 1), w(y0 + 1));
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
  }
  // Octaves over the unit square (u, v in 0..1), `base` cells across for the first.
  float Fbm(float u, float v, int base, int octaves) const {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
      // The cell count doubles each octave and is also the period, so each octave repeats at u =
      // 1: base 64 uses 64, then 128.
      int cells = base << o;
      sum += amp * At(u * static_cast<float>(cells), v * static_cast<float>(cells), cells);
      norm += amp;
      amp *= 0.5f;
    }
    // Dividing by the summed weights brings the result back to 0..1: two octaves weigh 0.5 and
    // 0.25, over 0.75. At least one octave is needed.
    return sum / norm;
  }
};

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb Pixel(Surface s, float u, float v) {
  switch (s) {
    case Surface::Carpet: {
      // Short fibres over a soft woven diamond.
      Noise n{11};
      float fibre = n.Fbm(u, v, 64, 2);
      // Distances to two sets of diagonal lines, 0 where the fmod gives 1 (u = 1/8, v = 0). Adding
      // 16 keeps the second argument positive without shifting the pattern, as 16 is a multiple of
      // 2.
      float du = std::fabs(std::fmod(u * 8 + v * 8, 2.0f) - 1), dv = std::fabs(std::fmod(u * 8 - v * 8 + 16, 2.0f) - 1);
      float diamond = std::min(du, dv) < 0.12f ? 1.0f : 0.0f;
      float cloud = n.Fbm(u, v, 4, 3);
      Rgb c = Mix({0.78f, 0.74f, 0.70f}, {0.92f, 0.88f, 0.84f}, fibre);
      c = Mix(c, {0.62f, 0.56f, 0.52f}, diamond * 0.5f);
      return Mix(c, {0.7f, 0.66f, 0.62f}, cloud * 0.3f);
    }
    case Surface::Tiles: {
      // Four concrete tiles a unit with grout between them.
      Noise n{23};
      float tu = u * 2, tv = v * 2;
      float gu = tu - std::floor(tu), gv = tv - std::floor(tv);
      float edge = std::min({gu, 1 - gu, gv, 1 - gv});
      float grout = edge < 0.025f ? 1.0f : 0.0f;
      // Numbers the tiles 0 to 3 so that each gets one steady shade: u = 0.75, v = 0.25 is tile 1.
      int tile = static_cast<int>(std::floor(tu)) + 2 * static_cast<int>(std::floor(tv));
      float shade = 0.9f + 0.1f * n.Hash(tile, 7);
      float grit = n.Fbm(u, v, 32, 3);
      Rgb c = Mix({0.70f, 0.70f, 0.70f}, {0.86f, 0.86f, 0.85f}, grit);
      c = {c.r * shade, c.g * shade, c.b * shade};
      // Darkens the rim of the tile: 0 at the grout, 0.5 at edge 0.04, 1 from 0.055 inwards.
      float bevel = std::clamp((edge - 0.025f) / 0.03f, 0.0f, 1.0f);
      c = Mix({c.r * 0.85f, c.g * 0.85f, c.b * 0.85f}, c, bevel);
      return Mix(c, {0.42f, 0.41f, 0.40f}, grout);
    }
    case Surface::Grass: {
      Noise n{5};
      float blades = n.Fbm(u * 1.0f, v * 1.0f, 64, 2);
      float patches = n.Fbm(u, v, 4, 3);
      Rgb c = Mix({0.20f, 0.42f, 0.14f}, {0.42f, 0.66f, 0.26f}, blades);
      return Mix(c, {0.45f, 0.50f, 0.22f}, std::clamp(patches * 1.4f - 0.5f, 0.0f, 1.0f) * 0.5f);
    }
    case Surface::Wood: {
      // Planks along u with rings of grain and a dark seam between them.
      Noise n{41};
      float pv = v * 4;
      int plank = static_cast<int>(std::floor(pv));
      float inPlank = pv - std::floor(pv);
      float warp = n.Fbm(u, v, 4, 3) * 6.0f;
      // The sine turns 20 times over v, about five rings a plank; the noise bends them and the
      // plank offset breaks them at the seams.
      float rings = 0.5f + 0.5f * std::sin((v * 40 + warp + static_cast<float>(plank) * 3.1f) * 3.14159f);
      float grain = n.Fbm(u, v, 128 / 4, 2);
      float tone = 0.85f + 0.15f * n.Hash(plank, 3);
      Rgb c = Mix({0.45f, 0.28f, 0.15f}, {0.66f, 0.45f, 0.26f}, rings * 0.6f + grain * 0.4f);
      c = {c.r * tone, c.g * tone, c.b * tone};
      float seam = std::min(inPlank, 1 - inPlank) < 0.02f ? 1.0f : 0.0f;
      return Mix(c, {0.22f, 0.13f, 0.07f}, seam);
    }
    case Surface::Plaster: {
      Noise n{67};
      float grit = n.Fbm(u, v, 16, 4);
      return Mix({0.86f, 0.84f, 0.80f}, {0.97f, 0.96f, 0.93f}, grit);
    }
    default:
      return {1, 1, 1};
  }
}

}  // namespace

std::vector<uint8_t> MakeSurface(Surface surface, int size) {
  // Starting at 255 makes the picture opaque, as the loops below write only red, green and blue.
  std::vector<uint8_t> px(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 255);
  std::vector<Rgb> all(static_cast<size_t>(size) * static_cast<size_t>(size));
  Rgb mean{0, 0, 0};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Rgb c = Pixel(surface, (static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                    (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
      all[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = c;
      mean = {mean.r + c.r, mean.g + c.g, mean.b + c.b};
    }
  float n = static_cast<float>(all.size());
  mean = {mean.r / n, mean.g / n, mean.b / n};
  // The material's colour gives the hue: keep the pattern's light and shade around 0.9 and a
  // little of its own tint.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Rgb raw = all[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)];
      // Dividing by the mean gives the channels the same average: red 0.35 with a mean of 0.70
      // becomes 0.45. The floor keeps a black channel from dividing by zero.
      Rgb grey{raw.r / std::max(mean.r, 1e-3f) * 0.9f, raw.g / std::max(mean.g, 1e-3f) * 0.9f,
               raw.b / std::max(mean.b, 1e-3f) * 0.9f};
      float l = (grey.r + grey.g + grey.b) / 3;
      Rgb c = Mix({l, l, l}, grey, 0.3f);
      size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
      // Pixels brighter than the mean can pass 1 (1.2 times the mean gives 1.08), so clamp before
      // the cast; adding 0.5 rounds to nearest.
      px[i] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
      px[i + 1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
      px[i + 2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  return px;
}

}  // namespace desktop
