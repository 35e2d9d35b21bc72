#pragma once
// The interface font: DejaVu Sans, found through fontconfig and read with stb_truetype. Texts are
// measured with it whether or not a window draws them, so headless and windowed layouts agree;
// the desktop renderer rasterises its glyphs from the same file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Vector.h"

namespace Engine {

// One line of laid-out text: the bytes it covers and its width in pixels.
struct TextLine {
  std::string_view text;
  float width = 0;
};

// Text broken at newlines and measured at a size. lineHeight already includes the line spacing.
struct TextLayout {
  std::vector<TextLine> lines;
  float ascent = 0;      // baseline below the top of a line
  float lineHeight = 0;  // from one baseline to the next
  Vector2 size;          // widest line, and the first line's height plus the spaced rest
};

class Font {
 public:
  struct Glyph {
    int width = 0, height = 0;
    int xOffset = 0, yOffset = 0;  // of the bitmap's top-left from the pen on the baseline (y down)
    float advance = 0;
    std::vector<std::uint8_t> alpha;  // width x height coverage, rows from the top
  };

  // DejaVu Sans through fontconfig, loaded once. Null when there is no such font (logged once);
  // texts then fall back to an estimate from character counts.
  static const Font* Default();
  // Large CJK collections are tens of megabytes; DejaVu Sans is under one.
  static constexpr std::uint64_t MaxFileBytes = 64ull << 20;
  // Reads a TrueType file (a regular file of at most MaxFileBytes); null with the reason.
  static std::unique_ptr<Font> Load(const std::string& path, std::string& error);
  // The file fontconfig gives for a family name; empty when it knows none.
  static std::string FindFile(const std::string& family);

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Path() const { return path_; }
  // Sizes are em sizes in pixels, as a text's font size is.
  float Ascent(float size) const;
  float Descent(float size) const;  // below the baseline, negative
  float LineHeight(float size) const;
  // The pen's advance from one character to the next, kerning included (next 0 for none).
  float Advance(char32_t c, char32_t next, float size) const;
  float LineWidth(std::string_view utf8, float size) const;
  Glyph Rasterize(char32_t c, float size) const;
  bool HasGlyph(char32_t c) const;

  TextLayout Layout(std::string_view utf8, float size, float lineSpacing) const;

  // Decodes one UTF-8 character at pos and moves past it; bad bytes read as U+FFFD.
  static char32_t NextCodepoint(std::string_view utf8, std::size_t& pos);

 private:
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace Engine
