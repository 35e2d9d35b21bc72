/*
 * Turns the interface into batches of textured triangles and draws them with the unlit program.
 * Paint sets the GL state, then Visit walks each root canvas's object tree; AddImage and AddText
 * append vertices, already in world space, to one shared batch. SetTexture flushes that batch when
 * the texture changes, and a last Flush ends the frame. Texts take their pictures from the glyph
 * atlas, which rasterizes a character at a pixel size on first use. With the depth test off, the
 * order of the walk alone decides what covers what.
 */
#include "engine/render/gl/GlCanvasPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace Engine::Gl {

// ---- glyph atlas --------------------------------------------------------------------------------

GlyphAtlas::GlyphAtlas() {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Coverage in red reads as white with that alpha, so the interface program tints it.
  const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  Clear();
}

GlyphAtlas::~GlyphAtlas() { glDeleteTextures(1, &texture_); }

// Allocates the texture's storage as well as emptying it, so the constructor calls it too. Entry
// pointers from Find point into glyphs_ and do not outlive this call.
void GlyphAtlas::Clear() {
  std::vector<std::uint8_t> zero(static_cast<std::size_t>(kSize) * kSize, 0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  glyphs_.clear();
  // Starting at 1 leaves an empty texel at the border, so linear filtering at a glyph's edge
  // blends with zero coverage.
  penX_ = penY_ = 1;
  rowHeight_ = 0;
}

// Looks up the character at that pixel size and rasterizes it on a miss. Characters the font lacks
// get the picture of '?' under their own key. Glyphs without a picture, or too big for the atlas,
// are stored with width 0, so they return null later without being rasterized again.
const GlyphAtlas::Entry* GlyphAtlas::Find(const Font& font, char32_t c, int pixelSize) {
  auto key = std::make_pair(c, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second.width > 0 ? &it->second : nullptr;
  Font::Glyph g = font.Rasterize(font.HasGlyph(c) ? c : U'?', static_cast<float>(pixelSize));
  Entry e;
  if (g.width > 0 && g.height > 0 && g.width < kSize - 2 && g.height < kSize - 2) {
    // A row ends when the glyph and its one-texel gap do not fit: at penX_ 1000 a width of 24
    // needs 1025 of 1024 texels, so it starts a new row below the tallest glyph of this one.
    if (penX_ + g.width + 1 > kSize) {
      penX_ = 1;
      penY_ += rowHeight_ + 1;
      rowHeight_ = 0;
    }
    if (penY_ + g.height + 1 > kSize) {
      // Full: start again; the glyphs still needed come back as they are drawn.
      Clear();
      // Recurses once at most: the size check above ensures that the glyph fits an empty atlas.
      return Find(font, c, pixelSize);
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Glyph rows are packed bytes; with GL's default alignment of 4, a glyph 7 wide would be read
    // as 8 bytes a row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows from the top of the glyph go upward in the texture, so v grows toward the glyph's top.
    std::vector<std::uint8_t> flipped(g.alpha.size());
    for (int y = 0; y < g.height; ++y)
      std::copy_n(g.alpha.begin() + static_cast<std::ptrdiff_t>(y * g.width), g.width,
                  flipped.begin() + static_cast<std::ptrdiff_t>((g.height - 1 - y) * g.width));
    glTexSubImage2D(GL_TEXTURE_2D, 0, penX_, penY_, g.width, g.height, GL_RED, GL_UNSIGNED_BYTE, flipped.data());
    e.width = g.width, e.height = g.height, e.xOffset = g.xOffset, e.yOffset = g.yOffset;
    const float size = kSize;
    e.u0 = static_cast<float>(penX_) / size;
    e.v0 = static_cast<float>(penY_) / size;
    e.u1 = static_cast<float>(penX_ + g.width) / size;
    e.v1 = static_cast<float>(penY_ + g.height) / size;
    penX_ += g.width + 1;
    rowHeight_ = std::max(rowHeight_, g.height);
  }
  auto [it, added] = glyphs_.emplace(key, e);
  return it->second.width > 0 ? &it->second : nullptr;
}

// ---- canvases -----------------------------------------------------------------------------------

namespace {

// The quad a-b-c-d (corners in order around it) as two triangles.
void AddQuad(std::vector<Vertex>& out, const Matrix4x4& m, const Vector2 (&p)[4], const Vector2 (&uv)[4], Color c) {
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i : order) {
    Vector3 w = m.MultiplyPoint3x4({p[i].x, p[i].y, 0});
    out.push_back(MakeVertex(w, uv[i], c));
  }
}

// A point on the edge of the unit square, seen from centre c at an angle (radians, 0 = +x,
// counter-clockwise).
Vector2 OnSquareEdge(Vector2 c, float angle) {
  // Follows the ray to the nearest side it heads for: from (0.5, 0.5) at angle 0, t is 0.5 and the
  // point (1, 0.5). The 1e-6 limits also matter for a centre on a side: cos(pi/2) in floats is
  // slightly off zero, and dividing by it from c.x = 0 could give t = 0 and collapse the point
  // onto the centre.
  Vector2 d{std::cos(angle), std::sin(angle)};
  float t = 1e9f;
  if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
  if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
  return {c.x + d.x * t, c.y + d.y * t};
}

// The filled part of an image as triangles in the unit square.
std::vector<Vector2> FilledShape(const Image& img) {
  const float f = img.FillAmount();
  std::vector<Vector2> tri;
  auto rect = [&](float x0, float y0, float x1, float y1) {
    tri.insert(tri.end(), {{x0, y0}, {x0, y1}, {x1, y1}, {x0, y0}, {x1, y1}, {x1, y0}});
  };
  using M = Image::FillMethod;
  if (img.fillMethod == M::Horizontal) {
    // Origin 1 fills from the far side: f = 0.25 covers x from 0.75 to 1.
    if (img.fillOrigin == 1)
      rect(1 - f, 0, 1, 1);
    else
      rect(0, 0, f, 1);
    return tri;
  }
  if (img.fillMethod == M::Vertical) {
    if (img.fillOrigin == 1)
      rect(0, 1 - f, 1, 1);
    else
      rect(0, 0, 1, f);
    return tri;
  }
  // Radial fills sweep from an origin edge around a centre: a corner (90), an edge's middle (180)
  // or the middle (360).
  constexpr float kPi = 3.14159265358979f;
  Vector2 centre{0.5f, 0.5f};
  float start = 0, span = 2 * kPi;
  // The mask keeps the origin within the four-entry tables below.
  const int o = img.fillOrigin & 3;
  if (img.fillMethod == M::Radial360) {
    const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
    start = starts[o];
  } else if (img.fillMethod == M::Radial180) {
    const Vector2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
    const float starts[4] = {kPi, kPi / 2, 0, -kPi / 2};
    centre = centres[o], start = starts[o], span = kPi;
  } else {
    const Vector2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // corners from the bottom-left
    const float starts[4] = {kPi / 2, 0, -kPi / 2, kPi};
    centre = centres[o], start = starts[o], span = kPi / 2;
  }
  const float dir = img.fillClockwise ? -1.0f : 1.0f;
  // Straight edges between the square's corners, so split the sweep at every corner angle.
  const int steps = 64;
  Vector2 prev = OnSquareEdge(centre, start);
  for (int i = 1; i <= steps; ++i) {
    // The sweep takes 64 equal steps whatever its length: half of a Radial360 moves 180 / 64 =
    // 2.8125 degrees a step, and f = 0 gives 64 triangles without area.
    float a = start + dir * span * f * static_cast<float>(i) / steps;
    Vector2 next = OnSquareEdge(centre, a);
    // Swapping the last two corners gives both directions the same clockwise winding as the
    // rectangles above.
    if (dir < 0)
      tri.insert(tri.end(), {centre, prev, next});
    else
      tri.insert(tri.end(), {centre, next, prev});
    prev = next;
  }
  return tri;
}

}  // namespace

CanvasPainter::CanvasPainter(Program& unlit, TextureCache& textures, StreamBuffer& stream)
    : unlit_(unlit), textures_(textures), stream_(stream) {}

void CanvasPainter::SetTexture(GLuint texture) {
  // Vertices already in the batch belong to the old texture, so they must be drawn before
  // batchTexture_ changes.
  if (texture != batchTexture_) Flush();
  batchTexture_ = texture;
}

void CanvasPainter::Flush() {
  if (batch_.empty()) return;
  glBindTexture(GL_TEXTURE_2D, batchTexture_);
  stream_.Upload(batch_);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
  ++drawCalls_;
  batch_.clear();
}

int CanvasPainter::Paint(World& world, int width, int height) {
  CanvasSystem* canvases = world.FindSystem<CanvasSystem>();
  if (!canvases) return 0;
  drawCalls_ = 0;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha uses a factor of one so that an opaque frame stays opaque: 0.5 over 1 gives 0.5 + 1 *
  // 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, width, height);
  unlit_.Use();
  // One world unit is one pixel, with the origin at the bottom left. The model matrix stays
  // identity because the vertices are transformed on the CPU, which lets different objects share a
  // draw.
  unlit_.Set("uViewProjection", Matrix4x4::Ortho(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1));
  unlit_.Set("uModel", Matrix4x4::Identity());
  unlit_.Set("uNormalMatrix", Matrix4x4::Identity());
  unlit_.Set("uColor", Color::White());
  unlit_.Set("uFogMode", 0);
  unlit_.Set("uCutAtProgress", 0);  // the world pass may have left a line's cut on
  unlit_.Set("uMainTex", 0);
  glActiveTexture(GL_TEXTURE0);
  batchTexture_ = textures_.White();
  for (Canvas* canvas : canvases->RootCanvases()) Visit(canvas->gameObject());
  Flush();
  return drawCalls_;
}

// An inactive object hides its whole subtree, while a disabled image or text is skipped alone and
// the children are still visited.
void CanvasPainter::Visit(GameObject* go) {
  if (!go->ActiveInHierarchy()) return;
  for (const auto& c : go->Components()) {
    // A switched-off canvas hides everything below it.
    if (dynamic_cast<const Canvas*>(c.get()) && !c->Enabled()) return;
    if (!c->Enabled()) continue;
    if (auto* image = dynamic_cast<const Image*>(c.get()))
      AddImage(*image);
    else if (auto* text = dynamic_cast<const Text*>(c.get()))
      AddText(*text);
  }
  Transform* t = go->transform();
  for (int i = 0; i < t->ChildCount(); ++i) Visit(t->GetChild(i)->gameObject());
}

void CanvasPainter::AddImage(const Image& image) {
  Color color = image.color;
  color.a = image.EffectiveAlpha();
  if (color.a <= 0) return;
  RectTransform* rt = image.rectTransform();
  if (!rt) return;
  GLuint texture = textures_.White();
  Rect uvRect(0, 0, 1, 1);
  if (image.sprite) {
    const auto& tex = image.sprite->GetTexture();
    texture = textures_.Get(tex);
    // Without a texture size the UVs stay at the whole 0..1 square, which avoids dividing by zero.
    // Otherwise the sprite's pixel rectangle is scaled: x 128 and width 64 in a texture 256 wide
    // give 0.5 and 0.25.
    if (tex && tex->Width() > 0 && tex->Height() > 0) {
      Rect r = image.sprite->GetRect();
      const float w = static_cast<float>(tex->Width()), h = static_cast<float>(tex->Height());
      uvRect = Rect(r.x / w, r.y / h, r.width / w, r.height / h);
    }
  }
  SetTexture(texture);
  const Rect r = image.DrawingRect();
  const Matrix4x4 m = image.transform()->LocalToWorldMatrix();
  // The same unit point goes through place and uvOf, so a partly filled image is cut off rather
  // than squeezed.
  auto place = [&](Vector2 unit) { return Vector2{r.x + unit.x * r.width, r.y + unit.y * r.height}; };
  auto uvOf = [&](Vector2 unit) {
    return Vector2{uvRect.x + unit.x * uvRect.width, uvRect.y + unit.y * uvRect.height};
  };
  // Sprites carry no borders here, so sliced and tiled images draw as simple ones.
  if (image.type == Image::Type::Filled) {
    for (Vector2 unit : FilledShape(image)) {
      Vector3 w = m.MultiplyPoint3x4({place(unit).x, place(unit).y, 0});
      batch_.push_back(MakeVertex(w, uvOf(unit), color));
    }
    return;
  }
  const Vector2 unit[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  Vector2 p[4], uv[4];
  for (int i = 0; i < 4; ++i) p[i] = place(unit[i]), uv[i] = uvOf(unit[i]);
  AddQuad(batch_, m, p, uv, color);
}

void CanvasPainter::AddText(const Text& text) {
  const Font* font = Font::Default();
  if (!font || text.text.empty()) return;
  Color color = text.color;
  color.a = text.EffectiveAlpha();
  if (color.a <= 0) return;
  RectTransform* rt = text.rectTransform();
  if (!rt) return;
  Canvas* canvas = text.canvas();
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  const float size = static_cast<float>(text.fontSize);
  // Glyphs are rasterized at their size on screen and scaled back to the rect's units: size 15 at
  // scale 1.5 is 22.5, rounded to 23, and toUnits is 15 / 23. The minimum of 1 keeps that division
  // valid.
  const int pixelSize = std::max(1, static_cast<int>(std::lround(size * scale)));
  const float toUnits = size / static_cast<float>(pixelSize);  // glyph pixels to the rect's units
  const TextLayout layout = font->Layout(text.text, size, text.lineSpacing);
  const Rect r = rt->GetRect();
  // Alignment counts row by row: 5 gives column 2 and row 1, so right and middle.
  const int a = static_cast<int>(text.alignment);
  const int column = a % 3, row = a / 3;  // left/centre/right, upper/middle/lower
  float top = row == 0 ? r.YMax() : row == 1 ? r.YMax() - (r.height - layout.size.y) * 0.5f : r.YMin() + layout.size.y;
  const Matrix4x4 m = text.transform()->LocalToWorldMatrix();
  SetTexture(glyphs_.Texture());
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const TextLine& line = layout.lines[i];
    float pen = column == 0 ? r.XMin() : column == 1 ? r.XMin() + (r.width - line.width) * 0.5f : r.XMax() - line.width;
    const float baseline = top - layout.ascent - static_cast<float>(i) * layout.lineHeight;
    std::size_t pos = 0;
    // Decodes one character ahead because Advance takes the following one too. Code point 0 marks
    // the end of the line.
    char32_t c = pos < line.text.size() ? Font::NextCodepoint(line.text, pos) : 0;
    while (c) {
      char32_t next = pos < line.text.size() ? Font::NextCodepoint(line.text, pos) : 0;
      if (const GlyphAtlas::Entry* g = glyphs_.Find(*font, c, pixelSize)) {
        const float x0 = pen + static_cast<float>(g->xOffset) * toUnits;
        // yOffset runs downward from the baseline to the glyph's top, so -10 at toUnits 0.5 puts
        // the top 5 units above the baseline.
        const float y1 = baseline - static_cast<float>(g->yOffset) * toUnits;
        const float x1 = x0 + static_cast<float>(g->width) * toUnits;
        const float y0 = y1 - static_cast<float>(g->height) * toUnits;
        const Vector2 p[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        const Vector2 uv[4] = {{g->u0, g->v0}, {g->u0, g->v1}, {g->u1, g->v1}, {g->u1, g->v0}};
        AddQuad(batch_, m, p, uv, color);
      }
      // Outside the if, so that a space, which has no entry, still moves the pen.
      pen += font->Advance(c, next, size);
      c = next;
    }
  }
}

}  // namespace Engine::Gl
