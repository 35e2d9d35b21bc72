#pragma once
// Lights: kind, colour, intensity, range and cone. The backend lights the scene with the enabled ones.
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
  LightShadows Shadows() const { return shadows_; }
  void SetShadows(LightShadows s) { shadows_ = s; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  LightType type_ = LightType::Point;
  float intensity_ = 1;
  Color color_ = Color::White();
  float range_ = 10;
  float spotAngle_ = 30;
  LightShadows shadows_ = LightShadows::None;
  RenderSystem* system_ = nullptr;
};

}  // namespace Engine
