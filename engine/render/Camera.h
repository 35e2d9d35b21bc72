#pragma once
// Cameras: projection, conversions between world, viewport and screen, rays and frustum tests.
//
// View space is the camera's own frame: x right, y up, z forward (left-handed, like the world).
// Viewport points run 0..1 from the bottom-left of the camera's rectangle; screen points are
// pixels from the bottom-left of the screen. In both, z is the depth in world units along the
// camera's forward axis (negative behind the camera, where x and y come out mirrored).
#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/math/Geometry.h"

namespace Engine {

class Renderer;
class RenderSystem;
class RenderTexture;
class ImageEffect;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// Six planes with normals pointing inward: left, right, bottom, top, near, far.
struct Frustum {
  enum Side { Left, Right, Bottom, Top, Near, Far };
  std::array<Plane, 6> planes;

  bool Contains(Vector3 point) const;
  // True when the box lies at least partly inside. Conservative: a box just outside a corner,
  // where two planes meet, may also count as inside.
  bool Intersects(const Bounds& box) const;
};

class Camera : public Component {
 public:
  static constexpr const char* MainCameraTag = "MainCamera";
  // The first enabled camera, in enable order, whose object is tagged "MainCamera"; null if none.
  static Camera* Main();
  // Every enabled camera, in enable order.
  static std::vector<Camera*> AllCameras();

  // Vertical field of view in degrees, kept within 0.00001 .. 179.
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool on) { orthographic_ = on; }
  // Half the view's height in world units, when orthographic.
  float OrthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  float NearClipPlane() const { return near_; }
  void SetNearClipPlane(float distance) { near_ = distance; }
  float FarClipPlane() const { return far_; }
  void SetFarClipPlane(float distance) { far_ = distance; }

  CameraClearFlags ClearFlags() const { return clearFlags_; }
  void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
  Color BackgroundColor() const { return background_; }
  void SetBackgroundColor(Color c) { background_ = c; }
  LayerMask CullingMask() const { return cullingMask_; }
  void SetCullingMask(LayerMask mask) { cullingMask_ = mask; }
  // Per layer; 0 means "the far clip plane".
  const std::array<float, kLayerCount>& LayerCullDistances() const { return layerCullDistances_; }
  void SetLayerCullDistances(const std::array<float, kLayerCount>& distances) { layerCullDistances_ = distances; }
  // The distance beyond which the layer is not drawn: its own when set (and nearer than far), else far.
  float CullDistanceOfLayer(int layer) const;
  // Whether the layer distances are measured from the camera (true) or along its forward axis.
  bool LayerCullSpherical() const { return layerCullSpherical_; }
  void SetLayerCullSpherical(bool on) { layerCullSpherical_ = on; }
  // Cameras draw in increasing depth.
  float Depth() const { return depth_; }
  void SetDepth(float depth) { depth_ = depth; }

  // The normalised rectangle of the screen this camera draws into (0, 0, 1, 1 by default).
  Rect ViewportRect() const { return rect_; }
  void SetViewportRect(Rect r) { rect_ = r; }
  Rect PixelRect() const;
  int PixelWidth() const;
  int PixelHeight() const;
  // Width over height of the pixel rectangle, unless set.
  float Aspect() const;
  void SetAspect(float aspect) { aspectOverride_ = aspect; }
  void ResetAspect() { aspectOverride_ = 0; }

  // World to the camera's view space (position and rotation; the camera's scale is ignored).
  Matrix4x4 WorldToCameraMatrix() const;
  Matrix4x4 CameraToWorldMatrix() const;
  // View space to clip space, depth near..far to -1..1.
  Matrix4x4 ProjectionMatrix() const;

  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // From the near plane through the point (z ignored), pointing away from the camera.
  Ray ViewportPointToRay(Vector3 viewport) const;
  Ray ScreenPointToRay(Vector3 screen) const;

  Frustum GetFrustum() const;
  bool BoundsInFrustum(const Bounds& worldBounds) const;
  // Drawn by this camera: live and enabled, on a layer of the culling mask, inside the frustum
  // and not beyond its layer's cull distance.
  bool IsVisible(const Renderer& renderer) const;
  // The same test for a world box of things on a layer; the second form takes the frustum
  // (GetFrustum) worked out once for many boxes.
  bool CanSee(const Bounds& worldBounds, int layer) const { return CanSee(worldBounds, layer, GetFrustum()); }
  bool CanSee(const Bounds& worldBounds, int layer, const Frustum& frustum) const;
  // Whether the layer's cull distance keeps nothing in the box from being drawn: the whole box lies
  // within it, or it is the far clip measured along the view (which clipping enforces anyway).
  bool WhollyWithinCullDistance(const Bounds& worldBounds, int layer) const;

  // The camera's enabled full-screen filters in component order, and the pass through them all
  // that the backend runs on each frame (a plain copy when there is none).
  std::vector<ImageEffect*> ImageEffects() const;
  void ApplyImageEffects(const RenderTexture& source, RenderTexture& destination) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  // Half the view's width and height at depth 1 (perspective) or in world units (orthographic).
  Vector2 HalfExtents() const;
  Vector3 ViewToWorld(Vector3 view) const;
  Vector3 WorldToView(Vector3 world) const;

  float fieldOfView_ = 60;
  bool orthographic_ = false;
  float orthographicSize_ = 5;
  float near_ = 0.3f;
  float far_ = 1000;
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  Color background_{0.19f, 0.3f, 0.47f, 0};
  LayerMask cullingMask_ = LayerMask::Everything();
  std::array<float, kLayerCount> layerCullDistances_{};
  bool layerCullSpherical_ = false;
  float depth_ = 0;
  Rect rect_{0, 0, 1, 1};
  float aspectOverride_ = 0;
  RenderSystem* system_ = nullptr;
};

}  // namespace Engine
