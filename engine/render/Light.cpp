/*
 * Keeps an enabled light registered with the render system that was current at enabling.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderSystem.h"

namespace Engine {

void Light::OnEnable() {
  system_ = RenderSystem::Current();
  if (system_) system_->Add(this);
}

void Light::OnDisable() {
  if (system_) system_->Remove(this);
  system_ = nullptr;
}

}  // namespace Engine
