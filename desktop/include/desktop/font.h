#pragma once
// The game's font: a TrueType file from the system's fonts (DejaVu Sans, Debian's
// fonts-dejavu-core) rasterised by stb_truetype into one atlas of signed distance fields, so
// one picture of each glyph serves every size and gives outlines for free. Glyphs are baked the
// first time a text uses them; the renderer uploads the atlas again when it grew.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace desktop {

// The code points of UTF-8 text. A malformed byte becomes U+FFFD, never a crash.
std::u32string DecodeUtf8(const std::string& text);

struct Glyph {
  // Where the glyph's field sits in the atlas, in atlas pixels (0 size for a blank glyph).
  int x = 0, y = 0, w = 0, h = 0;
  // Offset of the field's top left from the pen on the baseline, and the advance, in pixels of
  // the bake size (kBakeSize); multiply by size / kBakeSize.
  float left = 0, top = 0, advance = 0;
  bool present = false;  // the font has this character
};

class Font {
 public:
  static constexpr float kBakeSize = 40.0f;   // pixel height the fields are made at
  static constexpr int kPadding = 5;          // pixels of field around each glyph
  static constexpr int kAtlasSize = 1024;

  // The first readable font of: $SNEAKOUT_FONT, the build-time default, the usual Debian places.
  // Null with `error` naming where it looked.
  static std::unique_ptr<Font> LoadDefault(std::string& error);
  static std::unique_ptr<Font> LoadFile(const std::string& path, std::string& error);
  ~Font();

  const std::string& path() const { return path_; }
  // True when the font itself has a picture for the character (not the fallback box).
  bool Has(char32_t codepoint) const;
  // The glyph, baked on first use. A character the font lacks is drawn as U+FFFD or '?'.
  const Glyph& Get(char32_t codepoint);
  float Kerning(char32_t a, char32_t b) const;  // bake-size pixels
  float Ascent() const { return ascent_; }       // bake-size pixels above the baseline
  float LineHeight() const { return lineHeight_; }

  // Width in pixels of one line of text at `size` pixels.
  float Width(const std::u32string& line, float size);
  float Width(const std::string& line, float size) { return Width(DecodeUtf8(line), size); }
  // The text broken at newlines and, where a line is wider than `maxWidth` pixels, between
  // words (a word wider than the line stays whole). maxWidth <= 0: no wrapping.
  std::vector<std::u32string> Wrap(const std::string& text, float size, float maxWidth);

  // The atlas: one byte of distance per pixel (128 = the outline of the glyph).
  const std::vector<uint8_t>& atlas() const { return atlas_; }
  // Set when glyphs were added since the last call.
  bool TakeDirty();

 private:
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  float ascent_ = 0, lineHeight_ = 0, scale_ = 0;
  std::vector<uint8_t> atlas_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  int penX_ = 1, penY_ = 1, rowH_ = 0;
  bool dirty_ = true;
};

}  // namespace desktop
