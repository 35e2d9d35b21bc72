/*
 * Converts points between world, view, viewport and screen space, and decides which boxes a camera
 * can see. View space has the camera at its origin looking along +z. HalfExtents is the common
 * basis of the point conversions, the rays and the frustum, and PixelRect ties viewport to screen;
 * both are worked out on each call, so a changed screen size takes effect at once. Cameras are
 * listed in the render system while enabled, and Main and AllCameras read that list.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace Engine {
namespace {

// Points on a plane within this distance count as inside, so a point exactly on an edge of the
// view is not lost to rounding.
constexpr float kPlaneTolerance = 1e-4f;

// Keeps the perspective divide finite for points in the camera's own plane.
float SafeDepth(float z) {
  // The sign is kept and zero counts as in front: -1e-9 becomes -1e-6, so a point just behind the
  // camera does not jump to its other side.
  constexpr float kMin = 1e-6f;
  if (std::fabs(z) >= kMin) return z;
  return z < 0 ? -kMin : kMin;
}

}  // namespace

bool Frustum::Contains(Vector3 point) const {
  // Plane normals point into the view, so a negative distance means outside.
  for (const Plane& p : planes)
    if (p.GetDistanceToPoint(point) < -kPlaneTolerance) return false;
  return true;
}

bool Frustum::Intersects(const Bounds& box) const {
  for (const Plane& p : planes) {
    // The box corner furthest along the inward normal; if even that is outside, all of it is.
    float reach = std::fabs(p.normal.x) * box.extents.x + std::fabs(p.normal.y) * box.extents.y +
                  std::fabs(p.normal.z) * box.extents.z;
    if (p.GetDistanceToPoint(box.center) + reach < -kPlaneTolerance) return false;
  }
  // A box near a corner of the view can be outside without lying wholly behind any one plane, and
  // still counts as intersecting. The test may keep too much, but does not drop a box that reaches
  // in.
  return true;
}

Camera* Camera::Main() {
  RenderSystem* system = RenderSystem::Current();
  if (!system) return nullptr;
  // The first match in the render system's order wins when several cameras carry the tag.
  for (Camera* c : system->Cameras())
    if (c->IsAlive() && c->IsActiveAndEnabled() && c->CompareTag(MainCameraTag)) return c;
  return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
  RenderSystem* system = RenderSystem::Current();
  return system ? system->Cameras() : std::vector<Camera*>{};
}

void Camera::OnEnable() {
  // Remembered so that OnDisable leaves the system this camera joined, even if another is current
  // by then.
  system_ = RenderSystem::Current();
  if (system_) system_->Add(this);
}

void Camera::OnDisable() {
  if (system_) system_->Remove(this);
  system_ = nullptr;
}

// The limits keep the tangent in HalfExtents above zero and finite; WorldToViewportPoint divides
// by it.
void Camera::SetFieldOfView(float degrees) { fieldOfView_ = Mathf::Clamp(degrees, 1e-5f, 179.0f); }

float Camera::CullDistanceOfLayer(int layer) const {
  if (layer < 0 || layer >= kLayerCount) return far_;
  float d = layerCullDistances_[static_cast<std::size_t>(layer)];
  // A layer's distance can only shorten the view, and zero or less means none is set. With far_ at
  // 1000, a value of 50 gives 50, while 0 and 5000 both give 1000.
  return d > 0 && d < far_ ? d : far_;
}

Rect Camera::PixelRect() const {
  float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  // Edges are clamped one by one, so a rect reaching off the screen shrinks rather than shifts: x
  // from -0.5 to 0.5 on an 800 pixel screen covers 0 to 400.
  float x0 = Mathf::Clamp01(rect_.XMin()), x1 = Mathf::Clamp01(rect_.XMax());
  float y0 = Mathf::Clamp01(rect_.YMin()), y1 = Mathf::Clamp01(rect_.YMax());
  return Rect::MinMaxRect(x0 * w, y0 * h, x1 * w, y1 * h);
}

int Camera::PixelWidth() const { return static_cast<int>(std::lround(PixelRect().width)); }
int Camera::PixelHeight() const { return static_cast<int>(std::lround(PixelRect().height)); }

float Camera::Aspect() const {
  if (aspectOverride_ > 0) return aspectOverride_;
  Rect r = PixelRect();
  // A rect without area, such as one wholly off the screen, gives 1 instead of a division by zero.
  return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

Vector2 Camera::HalfExtents() const {
  // In perspective this is half the height at depth 1, so callers multiply by depth; 90 degrees
  // gives tan 45 = 1. An orthographic size holds at every depth.
  float hy = orthographic_ ? orthographicSize_ : std::tan(fieldOfView_ * Mathf::Deg2Rad * 0.5f);
  return {hy * Aspect(), hy};
}

Vector3 Camera::WorldToView(Vector3 world) const {
  const Transform* t = transform();
  return Quaternion::Inverse(t->Rotation()) * (world - t->Position());
}

Vector3 Camera::ViewToWorld(Vector3 view) const {
  const Transform* t = transform();
  return t->Position() + t->Rotation() * view;
}

Matrix4x4 Camera::CameraToWorldMatrix() const {
  // Scale stays at one, as in WorldToView, so scaling the camera's object does not change what it
  // sees.
  return Matrix4x4::TRS(transform()->Position(), transform()->Rotation(), Vector3::One());
}

Matrix4x4 Camera::WorldToCameraMatrix() const { return CameraToWorldMatrix().Inverse(); }

Matrix4x4 Camera::ProjectionMatrix() const {
  if (!orthographic_) return Matrix4x4::Perspective(fieldOfView_, Aspect(), near_, far_);
  Vector2 h = HalfExtents();
  return Matrix4x4::Ortho(-h.x, h.x, -h.y, h.y, near_, far_);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 v = WorldToView(world);
  Vector2 h = HalfExtents();
  float d = orthographic_ ? 1.0f : SafeDepth(v.z);
  // The z handed back is the real depth, not the adjusted one, so a negative z still tells that
  // the point is behind. In perspective with h.x = 1, a view point at x = 1, z = 2 gives 1 / 2 *
  // 0.5 + 0.5 = 0.75.
  return {v.x / (d * h.x) * 0.5f + 0.5f, v.y / (d * h.y) * 0.5f + 0.5f, v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  Vector2 h = HalfExtents();
  // In perspective z sets how far out the point lies, so a z of 0 gives the camera's own position
  // whatever x and y are.
  float scale = orthographic_ ? 1.0f : viewport.z;
  Vector3 v{(viewport.x * 2 - 1) * h.x * scale, (viewport.y * 2 - 1) * h.y * scale, viewport.z};
  return ViewToWorld(v);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  Rect r = PixelRect();
  return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  Rect r = PixelRect();
  float w = r.width > 0 ? r.width : 1.0f, h = r.height > 0 ? r.height : 1.0f;
  return {(screen.x - r.x) / w, (screen.y - r.y) / h, screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  Vector2 h = HalfExtents();
  float nx = viewport.x * 2 - 1, ny = viewport.y * 2 - 1;
  const Quaternion rot = transform()->Rotation();
  // Orthographic rays are parallel: the viewport point moves the origin and leaves the direction
  // alone.
  if (orthographic_) return Ray(ViewToWorld({nx * h.x, ny * h.y, near_}), rot * Vector3::Forward());
  Vector3 dir{nx * h.x, ny * h.y, 1};
  // As dir has z = 1, dir * near_ lies exactly on the near plane, and the ray skips whatever is
  // closer to the camera.
  return Ray(ViewToWorld(dir * near_), rot * dir);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

Frustum Camera::GetFrustum() const {
  Vector2 h = HalfExtents();
  const Quaternion rot = transform()->Rotation();
  struct Local {
    Vector3 normal, point;
  };
  // Planes in view space with inward normals, as the Frustum tests need. For h.x = 1 the left
  // normal (1, 0, 1) is at right angles to the edge (-1, 0, 1), since -1 + 1 = 0.
  Local local[6];
  if (orthographic_) {
    local[Frustum::Left] = {{1, 0, 0}, {-h.x, 0, 0}};
    local[Frustum::Right] = {{-1, 0, 0}, {h.x, 0, 0}};
    local[Frustum::Bottom] = {{0, 1, 0}, {0, -h.y, 0}};
    local[Frustum::Top] = {{0, -1, 0}, {0, h.y, 0}};
  } else {
    // Each side plane holds the camera and one edge direction, e.g. (-hx, 0, 1) on the left.
    local[Frustum::Left] = {{1, 0, h.x}, {}};
    local[Frustum::Right] = {{-1, 0, h.x}, {}};
    local[Frustum::Bottom] = {{0, 1, h.y}, {}};
    local[Frustum::Top] = {{0, -1, h.y}, {}};
  }
  local[Frustum::Near] = {{0, 0, 1}, {0, 0, near_}};
  local[Frustum::Far] = {{0, 0, -1}, {0, 0, far_}};
  Frustum f;
  for (int i = 0; i < 6; ++i)
    f.planes[static_cast<std::size_t>(i)] = Plane(rot * local[i].normal, ViewToWorld(local[i].point));
  return f;
}

bool Camera::BoundsInFrustum(const Bounds& worldBounds) const { return GetFrustum().Intersects(worldBounds); }

bool Camera::IsVisible(const Renderer& renderer) const {
  if (!renderer.IsAlive() || !renderer.IsActiveAndEnabled()) return false;
  const int layer = renderer.gameObject()->Layer();
  return cullingMask_.Contains(layer) && CanSee(renderer.bounds(), layer);
}

bool Camera::CanSee(const Bounds& b, int layer, const Frustum& frustum) const {
  if (!cullingMask_.Contains(layer) || !frustum.Intersects(b)) return false;
  const Vector3 eye = transform()->Position();
  float distance;
  if (layerCullSpherical_) {
    distance = std::sqrt(b.SqrDistance(eye));
  } else {
    const Vector3 fwd = transform()->Forward();
    float reach = std::fabs(fwd.x) * b.extents.x + std::fabs(fwd.y) * b.extents.y + std::fabs(fwd.z) * b.extents.z;
    // Depth of the box's nearest corner: a center 100 ahead with a reach of 5 gives 95, so a box
    // stays until all of it is past the limit.
    distance = Vector3::Dot(b.center - eye, fwd) - reach;
  }
  return distance <= CullDistanceOfLayer(layer);
}

bool Camera::WhollyWithinCullDistance(const Bounds& b, int layer) const {
  const float limit = CullDistanceOfLayer(layer);
  // The limit is never above far_, so here the layer has no shorter one. The answer is true even
  // for a box crossing the far plane, which is left to the frustum test.
  if (!layerCullSpherical_ && limit >= far_) return true;
  const Vector3 eye = transform()->Position();
  float farthest;
  if (layerCullSpherical_) {
    const Vector3 d = b.center - eye;
    // The farthest corner lies away from the eye on each axis: d = (2, 0, 0) with extents (1, 4,
    // 0) gives (3, 4, 0), which is 5 away.
    farthest =
        Vector3{std::fabs(d.x) + b.extents.x, std::fabs(d.y) + b.extents.y, std::fabs(d.z) + b.extents.z}.Magnitude();
  } else {
    const Vector3 fwd = transform()->Forward();
    float reach = std::fabs(fwd.x) * b.extents.x + std::fabs(fwd.y) * b.extents.y + std::fabs(fwd.z) * b.extents.z;
    farthest = Vector3::Dot(b.center - eye, fwd) + reach;
  }
  return farthest <= limit;
}

std::vector<ImageEffect*> Camera::ImageEffects() const {
  std::vector<ImageEffect*> out;
  for (ImageEffect* e : GetComponents<ImageEffect>()) {
    // The enabled state belongs to Component, so the effect is cast across to it; one that is not
    // a component is left out.
    auto* c = dynamic_cast<Component*>(e);
    if (c && c->IsActiveAndEnabled()) out.push_back(e);
  }
  return out;
}

void Camera::ApplyImageEffects(const RenderTexture& source, RenderTexture& destination) const {
  std::vector<ImageEffect*> effects = ImageEffects();
  if (effects.empty()) {
    // The destination must be filled even when no effect is active.
    Graphics::Blit(source, destination);
    return;
  }
  // Each effect reads what the one before it wrote, and the last writes to destination, so three
  // effects need two temporaries. They are held by pointer because in and out must stay valid
  // while the vector grows.
  std::vector<std::unique_ptr<RenderTexture>> temporaries;
  const RenderTexture* in = &source;
  for (std::size_t i = 0; i < effects.size(); ++i) {
    RenderTexture* out = &destination;
    if (i + 1 < effects.size())
      out = temporaries.emplace_back(std::make_unique<RenderTexture>(source.Width(), source.Height())).get();
    effects[i]->OnRenderImage(*in, *out);
    in = out;
  }
}

}  // namespace Engine
