#pragma once
// Full-screen filters. A component that also derives from ImageEffect, on a camera's object, is
// handed each frame the camera drew (on backends that run filters) and draws it into the target.
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace Engine {

class ImageEffect {
 public:
  virtual ~ImageEffect() = default;
  virtual void OnRenderImage(const RenderTexture& source, RenderTexture& destination) = 0;
};

class Graphics {
 public:
  // Draws source into destination through the material on the current backend; without a
  // material, a copy.
  static void Blit(const RenderTexture& source, RenderTexture& destination, const Material* material = nullptr);
  // Whether the current backend runs full-screen filters.
  static bool SupportsImageEffects();
};

}  // namespace Engine
