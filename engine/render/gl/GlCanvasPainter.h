#pragma once
// Draws the screen-space canvases over the cameras' picture: images (simple, sliced, filled,
// preserve aspect) and texts from a glyph atlas of the interface font, with canvas-group alpha.
// Root canvases go lowest sorting order first; within one, parents before children and earlier
// siblings before later ones, the order in which the event system finds the topmost graphic.
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlResources.h"

namespace Engine {
class World;
class GameObject;
class Image;
class Text;
class Font;
}  // namespace Engine

namespace Engine::Gl {

// Glyphs of the interface font at pixel sizes, packed in rows into one coverage texture as they
// are first drawn. When it fills up it starts afresh.
class GlyphAtlas {
 public:
  struct Entry {
    int width = 0, height = 0, xOffset = 0, yOffset = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };
  GlyphAtlas();
  ~GlyphAtlas();
  // Null when the glyph has no picture (a space) or the atlas had no room.
  const Entry* Find(const Font& font, char32_t c, int pixelSize);
  GLuint Texture() const { return texture_; }
  static constexpr int kSize = 1024;

 private:
  void Clear();
  GLuint texture_ = 0;
  std::map<std::pair<char32_t, int>, Entry> glyphs_;
  int penX_ = 1, penY_ = 1, rowHeight_ = 0;
};

class CanvasPainter {
 public:
  CanvasPainter(Program& unlit, TextureCache& textures, StreamBuffer& stream);
  // Returns the draw calls made.
  int Paint(World& world, int screenWidth, int screenHeight);

 private:
  void Visit(GameObject* go);
  void AddImage(const Image& image);
  void AddText(const Text& text);
  void Flush();
  void SetTexture(GLuint texture);

  Program& unlit_;
  TextureCache& textures_;
  StreamBuffer& stream_;
  GlyphAtlas glyphs_;
  std::vector<Vertex> batch_;
  GLuint batchTexture_ = 0;
  int drawCalls_ = 0;
};

}  // namespace Engine::Gl
