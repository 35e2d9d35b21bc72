#include "engine/render/ShadowCascade.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Engine {

Matrix4x4 ShadowCascade::Projection() const {
  return Matrix4x4::Ortho(center.x - radius, center.x + radius, center.y - radius, center.y + radius, center.z - radius,
                          center.z + radius);
}

Matrix4x4 ShadowCascade::TextureMatrix() const {
  // Clip -1..1 to texture 0..1 in all three.
  Matrix4x4 toTexture;
  for (int i = 0; i < 3; ++i) {
    toTexture.At(i, i) = 0.5f;
    toTexture.At(i, 3) = 0.5f;
  }
  return toTexture * ViewProjection();
}

Bounds ShadowCascade::ToLightFrame(const Bounds& world) const {
  Vector3 e;
  const Vector3 w = world.extents;
  for (int row = 0; row < 3; ++row) {
    const float size =
        std::fabs(view.At(row, 0)) * w.x + std::fabs(view.At(row, 1)) * w.y + std::fabs(view.At(row, 2)) * w.z;
    (row == 0 ? e.x : row == 1 ? e.y : e.z) = size;
  }
  Bounds out;
  out.center = view.MultiplyPoint3x4(world.center);
  out.extents = e;
  return out;
}

bool ShadowCascade::MayShade(const Bounds& world) const {
  if (!valid) return false;
  const Bounds b = ToLightFrame(world);
  const Vector3 lo = b.Min(), hi = b.Max();
  return hi.x >= center.x - radius && lo.x <= center.x + radius && hi.y >= center.y - radius &&
         lo.y <= center.y + radius && lo.z <= center.z + radius;
}

bool ShadowCascade::ShadowMayBeSeen(const Bounds& world) const {
  if (!MayShade(world)) return false;
  // The light's way: the third row of the rotation into its frame.
  const Vector3 along{view.At(2, 0), view.At(2, 1), view.At(2, 2)};
  const float reach = 4 * 2 * world.extents.Magnitude() + 10;
  Bounds swept = world;
  swept.Encapsulate(Bounds(world.center + along * reach, world.Size()));
  return viewed.Intersects(swept);
}

bool ShadowCascade::MayReceive(const Bounds& world) const {
  if (!valid || world.SqrDistance(eye) > distance * distance) return false;
  const Bounds b = ToLightFrame(world);
  const Vector3 lo = b.Min(), hi = b.Max();
  return hi.x >= center.x - radius && lo.x <= center.x + radius && hi.y >= center.y - radius &&
         lo.y <= center.y + radius;
}

ShadowCascade FitShadowCascade(const Camera& camera, Quaternion lightRotation, float distance, int mapSize) {
  ShadowCascade c;
  const float near = std::max(camera.NearClipPlane(), 0.0f);
  const float far = std::min(distance, camera.FarClipPlane());
  if (!(far > near) || mapSize <= 0) return c;
  // The stretch of the view in the camera's frame: a rectangle of half sides (wn, hn) at the near
  // depth and (wf, hf) at the far one, around the view axis, so the sphere's centre is on the axis.
  float wn, hn, wf, hf;
  if (camera.Orthographic()) {
    hn = hf = camera.OrthographicSize();
    wn = wf = hn * camera.Aspect();
  } else {
    const float t = std::tan(camera.FieldOfView() * 0.5f * Mathf::Deg2Rad);
    hn = near * t, hf = far * t;
    wn = hn * camera.Aspect(), wf = hf * camera.Aspect();
  }
  // The depth that is as far from the near corners as from the far ones, kept within the stretch.
  const float cornerNear = wn * wn + hn * hn, cornerFar = wf * wf + hf * hf;
  const float depth = std::clamp((far * far - near * near + cornerFar - cornerNear) / (2 * (far - near)), near, far);
  const float radius =
      std::sqrt(std::max((far - depth) * (far - depth) + cornerFar, (depth - near) * (depth - near) + cornerNear));
  if (!(radius > 0) || !std::isfinite(radius)) return c;

  const Transform* eye = camera.transform();
  const Vector3 worldCenter = eye->Position() + eye->Forward().Normalized() * depth;
  c.view = Matrix4x4::TRS({}, lightRotation, {1, 1, 1}).Transpose();
  c.radius = radius;
  c.texel = 2 * radius / static_cast<float>(mapSize);
  // Whole texels across the light, so a still shadow falls on the same texels frame after frame.
  // Along the light the box may move freely: that only shifts the depths stored.
  Vector3 center = c.view.MultiplyPoint3x4(worldCenter);
  center.x = std::floor(center.x / c.texel + 0.5f) * c.texel;
  center.y = std::floor(center.y / c.texel + 0.5f) * c.texel;
  c.center = center;
  c.viewed = camera.GetFrustum();
  const Vector3 forward = eye->Forward().Normalized();
  c.viewed.planes[Frustum::Far] = Plane(-forward, eye->Position() + forward * far);
  c.eye = eye->Position();
  c.distance = far;
  c.valid = true;
  return c;
}

}  // namespace Engine
