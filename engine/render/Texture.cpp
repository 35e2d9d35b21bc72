/*
 * Keeps pictures as RGBA bytes on the CPU and wraps them in textures and sprites. PixelImage does
 * the pixel work, and the two texture classes clamp negative sizes the same way it does, so their
 * reported size matches their image. Version numbers come from one counter shared by the textures.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Engine {

std::uint64_t NextContentVersion() {
  // Atomic, so calls from several threads get different numbers. The first one handed out is 1,
  // which leaves 0 free.
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

namespace {

// Clamps before scaling, so the result fits a byte, and rounds to nearest: 0.5 gives 127.5 and is
// stored as 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }

}  // namespace

PixelImage::PixelImage(int w, int h, Color fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
  // Widened before multiplying, so a large picture does not overflow int.
  rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  const std::uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (std::size_t i = 0; i < rgba.size(); i += 4) std::copy(px, px + 4, rgba.begin() + static_cast<std::ptrdiff_t>(i));
}

Color PixelImage::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  // Four bytes a pixel, row by row: in a picture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) *
  // 4 = 36.
  const std::uint8_t* p =
      &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void PixelImage::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t* p =
      &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
  p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
}

void PixelImage::FlipVertically() {
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  // Swaps rows from the outside in; with an odd height the middle row stays where it is.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(top)),
                     rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(top + 1)),
                     rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(bottom)));
}

PixelImage PixelImage::Upscaled(int factor) const {
  if (factor <= 1) return *this;
  PixelImage out;
  out.width = width * factor;
  out.height = height * factor;
  out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y) {
    const std::uint8_t* src = &rgba[static_cast<std::size_t>(y / factor) * static_cast<std::size_t>(width) * 4];
    std::uint8_t* dst = &out.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) * 4];
    // Integer division picks the source pixel: with a factor of 2, columns 0 and 1 both copy
    // source column 0.
    for (int x = 0; x < out.width; ++x) std::copy(src + (x / factor) * 4, src + (x / factor) * 4 + 4, dst + x * 4);
  }
  return out;
}

Texture2D::Texture2D(int width, int height, std::string name)
    : Texture(std::move(name), std::max(width, 0), std::max(height, 0)), image_(width, height, Color::White()) {}

RenderTexture::RenderTexture(int width, int height, std::string name)
    : Texture(std::move(name), std::max(width, 0), std::max(height, 0)), image_(width, height) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
  auto s = std::make_shared<Sprite>();
  if (texture) s->name_ = texture->Name();
  s->texture_ = std::move(texture);
  s->rect_ = rect;
  s->pivot_ = pivot;
  // Zero or a negative value falls back to 100, so LocalBounds can divide by it.
  s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
  return s;
}

Bounds Sprite::LocalBounds() const {
  Vector3 size{std::fabs(rect_.width) / pixelsPerUnit_, std::fabs(rect_.height) / pixelsPerUnit_, 0};
  // The centre is offset from the pivot: with pivot (0, 0) and a width of 2, the box runs from 0
  // to 2 and its centre is at x = 1.
  Vector3 centre{(0.5f - pivot_.x) * size.x, (0.5f - pivot_.y) * size.y, 0};
  return Bounds(centre, size);
}

}  // namespace Engine
