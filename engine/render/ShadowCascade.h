#pragma once
// The sun's shadow cascade: a box in the light's frame around the first stretch of a camera's view,
// which a backend draws the shadow casters into, looking along the light. It is fitted so the
// shadows do not shimmer: the box is the same size however the camera turns, and it moves by whole
// texels of the map.
#include "engine/core/math/Geometry.h"
#include "engine/core/math/Quaternion.h"
#include "engine/render/Camera.h"

namespace Engine {

struct ShadowCascade {
  // How much of the view the game's cascade covers, in metres along it.
  static constexpr float kDefaultDistance = 60;

  bool valid = false;
  // World to the light's frame: x and y across the light, z the way it travels. A rotation only.
  Matrix4x4 view;
  // The box in the light's frame: centre and half its side across the light; in depth it runs
  // from center.z - radius to center.z + radius. Casters nearer the light than that are drawn
  // pressed onto its near face (with depth clamping), as they still shade what lies behind them.
  Vector3 center;
  float radius = 0;
  // World units a texel of the map spans.
  float texel = 0;

  // Light frame to clip space (the box to -1..1).
  Matrix4x4 Projection() const;
  Matrix4x4 ViewProjection() const { return Projection() * view; }
  // World to the map's texture coordinates and depth, 0..1.
  Matrix4x4 TextureMatrix() const;
  // The box in the light's frame around a world box.
  Bounds ToLightFrame(const Bounds& world) const;
  // The camera's view up to the cascade's distance, and where it looks from.
  Frustum viewed;
  Vector3 eye;
  float distance = 0;

  // Whether something within the world box could shade a point in the cascade: it overlaps the
  // box across the light and begins before the box's far end.
  bool MayShade(const Bounds& world) const;
  // MayShade, and its shadow may fall within the camera's view: the box drawn out along the light
  // by four times its size and 10 m more (as far as a shadow is taken to reach) meets the view.
  // A caster behind the camera with the sun ahead is left out.
  bool ShadowMayBeSeen(const Bounds& world) const;
  // Whether a shadow may fall on something within the world box: part of it is within the
  // cascade's distance of the camera and inside the box across the light. What is not can be
  // drawn without sampling the map at all.
  bool MayReceive(const Bounds& world) const;
};

// The cascade of the camera's first `distance` metres (its far clip if that is nearer), for a map
// of `mapSize` texels a side, with the light's frame turned as `lightRotation`. The box is around
// the smallest sphere that holds that stretch of the view, worked out from the projection alone, so
// its size does not change as the camera moves or turns; its centre is snapped to whole texels in
// the light's frame. Not valid for a camera without a view (nothing to cover).
ShadowCascade FitShadowCascade(const Camera& camera, Quaternion lightRotation, float distance, int mapSize);

}  // namespace Engine
