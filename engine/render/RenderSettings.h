#pragma once
// Scene-wide render settings (fog and sky) and the quality level.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

class RenderSettings {
 public:
  static bool Fog();
  static void SetFog(bool on);
  static FogMode GetFogMode();
  static void SetFogMode(FogMode mode);
  static Color FogColor();
  static void SetFogColor(Color c);
  static float FogStartDistance();
  static void SetFogStartDistance(float d);
  static float FogEndDistance();
  static void SetFogEndDistance(float d);
  static float FogDensity();
  static void SetFogDensity(float d);
  // How much of a surface at the distance shows through the fog: 1 clear, 0 all fog colour.
  // Always 1 while fog is off.
  static float FogVisibility(float distance);

  // The sky material ("Skybox/Procedural" until set); null means no sky.
  static std::shared_ptr<Material> Skybox();
  static void SetSkybox(std::shared_ptr<Material> material);
};

class QualitySettings {
 public:
  // The project's level names; the index is the level.
  static const std::vector<std::string>& Names();
  // An empty list is refused; the level is kept within the new list.
  static void SetNames(std::vector<std::string> names);
  static int GetQualityLevel();
  // Levels outside the names are clamped into them, with a warning.
  static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
  static std::string LevelName() { return Names()[static_cast<std::size_t>(GetQualityLevel())]; }
  // The sun's shadows: Disable draws no shadow pass at all.
  static ShadowQuality Shadows();
  static void SetShadows(ShadowQuality quality);
};

}  // namespace Engine
