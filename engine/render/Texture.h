#pragma once
// Pictures: CPU images (RGBA8), textures by name and size, render targets and sprites.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Geometry.h"

namespace Engine {

// A fresh number from a process-wide counter, for content that a backend keeps a copy of: a
// version unique across objects tells it when that copy is out of date.
std::uint64_t NextContentVersion();

// RGBA, 8 bits a channel, rows from the top of the picture down (as image files store them).
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  PixelImage() = default;
  PixelImage(int w, int h, Color fill = Color::Clear());
  bool Empty() const { return width <= 0 || height <= 0; }
  // x from the left, y from the top. Out of range reads clear and writes nothing.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // For frame buffers that read bottom row first.
  void FlipVertically();
  // Each pixel repeated factor x factor times; factor below 1 counts as 1.
  PixelImage Upscaled(int factor) const;
};

// What a sample outside 0..1 reads: the edge pixels (Clamp), or the picture again (Repeat), as a
// tiled facade wants.
enum class TextureWrapMode { Clamp, Repeat };

class Texture {
 public:
  Texture(std::string name, int width, int height) : name_(std::move(name)), width_(width), height_(height) {}
  virtual ~Texture() = default;
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Changes whenever the pixels may have changed (any write access).
  std::uint64_t Version() const { return version_; }
  TextureWrapMode WrapMode() const { return wrapMode_; }
  void SetWrapMode(TextureWrapMode mode) { wrapMode_ = mode; }

 protected:
  void Touch() { version_ = NextContentVersion(); }

  std::string name_;
  int width_, height_;
  std::uint64_t version_ = NextContentVersion();
  TextureWrapMode wrapMode_ = TextureWrapMode::Clamp;
};

// A texture that keeps its pixels on the CPU side.
class Texture2D : public Texture {
 public:
  Texture2D(int width, int height, std::string name = {});
  Color GetPixel(int x, int y) const { return image_.GetPixel(x, y); }
  void SetPixel(int x, int y, Color c) {
    Touch();
    image_.SetPixel(x, y, c);
  }
  const PixelImage& Pixels() const { return image_; }
  PixelImage& Pixels() {
    Touch();
    return image_;
  }

 private:
  PixelImage image_;
};

// A target a camera or a filter draws into. The headless backend leaves its pixels as they are.
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, std::string name = {});
  const PixelImage& Pixels() const { return image_; }
  PixelImage& Pixels() {
    Touch();
    return image_;
  }

 private:
  PixelImage image_;
};

// A rectangle of a texture shown as a flat picture in the world or in the interface.
class Sprite {
 public:
  // rect in texture pixels; pivot normalised within the rect (0.5, 0.5 is the centre).
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                        float pixelsPerUnit = 100.0f);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
  Rect GetRect() const { return rect_; }
  Vector2 Pivot() const { return pivot_; }
  float PixelsPerUnit() const { return pixelsPerUnit_; }
  // Local-space box of the picture (z extent 0), with the pivot at the origin.
  Bounds LocalBounds() const;

 private:
  std::string name_;
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_ = 100;
};

}  // namespace Engine
