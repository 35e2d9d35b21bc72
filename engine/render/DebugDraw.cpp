/*
 * Stamps each debug line with the game time at which it expires and queues it, dropping it when
 * debug lines are off.
 */
#include "engine/render/DebugDraw.h"

#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

void Debug::DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest) {
  RenderSystem* render = RenderSystem::Current();
  if (!render || !render->Settings().debugLines) return;
  render->AddDebugLine({start, end, color, Time::GameTime() + duration, depthTest});
}

}  // namespace Engine
