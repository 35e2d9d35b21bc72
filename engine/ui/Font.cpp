/*
 * Measures and rasterises text from one TrueType file held in memory. Loading hands the bytes to
 * stb_truetype, which reads from them for as long as the font lives. Metrics stay in the font's
 * own units and are scaled to pixels by the em size on each call, so one loaded font serves any
 * size. Layout splits a text at newlines and adds up the kerned advances of its decoded
 * characters; the shared default font is found by family name through fontconfig.
 */
#include "engine/ui/Font.h"

#include <fontconfig/fontconfig.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"

namespace Engine {

struct Font::Impl {
  // info points into these bytes instead of copying them, so they must not change or move once
  // stbtt_InitFont has run.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  float Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&info, size); }
};

// Defined here because the unique_ptr to Impl can only be destroyed where Impl is complete.
Font::~Font() = default;

std::string Font::FindFile(const std::string& family) {
  std::string path;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (pattern) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      FcChar8* found = nullptr;
      // fontconfig always answers with some font; only take it if it is the family asked for.
      if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
          FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
          family == reinterpret_cast<const char*>(found))
        path = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return path;
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string& error) {
  std::string reason;
  auto bytes = ReadWholeFile(path, &reason, MaxFileBytes);
  if (!bytes) {
    // An empty reason from the read is reported as a missing file.
    error = "cannot open " + path + ": " + (reason.empty() ? std::string("No such file or directory") : reason);
    return nullptr;
  }
  std::unique_ptr<Font> font(new Font);
  font->impl_ = std::make_unique<Impl>();
  Impl& f = *font->impl_;
  f.data.assign(bytes->begin(), bytes->end());
  // Index 0 takes the first font of a collection. An empty file gets -1 without stb_truetype
  // looking at it, as there are no header bytes to read.
  int offset = f.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(f.data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset)) {
    error = path + " is not a TrueType font";
    return nullptr;
  }
  stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.lineGap);
  font->path_ = path;
  return font;
}

const Font* Font::Default() {
  static std::once_flag once;
  static std::unique_ptr<Font> font;
  // A failure is remembered too: later calls return null without searching or logging again. The
  // preset error is the one logged when no path is found; a failing Load replaces it.
  std::call_once(once, [] {
    std::string path = FindFile("DejaVu Sans");
    std::string error = "fontconfig knows no \"DejaVu Sans\" (Debian package fonts-dejavu-core)";
    if (!path.empty()) font = Load(path, error);
    if (!font) Log::Warning("Font: {0}; texts are measured by estimate and not drawn", error);
  });
  return font.get();
}

float Font::Ascent(float size) const { return static_cast<float>(impl_->ascent) * impl_->Scale(size); }
float Font::Descent(float size) const { return static_cast<float>(impl_->descent) * impl_->Scale(size); }
float Font::LineHeight(float size) const {
  // descent is negative, so subtracting it adds the depth below the baseline. With 1000 units to
  // the em, 800 - (-200) + 100 = 1100 units, which is 22 pixels at size 20.
  return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * impl_->Scale(size);
}

// Glyph index 0 is the font's missing-glyph entry.
bool Font::HasGlyph(char32_t c) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c)) != 0; }

float Font::Advance(char32_t c, char32_t next, float size) const {
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(c), &advance, &bearing);
  if (next) advance += stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(c), static_cast<int>(next));
  return static_cast<float>(advance) * impl_->Scale(size);
}

float Font::LineWidth(std::string_view utf8, float size) const {
  float width = 0;
  std::size_t pos = 0;
  // Decodes one character ahead so that each advance can include the kerning with its successor.
  // The last character gets next 0, hence no kerning, and a zero character ends the measuring.
  char32_t c = pos < utf8.size() ? NextCodepoint(utf8, pos) : 0;
  while (c) {
    char32_t next = pos < utf8.size() ? NextCodepoint(utf8, pos) : 0;
    width += Advance(c, next, size);
    c = next;
  }
  return width;
}

Font::Glyph Font::Rasterize(char32_t c, float size) const {
  Glyph g;
  g.advance = Advance(c, 0, size);
  float scale = impl_->Scale(size);
  int w = 0, h = 0, xo = 0, yo = 0;
  unsigned char* bitmap = stbtt_GetCodepointBitmap(&impl_->info, scale, scale, static_cast<int>(c), &w, &h, &xo, &yo);
  // A character without an outline, such as a space, yields no bitmap; the glyph then has its
  // advance and an empty alpha.
  if (bitmap) {
    g.width = w, g.height = h, g.xOffset = xo, g.yOffset = yo;
    g.alpha.assign(bitmap, bitmap + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    stbtt_FreeBitmap(bitmap, nullptr);
  }
  return g;
}

TextLayout Font::Layout(std::string_view utf8, float size, float lineSpacing) const {
  TextLayout layout;
  layout.ascent = Ascent(size);
  float natural = LineHeight(size);
  layout.lineHeight = natural * lineSpacing;
  std::size_t start = 0;
  // Runs at least once, so an empty text still has one line, and a trailing newline adds an empty
  // last line. The lines are views into utf8, whose bytes must outlive the layout.
  while (true) {
    std::size_t end = utf8.find('\n', start);
    std::string_view line = utf8.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    TextLine l{line, LineWidth(line, size)};
    layout.size.x = std::max(layout.size.x, l.width);
    layout.lines.push_back(l);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // The spacing applies between lines, not to the first: three lines of natural height 20 at
  // spacing 1.5 give 20 + 2 * 30 = 80.
  layout.size.y = natural + static_cast<float>(layout.lines.size() - 1) * layout.lineHeight;
  return layout;
}

char32_t Font::NextCodepoint(std::string_view s, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b = byte(pos++);
  if (b < 0x80) return b;
  int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0) return 0xFFFD;
  // Keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 continuation bytes. C3 A9 gives 3,
  // then 3 << 6 | 0x29 = 0xE9.
  char32_t c = b & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    // pos stays on the byte that broke the sequence, so the next call decodes it as a start of its
    // own.
    if (pos >= s.size() || (byte(pos) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(pos++) & 0x3F);
  }
  return c;
}

}  // namespace Engine
