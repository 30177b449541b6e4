/*
 * Loads a TrueType font and turns its characters, on first use, into distance-field pictures
 * packed into one shared atlas. Get does that work and caches the result; Width and Wrap measure
 * through Get, so laying out text also fills the atlas. Measures are kept at kBakeSize pixels and
 * scaled to the wanted size at the end. After new glyphs are drawn, TakeDirty tells the caller
 * once that the atlas has changed.
 */
#include "desktop/font.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#ifndef SNEAKOUT_FONT_FILE
#define SNEAKOUT_FONT_FILE ""
#endif

namespace desktop {

std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned char c = s[i];
    // The lead byte's top bits give the number of bytes that follow, -1 if it cannot start a
    // character. For C3 A9 that is 1, and the bits join as (0x03 << 6) | 0x29 = 0xE9.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= n) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = s[i + static_cast<size_t>(k)];
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out += U'\uFFFD';
      // Only the lead byte is skipped, so the bytes after it are read again on their own: E2 41 42
      // gives U+FFFD, A, B.
      ++i;
      continue;
    }
    out += cp;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

struct Font::Impl {
  // info points into these bytes, so they must not be changed or freed while the font is in use.
  std::vector<unsigned char> file;
  stbtt_fontinfo info{};
};

Font::~Font() = default;

std::unique_ptr<Font> Font::LoadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the font";
    return nullptr;
  }
  std::unique_ptr<Font> f(new Font());
  f->impl_ = std::make_unique<Impl>();
  f->impl_->file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const unsigned char* data = f->impl_->file.data();
  // The empty check comes first so that no header is read from a file without bytes.
  if (f->impl_->file.empty() || !stbtt_InitFont(&f->impl_->info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
    error = path + ": not a TrueType font";
    return nullptr;
  }
  f->path_ = path;
  f->scale_ = stbtt_ScaleForPixelHeight(&f->impl_->info, kBakeSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&f->impl_->info, &ascent, &descent, &gap);
  f->ascent_ = static_cast<float>(ascent) * f->scale_;
  // The descent is negative in the font's units, so subtracting it adds the part below the
  // baseline.
  f->lineHeight_ = static_cast<float>(ascent - descent + gap) * f->scale_;
  f->atlas_.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
  return f;
}

std::unique_ptr<Font> Font::LoadDefault(std::string& error) {
  std::vector<std::string> candidates;
  if (const char* env = std::getenv("SNEAKOUT_FONT"); env && *env) candidates.emplace_back(env);
  if (*SNEAKOUT_FONT_FILE) candidates.emplace_back(SNEAKOUT_FONT_FILE);
  candidates.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  candidates.emplace_back("/usr/share/fonts/TTF/DejaVuSans.ttf");
  std::string tried;
  // The first candidate that loads wins. One that fails, even the path from SNEAKOUT_FONT, just
  // passes the turn to the next, and its own reason is dropped.
  for (const auto& c : candidates) {
    std::string why;
    if (auto f = LoadFile(c, why)) return f;
    tried += (tried.empty() ? "" : ", ") + c;
  }
  error = "no font found (looked at " + tried + "; install fonts-dejavu-core or set SNEAKOUT_FONT)";
  return nullptr;
}

bool Font::Has(char32_t cp) const {
  // Glyph index 0 means that the font lacks the character. Spaces and newlines count as present
  // without being looked up.
  return cp == U' ' || cp == U'\n' || stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0;
}

const Glyph& Font::Get(char32_t cp) {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  if (!Has(cp)) {
    char32_t fallback = Has(U'\uFFFD') ? U'\uFFFD' : U'?';
    // The copy shares the fallback's place in the atlas and is cached under the missing character,
    // so the search is done once.
    Glyph g = Get(fallback);
    g.present = false;
    return glyphs_[cp] = g;
  }
  Glyph g;
  g.present = true;
  int advance = 0, lsb = 0;
  stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &advance, &lsb);
  g.advance = static_cast<float>(advance) * scale_;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  // 128 on the edge, 16 steps of distance per pixel: kPadding pixels of field either side.
  unsigned char* field = stbtt_GetCodepointSDF(&impl_->info, scale_, static_cast<int>(cp), kPadding, 128, 128.0f / kPadding,
                                               &w, &h, &xoff, &yoff);
  if (field) {
    // Glyphs fill rows from left to right, one pixel apart. One that would cross the right edge
    // starts a new row below the tallest glyph of the current row.
    if (penX_ + w + 1 > kAtlasSize) {
      penX_ = 1;
      penY_ += rowH_ + 1;
      rowH_ = 0;
    }
    // A glyph with no room left below is still cached with its advance, but gets no picture.
    if (penY_ + h + 1 <= kAtlasSize) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          atlas_[static_cast<size_t>(penY_ + y) * kAtlasSize + static_cast<size_t>(penX_ + x)] = field[y * w + x];
      g.x = penX_, g.y = penY_, g.w = w, g.h = h;
      g.left = static_cast<float>(xoff);
      g.top = static_cast<float>(yoff);
      penX_ += w + 1;
      rowH_ = std::max(rowH_, h);
      dirty_ = true;
    }
    stbtt_FreeSDF(field, nullptr);
  }
  return glyphs_[cp] = g;
}

float Font::Kerning(char32_t a, char32_t b) const {
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b))) *
         scale_;
}

float Font::Width(const std::u32string& line, float size) {
  float w = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    w += Get(line[i]).advance;
    // Kerning belongs to a pair, so the last character adds none.
    if (i + 1 < line.size()) w += Kerning(line[i], line[i + 1]);
  }
  return w * size / kBakeSize;
}

std::vector<std::u32string> Font::Wrap(const std::string& text, float size, float maxWidth) {
  std::vector<std::u32string> lines;
  std::u32string all = DecodeUtf8(text);
  size_t start = 0;
  while (true) {
    size_t nl = all.find(U'\n', start);
    std::u32string para = all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
    for (auto& c : para)
      if (c == U'\t') c = U' ';
    // A maxWidth of zero or less turns wrapping off. A paragraph that fits is kept as it is, runs
    // of spaces included.
    if (maxWidth <= 0 || Width(para, size) <= maxWidth) {
      lines.push_back(para);
    } else {
      std::u32string line;
      size_t i = 0;
      while (i < para.size()) {
        size_t sp = para.find(U' ', i);
        std::u32string word = para.substr(i, sp == std::u32string::npos ? std::u32string::npos : sp - i);
        i = sp == std::u32string::npos ? para.size() : sp + 1;
        if (word.empty()) continue;
        std::u32string tryLine = line.empty() ? word : line + U" " + word;
        // Greedy filling: if "one two" fits but "one two three" does not, "three" starts the next
        // line. A word wider than maxWidth gets a line to itself, unbroken.
        if (!line.empty() && Width(tryLine, size) > maxWidth) {
          lines.push_back(line);
          line = word;
        } else {
          line = tryLine;
        }
      }
      lines.push_back(line);
    }
    if (nl == std::u32string::npos) break;
    // Text that ends in a newline yields a last, empty line.
    start = nl + 1;
  }
  return lines;
}

// Asking clears the flag, so a caller that gets true must use the atlas then.
bool Font::TakeDirty() {
  bool d = dirty_;
  dirty_ = false;
  return d;
}

}  // namespace desktop
