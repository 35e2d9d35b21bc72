/*
 * Passes full-screen copies and filter draws to the current render system's backend, or to a
 * temporary headless backend when there is no system.
 */
#include "engine/render/ImageEffect.h"

#include "engine/render/RenderSystem.h"

namespace Engine {

void Graphics::Blit(const RenderTexture& source, RenderTexture& destination, const Material* material) {
  if (RenderSystem* s = RenderSystem::Current()) {
    s->Backend().Blit(source, destination, material);
  } else {
    HeadlessBackend().Blit(source, destination, material);
  }
}

bool Graphics::SupportsImageEffects() {
  RenderSystem* s = RenderSystem::Current();
  return s && s->Backend().SupportsImageEffects();
}

}  // namespace Engine
