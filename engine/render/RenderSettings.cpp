/*
 * Gives static access to the fog, sky and quality state held in RenderSystem::Globals(), so a
 * change is seen by everything that reads those globals. The fog setters store values unchecked,
 * and FogVisibility copes with odd ranges when it evaluates them. The quality functions keep the
 * level a valid index into the names, which LevelName relies on.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace Engine {
namespace {

FogSettings& F() { return RenderSystem::Globals().fog; }
QualityState& Q() { return RenderSystem::Globals().quality; }

}  // namespace

bool RenderSettings::Fog() { return F().enabled; }
void RenderSettings::SetFog(bool on) { F().enabled = on; }
FogMode RenderSettings::GetFogMode() { return F().mode; }
void RenderSettings::SetFogMode(FogMode mode) { F().mode = mode; }
Color RenderSettings::FogColor() { return F().color; }
void RenderSettings::SetFogColor(Color c) { F().color = c; }
float RenderSettings::FogStartDistance() { return F().startDistance; }
void RenderSettings::SetFogStartDistance(float d) { F().startDistance = d; }
float RenderSettings::FogEndDistance() { return F().endDistance; }
void RenderSettings::SetFogEndDistance(float d) { F().endDistance = d; }
float RenderSettings::FogDensity() { return F().density; }
void RenderSettings::SetFogDensity(float d) { F().density = d; }

float RenderSettings::FogVisibility(float distance) {
  const FogSettings& f = F();
  if (!f.enabled) return 1;
  distance = std::max(distance, 0.0f);
  switch (f.mode) {
    case FogMode::Linear: {
      float span = f.endDistance - f.startDistance;
      // Start at or past the end: a hard edge at the end distance.
      if (span <= 0) return distance < f.endDistance ? 1.0f : 0.0f;
      // With start 10 and end 30, distance 15 gives (30 - 15) / 20 = 0.75; the clamp yields 1
      // before the start and 0 beyond the end.
      return Mathf::Clamp01((f.endDistance - distance) / span);
    }
    case FogMode::Exponential:
      return Mathf::Clamp01(std::exp(-f.density * distance));
    case FogMode::ExponentialSquared: {
      float x = f.density * distance;
      // Squaring keeps near surfaces clearer: at density 0.1 and distance 5, x is 0.5 and about
      // 0.78 shows through, against 0.61 in the plain exponential mode.
      return Mathf::Clamp01(std::exp(-x * x));
    }
  }
  return 1;
}

std::shared_ptr<Material> RenderSettings::Skybox() { return RenderSystem::Globals().skybox; }
void RenderSettings::SetSkybox(std::shared_ptr<Material> material) {
  RenderSystem::Globals().skybox = std::move(material);
}

const std::vector<std::string>& QualitySettings::Names() { return Q().names; }

void QualitySettings::SetNames(std::vector<std::string> names) {
  // An empty list would leave no valid level and make the upper bound of the clamp below -1.
  if (names.empty()) {
    Log::Warning("Quality level names refused: the list is empty");
    return;
  }
  QualityState& q = Q();
  q.names = std::move(names);
  // A shorter list pulls the level down to its last entry: level 5 with three new names becomes 2.
  q.level = std::clamp(q.level, 0, static_cast<int>(q.names.size()) - 1);
}

int QualitySettings::GetQualityLevel() { return Q().level; }

ShadowQuality QualitySettings::Shadows() { return Q().shadows; }
void QualitySettings::SetShadows(ShadowQuality quality) { Q().shadows = quality; }

void QualitySettings::SetQualityLevel(int level, bool /*applyExpensiveChanges*/) {
  QualityState& q = Q();
  const int last = static_cast<int>(q.names.size()) - 1;
  if (level < 0 || level > last) {
    // With three names, 7 becomes 2 and -1 becomes 0. This needs at least one name, which is why
    // SetNames refuses an empty list.
    int clamped = std::clamp(level, 0, last);
    Log::Warning("Quality level {0} is outside the {1} levels; using {2} ({3})", level, last + 1, clamped,
                 q.names[static_cast<std::size_t>(clamped)]);
    level = clamped;
  }
  q.level = level;
}

}  // namespace Engine
