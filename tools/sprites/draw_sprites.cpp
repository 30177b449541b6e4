// Draws the game's UI pictures into PNG files: the touch stick, the run field, the jump, hint,
// settings and close buttons, the inventory keys, the preference toggles, the tutorial hand and
// the slider parts. Run at build time (the build folder holds the output, never the source
// tree): draw_sprites OUT_DIR. Each shape is sampled 4 x 4 times per pixel for smooth edges.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

constexpr float kPi = 3.14159265f;

// Colour with straight alpha: r, g and b are not multiplied by a, and all four are meant to lie in
// 0..1. A zeroed Rgba is fully transparent, which is how each Canvas pixel starts.
struct Rgba {
  float r, g, b, a;
};

// Coordinates run 0..1 across the picture's width, y down; `inside` answers for one point.
using Shape = std::function<bool(float x, float y)>;

// Every picture function works by stacking Fill calls on one Canvas, so call order is depth: a
// later shape covers or tints an earlier one. Pixels are kept row by row from the top, as floats,
// and only Save rounds them to bytes, so many translucent layers add no rounding steps.
class Canvas {
 public:
  // Both sizes must be above zero: they set the buffer length, and w_ is also the divisor for
  // every coordinate.
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h)) {}

  // Paints `colour` over what is there, weighted by how much of each pixel the shape covers.
  void Fill(const Shape& inside, Rgba colour) {
    const int n = 4;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        int hits = 0;
        for (int sy = 0; sy < n; ++sy)
          for (int sx = 0; sx < n; ++sx) {
            // The half step puts each sample at the middle of its sub-cell: pixel 0 is sampled at
            // 0.125, 0.375, 0.625 and 0.875 of its width.
            float fx = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / n) / static_cast<float>(w_);
            // Divided by the width, not the height, so that circles stay round in pictures that
            // are not square. On a 192 x 128 canvas y therefore ends at about 0.667.
            float fy = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / n) / static_cast<float>(w_);
            hits += inside(fx, fy) ? 1 : 0;
          }
        if (!hits) continue;
        // Coverage scales the alpha: a colour of alpha 0.8 with 4 of 16 samples inside is blended
        // at 0.2.
        float a = colour.a * static_cast<float>(hits) / (n * n);
        Rgba& d = px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
        // The usual "over" blend for straight alpha. Half-opaque white over half-opaque black
        // gives outA = 0.5 + 0.5 * 0.5 = 0.75 and a grey of 0.5 / 0.75, about 0.67.
        float outA = a + d.a * (1 - a);
        // A fully transparent colour on an empty pixel gives outA 0, and the divisions below would
        // then yield NaN.
        if (outA <= 0) continue;
        d.r = (colour.r * a + d.r * d.a * (1 - a)) / outA;
        d.g = (colour.g * a + d.g * d.a * (1 - a)) / outA;
        d.b = (colour.b * a + d.b * d.a * (1 - a)) / outA;
        // Set last, because the three colour lines above still need the old alpha.
        d.a = outA;
      }
  }

  // Returns false when the file can't be written. The alpha stays straight, as PNG stores it, so
  // the colours need no conversion.
  bool Save(const std::string& path) const {
    std::vector<unsigned char> out(px_.size() * 4);
    for (size_t i = 0; i < px_.size(); ++i) {
      // Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 128. The clamp keeps
      // the result within 0..255, as 1.0 gives 255.5, which truncates to 255.
      out[i * 4 + 0] = static_cast<unsigned char>(std::clamp(px_[i].r, 0.0f, 1.0f) * 255 + 0.5f);
      out[i * 4 + 1] = static_cast<unsigned char>(std::clamp(px_[i].g, 0.0f, 1.0f) * 255 + 0.5f);
      out[i * 4 + 2] = static_cast<unsigned char>(std::clamp(px_[i].b, 0.0f, 1.0f) * 255 + 0.5f);
      out[i * 4 + 3] = static_cast<unsigned char>(std::clamp(px_[i].a, 0.0f, 1.0f) * 255 + 0.5f);
    }
    return stbi_write_png(path.c_str(), w_, h_, 4, out.data(), w_ * 4) != 0;
  }

  // The y of the bottom edge in shape coordinates: 0.75 for a 256 x 192 picture. Pictures that
  // aren't square must place their lower edges with this, not with 1.
  float height() const { return static_cast<float>(h_) / static_cast<float>(w_); }

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

// ---- shapes ----

Shape Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// `r` is the outer edge and the width grows inwards: r 0.46 with width 0.035 covers distances
// 0.425 to 0.46.
Shape Ring(float cx, float cy, float r, float width) {
  return [=](float x, float y) {
    float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    return d <= r && d >= r - width;
  };
}

// The radius may be at most half the shorter side, since std::clamp needs its lower bound not to
// exceed its upper one.
Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
  return [=](float x, float y) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    // (cx, cy) is the nearest point of the rectangle shrunk by the radius. Along the straight
    // sides only one axis differs, so the outer test decides there; in a corner it is the centre
    // of the rounding arc.
    float cx = std::clamp(x, x0 + radius, x1 - radius), cy = std::clamp(y, y0 + radius, y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  };
}

// A thick segment with round ends.
Shape Segment(float ax, float ay, float bx, float by, float width) {
  return [=](float x, float y) {
    float dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    // t is the nearest point's place along the segment, held to 0..1 so that points past an end
    // measure to that end, which rounds it. When both ends coincide t is 0 and the shape is a dot.
    float t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0f, 1.0f) : 0;
    float px = ax + dx * t - x, py = ay + dy * t - y;
    // `width` is the full thickness, so the limit is half of it, squared. The round ends reach
    // width / 2 beyond the end points.
    return px * px + py * py <= width * width * 0.25f;
  };
}

// A polygon by the even-odd rule.
Shape Polygon(std::vector<std::pair<float, float>> pts) {
  return [pts = std::move(pts)](float x, float y) {
    bool in = false;
    // j trails i by one and starts at the last point, which closes the outline without repeating
    // the first point. With no points the loop never runs and nothing is inside.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      auto [xi, yi] = pts[i];
      auto [xj, yj] = pts[j];
      // Counts the edges crossed by a ray going towards larger x. The first test is false for a
      // horizontal edge, so yj - yi is never zero in the division, and a corner shared by two
      // edges isn't counted twice as the ray passes through.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
}

// Both shapes are captured by value, so the result outlives its arguments and a variable can be
// rebuilt from itself, as SettingsIcon does with its cog.
Shape Union(Shape a, Shape b) {
  return [=](float x, float y) { return a(x, y) || b(x, y); };
}
Shape Minus(Shape a, Shape b) {
  return [=](float x, float y) { return a(x, y) && !b(x, y); };
}

// ---- palette ----

const Rgba kWhite{1, 1, 1, 1}, kInk{0.10f, 0.11f, 0.14f, 1}, kShade{0.05f, 0.06f, 0.08f, 0.45f};
const Rgba kGlass{0.08f, 0.09f, 0.12f, 0.42f}, kAccent{1.0f, 0.78f, 0.25f, 1};

// Replaces the alpha rather than scaling it.
Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

// A round button: a dark glass disc with a light rim.
void ButtonDisc(Canvas& c) {
  // Sits 0.02 lower and is slightly larger than the glass, so a dark crescent shows below the
  // button. It also shows through the glass: their alphas combine to 0.42 + 0.45 * 0.58, about
  // 0.68.
  c.Fill(Circle(0.5f, 0.52f, 0.47f), kShade);
  c.Fill(Circle(0.5f, 0.5f, 0.46f), kGlass);
  c.Fill(Ring(0.5f, 0.5f, 0.46f, 0.035f), WithAlpha(kWhite, 0.9f));
}

// ---- the pictures ----

void JoystickBase(Canvas& c) {
  c.Fill(Circle(0.5f, 0.5f, 0.49f), WithAlpha(kInk, 0.35f));
  c.Fill(Ring(0.5f, 0.5f, 0.49f, 0.025f), WithAlpha(kWhite, 0.85f));
  c.Fill(Ring(0.5f, 0.5f, 0.30f, 0.008f), WithAlpha(kWhite, 0.35f));
  for (int i = 0; i < 4; ++i) {  // chevrons towards the four directions
    float a = static_cast<float>(i) * kPi / 2, ca = std::cos(a), sa = std::sin(a);
    // Turns a point given as distance outwards and offset sideways into picture coordinates. For i
    // = 1 the tip P(0.43, 0) lands at (0.5, 0.93), the bottom, because y runs down.
    auto P = [&](float along, float side) {
      return std::pair{0.5f + ca * along - sa * side, 0.5f + sa * along + ca * side};
    };
    c.Fill(Polygon({P(0.43f, 0), P(0.37f, 0.06f), P(0.37f, -0.06f)}), WithAlpha(kWhite, 0.8f));
  }
}

void JoystickHandle(Canvas& c) {
  c.Fill(Circle(0.5f, 0.54f, 0.46f), kShade);
  c.Fill(Circle(0.5f, 0.5f, 0.45f), {0.92f, 0.93f, 0.95f, 0.95f});
  c.Fill(Circle(0.5f, 0.5f, 0.36f), {0.82f, 0.84f, 0.88f, 1});
  c.Fill(Circle(0.42f, 0.40f, 0.14f), WithAlpha(kWhite, 0.7f));  // highlight
}

// When selected, the two rings meet at radius 0.43, so the bright band fades inwards in one step.
// The middle stays transparent in both states.
void JoystickInner(Canvas& c, bool selected) {
  if (selected) {
    c.Fill(Ring(0.5f, 0.5f, 0.49f, 0.06f), WithAlpha(kAccent, 0.9f));
    c.Fill(Ring(0.5f, 0.5f, 0.43f, 0.02f), WithAlpha(kAccent, 0.4f));
  } else {
    c.Fill(Ring(0.5f, 0.5f, 0.49f, 0.02f), WithAlpha(kWhite, 0.25f));
  }
}

void RunField(Canvas& c) {
  float h = c.height();
  c.Fill(RoundRect(0.02f, 0.02f, 0.98f, h - 0.02f, 0.12f), WithAlpha(kInk, 0.35f));
  // The border is the outer rectangle less one inset by 0.02. The inner radius is smaller by the
  // same 0.02, so both corners share a centre and the border keeps its thickness around them.
  c.Fill(Minus(RoundRect(0.02f, 0.02f, 0.98f, h - 0.02f, 0.12f), RoundRect(0.04f, 0.04f, 0.96f, h - 0.04f, 0.10f)),
         WithAlpha(kWhite, 0.8f));
  // Two chevrons pointing up: push on to run.
  for (int i = 0; i < 2; ++i) {
    // y is the tip and the arms end 0.10 lower, so the chevrons point up. With h at 0.667 the tips
    // are at about 0.20 and 0.35.
    float y = h * 0.30f + static_cast<float>(i) * h * 0.22f;
    c.Fill(Segment(0.36f, y + 0.10f, 0.5f, y, 0.05f), WithAlpha(kWhite, 0.9f));
    c.Fill(Segment(0.5f, y, 0.64f, y + 0.10f, 0.05f), WithAlpha(kWhite, 0.9f));
  }
}

void JumpButton(Canvas& c) {
  ButtonDisc(c);
  c.Fill(Polygon({{0.5f, 0.22f}, {0.72f, 0.48f}, {0.58f, 0.48f}, {0.58f, 0.74f}, {0.42f, 0.74f}, {0.42f, 0.48f},
                  {0.28f, 0.48f}}),
         kWhite);
}

void HintButton(Canvas& c) {
  ButtonDisc(c);
  c.Fill(Circle(0.5f, 0.42f, 0.17f), kAccent);  // a light bulb
  // The neck starts inside the bulb's circle. Both are opaque and of one colour, so the overlap
  // leaves no seam.
  c.Fill(Polygon({{0.39f, 0.50f}, {0.61f, 0.50f}, {0.57f, 0.64f}, {0.43f, 0.64f}}), kAccent);
  c.Fill(RoundRect(0.43f, 0.66f, 0.57f, 0.70f, 0.01f), kWhite);
  c.Fill(RoundRect(0.44f, 0.72f, 0.56f, 0.76f, 0.01f), kWhite);
  c.Fill(Circle(0.45f, 0.37f, 0.05f), WithAlpha(kWhite, 0.7f));
}

void SettingsIcon(Canvas& c) {
  ButtonDisc(c);
  Shape cog = Circle(0.5f, 0.5f, 0.22f);
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * kPi / 4;
    // Each tooth is a spoke from the centre. With its round end it reaches 0.29 + 0.045 = 0.335,
    // well past the disc's 0.22.
    cog = Union(cog, Segment(0.5f, 0.5f, 0.5f + std::cos(a) * 0.29f, 0.5f + std::sin(a) * 0.29f, 0.09f));
  }
  // The hole is cut from the finished union, so it goes through the spokes too and shows the
  // button disc behind.
  c.Fill(Minus(cog, Circle(0.5f, 0.5f, 0.09f)), kWhite);
}

void CloseButton(Canvas& c) {
  ButtonDisc(c);
  c.Fill(Segment(0.33f, 0.33f, 0.67f, 0.67f, 0.09f), kWhite);
  c.Fill(Segment(0.67f, 0.33f, 0.33f, 0.67f, 0.09f), kWhite);
}

// Draws one outline three times: shifted as a shadow, whole in a darker tone, then shrunk in the
// key's colour, which leaves the dark tone as a rim.
void Key(Canvas& c, Rgba colour) {
  Rgba dark{colour.r * 0.55f, colour.g * 0.55f, colour.b * 0.55f, 1};
  Shape bow = Minus(Circle(0.3f, 0.5f, 0.2f), Circle(0.3f, 0.5f, 0.08f));
  Shape shaft = RoundRect(0.45f, 0.45f, 0.9f, 0.55f, 0.02f);
  Shape bits = Union(RoundRect(0.72f, 0.55f, 0.78f, 0.68f, 0.01f), RoundRect(0.82f, 0.55f, 0.88f, 0.72f, 0.01f));
  Shape key = Union(Union(bow, shaft), bits);
  // Subtracting from the point moves the shape the other way, so this shadow falls right and down.
  // Capturing `key` by reference is fine because Fill doesn't keep the shape after it returns.
  c.Fill([&](float x, float y) { return key(x - 0.01f, y - 0.02f); }, kShade);
  c.Fill(key, dark);
  // A point counts only if it is still in the key when moved 0.012 both ways along the diagonal.
  // That trims 0.012 from the upright and level edges, including those on the right and below.
  c.Fill([&](float x, float y) { return key(x + 0.012f, y + 0.012f) && key(x - 0.012f, y - 0.012f); }, colour);
  c.Fill(Circle(0.24f, 0.42f, 0.04f), WithAlpha(kWhite, 0.6f));
}

void MusicNote(Canvas& c) {
  c.Fill(Circle(0.36f, 0.68f, 0.09f), kWhite);
  c.Fill(Circle(0.64f, 0.62f, 0.09f), kWhite);
  c.Fill(RoundRect(0.41f, 0.28f, 0.45f, 0.68f, 0.01f), kWhite);
  c.Fill(RoundRect(0.69f, 0.22f, 0.73f, 0.62f, 0.01f), kWhite);
  c.Fill(Polygon({{0.41f, 0.28f}, {0.73f, 0.22f}, {0.73f, 0.31f}, {0.41f, 0.37f}}), kWhite);
}

void Speaker(Canvas& c) {
  c.Fill(Polygon({{0.24f, 0.42f}, {0.36f, 0.42f}, {0.52f, 0.28f}, {0.52f, 0.72f}, {0.36f, 0.58f}, {0.24f, 0.58f}}),
         kWhite);
  // The cut-out rectangle removes the ring left of x = 0.56, leaving only the arc that opens away
  // from the speaker. The next ring is cut the same way.
  c.Fill(Minus(Ring(0.52f, 0.5f, 0.16f, 0.04f), Polygon({{0.0f, 0.0f}, {0.56f, 0.0f}, {0.56f, 1.0f}, {0.0f, 1.0f}})),
         kWhite);
  c.Fill(Minus(Ring(0.52f, 0.5f, 0.26f, 0.04f), Polygon({{0.0f, 0.0f}, {0.58f, 0.0f}, {0.58f, 1.0f}, {0.0f, 1.0f}})),
         kWhite);
}

void Phone(Canvas& c) {
  // The screen is a real gap in the white body, so the button disc shows through it.
  c.Fill(Minus(RoundRect(0.36f, 0.24f, 0.64f, 0.76f, 0.05f), RoundRect(0.40f, 0.30f, 0.60f, 0.66f, 0.01f)), kWhite);
  c.Fill(Circle(0.5f, 0.71f, 0.025f), kWhite);
  // s mirrors the lines about x = 0.5: they stand at 0.28 and 0.72, then shorter ones at 0.20 and
  // 0.80.
  for (float s : {-1.0f, 1.0f}) {  // shaking lines
    c.Fill(Segment(0.5f + s * 0.22f, 0.38f, 0.5f + s * 0.22f, 0.62f, 0.035f), kWhite);
    c.Fill(Segment(0.5f + s * 0.30f, 0.42f, 0.5f + s * 0.30f, 0.58f, 0.035f), kWhite);
  }
}

void Headphones(Canvas& c) {
  // The band over the head, open below, and an ear cup at each end.
  c.Fill(Minus(Ring(0.5f, 0.54f, 0.27f, 0.06f), Polygon({{0.0f, 0.56f}, {1.0f, 0.56f}, {1.0f, 1.0f}, {0.0f, 1.0f}})),
         kWhite);
  // The cups start at y = 0.50, above the band's cut at 0.56, and are wider than the band, so they
  // hide its ends.
  c.Fill(RoundRect(0.20f, 0.50f, 0.34f, 0.74f, 0.05f), kWhite);
  c.Fill(RoundRect(0.66f, 0.50f, 0.80f, 0.74f, 0.05f), kWhite);
}

// A preference toggle: the symbol on a disc, crossed out when off.
void Toggle(Canvas& c, void (*symbol)(Canvas&), bool on) {
  ButtonDisc(c);
  symbol(c);
  if (!on) {
    // The white stroke below is narrower, so red shows 0.03 wide on each side of it. Both must
    // come after the symbol to cross it out.
    c.Fill(Segment(0.25f, 0.25f, 0.75f, 0.75f, 0.11f), {0.85f, 0.2f, 0.2f, 1});
    c.Fill(Segment(0.25f, 0.25f, 0.75f, 0.75f, 0.05f), kWhite);
  }
}

void TutorialHand(Canvas& c) {
  // A hand pointing up with its index finger, as if about to drag the stick.
  Shape palm = RoundRect(0.30f, 0.48f, 0.74f, 0.88f, 0.10f);
  Shape index = Segment(0.40f, 0.14f, 0.40f, 0.55f, 0.13f);
  Shape fingers = Union(Segment(0.52f, 0.42f, 0.52f, 0.56f, 0.12f),
                        Union(Segment(0.63f, 0.45f, 0.63f, 0.58f, 0.11f), Segment(0.72f, 0.52f, 0.72f, 0.62f, 0.10f)));
  Shape thumb = Segment(0.24f, 0.56f, 0.33f, 0.72f, 0.12f);
  // Joined before any filling, so the shadow, outline and skin each treat the hand as one shape
  // and no outline appears where the parts overlap.
  Shape hand = Union(Union(palm, index), Union(fingers, thumb));
  c.Fill([&](float x, float y) { return hand(x - 0.015f, y - 0.02f); }, kShade);
  c.Fill(hand, kInk);
  // Shrinks the hand by the same diagonal test as in Key, leaving the ink layer visible as an
  // outline.
  c.Fill([&](float x, float y) { return hand(x + 0.018f, y + 0.018f) && hand(x - 0.018f, y - 0.018f); },
         {1.0f, 0.87f, 0.74f, 1});
  c.Fill(Ring(0.40f, 0.12f, 0.12f, 0.025f), WithAlpha(kAccent, 0.9f));  // the touch
}

void SliderTrack(Canvas& c) {
  float h = c.height();
  // On the 256 x 32 picture h is 0.125, so sizes are taken as shares of h. The radius is half the
  // bar's height, which makes the ends half circles.
  c.Fill(RoundRect(0.0f, h * 0.3f, 1.0f, h * 0.7f, h * 0.2f), WithAlpha(kInk, 0.6f));
  c.Fill(RoundRect(0.004f, h * 0.36f, 0.996f, h * 0.64f, h * 0.14f), {0.55f, 0.58f, 0.64f, 1});
}

void SliderKnob(Canvas& c) {
  c.Fill(Circle(0.5f, 0.53f, 0.46f), kShade);
  c.Fill(Circle(0.5f, 0.5f, 0.44f), kAccent);
  c.Fill(Circle(0.5f, 0.5f, 0.30f), WithAlpha(kWhite, 0.35f));
}

void Panel(Canvas& c) {
  float h = c.height();
  c.Fill(RoundRect(0.0f, 0.0f, 1.0f, h, 0.06f), {0.07f, 0.08f, 0.11f, 0.88f});
  // The inset and the drop in radius are both 0.01, which keeps the border even around the
  // corners.
  c.Fill(Minus(RoundRect(0.0f, 0.0f, 1.0f, h, 0.06f), RoundRect(0.01f, 0.01f, 0.99f, h - 0.01f, 0.05f)),
         WithAlpha(kWhite, 0.5f));
}

// One row of the table in main: the file name without its extension, the size in pixels, and the
// painter. std::function lets plain functions and lambdas that capture a colour share the table.
struct Picture {
  const char* name;
  int w, h;
  std::function<void(Canvas&)> draw;
};

}  // namespace

// Exits with 2 for wrong arguments, 1 when a picture can't be written and 0 when all are done, so
// a build step can tell failure from success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_sprites OUT_DIR\n");
    return 2;
  }
  std::string out = argv[1];
  const Rgba red{0.88f, 0.22f, 0.2f, 1}, blue{0.25f, 0.48f, 0.92f, 1}, green{0.3f, 0.75f, 0.32f, 1},
      yellow{0.98f, 0.85f, 0.25f, 1}, gold{0.9f, 0.7f, 0.25f, 1}, silver{0.78f, 0.8f, 0.84f, 1};
  const std::vector<Picture> pictures = {
      {"joystick_base", 256, 256, JoystickBase},
      {"joystick_handle", 128, 128, JoystickHandle},
      {"joystick_inner_idle", 256, 256, [](Canvas& c) { JoystickInner(c, false); }},
      {"joystick_inner_selected", 256, 256, [](Canvas& c) { JoystickInner(c, true); }},
      {"run_field", 192, 128, RunField},
      {"jump_button", 128, 128, JumpButton},
      {"hint_button", 128, 128, HintButton},
      {"settings_icon", 128, 128, SettingsIcon},
      {"close_button", 128, 128, CloseButton},
      {"key_red", 128, 128, [=](Canvas& c) { Key(c, red); }},
      {"key_blue", 128, 128, [=](Canvas& c) { Key(c, blue); }},
      {"key_green", 128, 128, [=](Canvas& c) { Key(c, green); }},
      {"key_yellow", 128, 128, [=](Canvas& c) { Key(c, yellow); }},
      {"key_gold", 128, 128, [=](Canvas& c) { Key(c, gold); }},
      {"key_silver", 128, 128, [=](Canvas& c) { Key(c, silver); }},
      {"music_on", 128, 128, [](Canvas& c) { Toggle(c, MusicNote, true); }},
      {"music_off", 128, 128, [](Canvas& c) { Toggle(c, MusicNote, false); }},
      {"sound_on", 128, 128, [](Canvas& c) { Toggle(c, Speaker, true); }},
      {"sound_off", 128, 128, [](Canvas& c) { Toggle(c, Speaker, false); }},
      {"vibration_on", 128, 128, [](Canvas& c) { Toggle(c, Phone, true); }},
      {"vibration_off", 128, 128, [](Canvas& c) { Toggle(c, Phone, false); }},
      {"headphones_on", 128, 128, [](Canvas& c) { Toggle(c, Headphones, true); }},
      {"headphones_off", 128, 128, [](Canvas& c) { Toggle(c, Headphones, false); }},
      {"tutorial_hand", 128, 128, TutorialHand},
      {"slider_track", 256, 32, SliderTrack},
      {"slider_knob", 64, 64, SliderKnob},
      {"panel", 256, 192, Panel},
  };
  for (const auto& p : pictures) {
    // A new, fully transparent canvas for each picture, so nothing carries over from the one
    // before.
    Canvas c(p.w, p.h);
    p.draw(c);
    std::string file = out + "/" + p.name + ".png";
    // The output folder must already exist, as nothing here creates it. The first failure ends the
    // run, and pictures already written stay on disk.
    if (!c.Save(file)) {
      std::fprintf(stderr, "draw_sprites: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
