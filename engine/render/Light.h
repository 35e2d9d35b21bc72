#pragma once
// Lights: kind, colour, intensity, range, cone and shadows. The backend lights the scene with the
// enabled ones; the brightest directional light is the sun, the one that casts shadows.
#include "engine/core/Component.h"
#include "engine/core/math/Geometry.h"

namespace Engine {

class RenderSystem;

enum class LightType { Spot, Directional, Point, Area };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  LightType Type() const { return type_; }
  void SetType(LightType type) { type_ = type; }
  float Intensity() const { return intensity_; }
  // Negative intensities are kept at 0.
  void SetIntensity(float intensity) { intensity_ = intensity > 0 ? intensity : 0; }
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  // Reach of point and spot lights in world units.
  float Range() const { return range_; }
  void SetRange(float range) { range_ = range > 0 ? range : 0; }
  // Full cone angle of spot lights in degrees.
  float SpotAngle() const { return spotAngle_; }
  void SetSpotAngle(float degrees) { spotAngle_ = Mathf::Clamp(degrees, 1.0f, 179.0f); }
  // None: the light casts no shadows. Hard: one filtered sample of the shadow map; Soft: four.
  LightShadows Shadows() const { return shadows_; }
  void SetShadows(LightShadows s) { shadows_ = s; }
  // How far toward the light a shadowed point is tested, in world units, so a lit surface does not
  // shadow itself in speckles (acne); too much lets light under things that stand on the ground.
  float ShadowBias() const { return shadowBias_; }
  void SetShadowBias(float bias) { shadowBias_ = Mathf::Clamp(bias, 0.0f, 2.0f); }
  // How far along its normal a shadowed point is tested, in texels of the shadow map, scaled by
  // how steeply the light strikes it: what keeps slopes and walls in glancing light clean.
  float ShadowNormalBias() const { return shadowNormalBias_; }
  void SetShadowNormalBias(float bias) { shadowNormalBias_ = Mathf::Clamp(bias, 0.0f, 4.0f); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  LightType type_ = LightType::Point;
  float intensity_ = 1;
  Color color_ = Color::White();
  float range_ = 10;
  float spotAngle_ = 30;
  LightShadows shadows_ = LightShadows::None;
  float shadowBias_ = 0.05f;
  float shadowNormalBias_ = 1.5f;
  RenderSystem* system_ = nullptr;
};

}  // namespace Engine
