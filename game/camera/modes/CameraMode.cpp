/*
 * Holds what the camera modes share: looking up the camera, target, input table and collision
 * service, switching the projection, and finding the head position. Init fills the references but
 * not config, which a mode assigns itself; until then GameUpdate leaves the store steps out.
 * cameraTarget is the common look-at point from which the distance, zoom and dummy code here
 * measures. Where a reference is empty, the helpers mostly fall back to a default or return early.
 */
#include "game/camera/modes/CameraMode.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/camera/CameraManager.h"
#include "game/camera/collision/CameraCollision.h"
#include "game/camera/config/Config.h"
#include "game/camera/input/InputManager.h"
#include "game/camera/utils/DebugDraw.h"
#include "game/foundation/utils/Math.h"

namespace Game::Character {

using namespace Engine;

void CameraMode::Init() {
  CameraManager* manager = CameraManager::Instance();
  if (manager) ViewCamera = manager->ViewCamera.Get();
  InputManager = &Input::InputManager::Instance();
  // A target assigned before Init is kept; only an empty one is filled from the manager.
  if (!Target && manager) Target = manager->CameraTarget.Get();
  collision = CameraCollision::Instance();
  if (Transform* target = Target.Get()) {
    cameraTarget = target->Position();
    if (Camera* camera = ViewCamera.Get())
      targetDistance = Vector3::Distance(camera->transform()->Position(), cameraTarget);
  }
}

void CameraMode::SetCameraTarget(Transform* target) { Target = target; }

void CameraMode::SetCameraConfigMode(const std::string& mode) {
  if (Config* store = config.Get()) store->SetCameraMode(mode);
}

void CameraMode::GameUpdate() {
#ifndef NDEBUG
  // A developer aid: flip the projection from the keyboard.
  if (Engine::Input::GetKeyDown(KeyCode::O)) EnableOrthoCamera(!IsOrthoCamera());
#endif
  UpdateTargetDummy();
  if (Config* store = config.Get()) {
    store->EnableLiveGUI(EnableLiveGUI);
    store->BlendStep();
    if (store->IsBool("Orthographic")) EnableOrthoCamera(store->GetBool("Orthographic"));
  }
}

Config* CameraMode::Configuration() const { return config.Get(); }

void CameraMode::EnableCollision(bool enable) {
  if (CameraCollision* service = collision.Get()) service->Enable(enable);
}

void CameraMode::EnableOrthoCamera(bool on) {
  Camera* camera = ViewCamera.Get();
  // GameUpdate calls this every frame when the store has "Orthographic", so an unchanged
  // projection must return here, or the size or position would be rewritten each time.
  if (!camera || camera->Orthographic() == on) return;
  Transform* t = camera->transform();
  if (on) {
    camera->SetOrthographic(true);
    // Half the distance becomes the view size and the way back doubles it: a camera 10 away gets
    // size 5 and returns to 10. A size changed meanwhile becomes a new distance, so zooming
    // carries over.
    camera->SetOrthographicSize(Vector3::Distance(t->Position(), cameraTarget) * 0.5f);
  } else {
    camera->SetOrthographic(false);
    t->SetPosition(cameraTarget - t->Forward() * (2 * camera->OrthographicSize()));
  }
}

bool CameraMode::IsOrthoCamera() const {
  const Camera* camera = ViewCamera.Get();
  return camera && camera->Orthographic();
}

void CameraMode::CreateTargetDummy() {
  GameObject* dummy = CreatePrimitive(PrimitiveType::Sphere, transform());
  dummy->SetName("TargetDummy");
  auto material = Material::Create("Diffuse");
  material->SetColor(Color(1, 0, 1, 1));
  dummy->GetComponent<MeshRenderer>()->SetMaterial(material);
  dummy->transform()->SetPosition(cameraTarget);
  dummy->SetActive(ShowTargetDummy);
  targetDummy = dummy;
}

Vector3 CameraMode::GetTargetHeadPos() const {
  const Transform* target = Target.Get();
  Vector3 at = target ? target->Position() : cameraTarget;
  // Standing height comes from the service or the default; a valid, pressed Crouch slot then
  // replaces it whatever the service gave.
  float head = collision ? collision->GetHeadOffset() : DefaultHeadOffset;
  if (const Input::InputManager* inputs = InputManager.Get()) {
    const Input::Input& crouch = const_cast<Input::InputManager*>(inputs)->GetInput(Input::InputType::Crouch);
    if (crouch.Valid)
      if (const bool* down = std::get_if<bool>(&crouch.Value); down && *down) head = CrouchHeadOffset;
  }
  return at + Vector3::Up() * head;
}

void CameraMode::UpdateTargetDummy() {
  GameObject* dummy = targetDummy.Get();
  if (!dummy) return;
  dummy->SetActive(ShowTargetDummy);
  dummy->transform()->SetPosition(cameraTarget);
  float distance = 0;
  if (const Camera* camera = ViewCamera.Get())
    distance = Vector3::Distance(camera->transform()->Position(), cameraTarget);
  // The dummy's scale grows with distance so that it stays visible from afar: 35 away gives 0.5,
  // and from 70 on it stays at 1.
  const float s = std::min(distance, 70.0f) / 70.0f;
  dummy->transform()->SetLocalScale({s, s, s});
}

float CameraMode::GetZoomFactor() const {
  const Camera* camera = ViewCamera.Get();
  if (!camera) return 0;
  const float d = camera->Orthographic() ? camera->OrthographicSize()
                                         : Vector3::Distance(camera->transform()->Position(), cameraTarget);
  // Grows more slowly than the distance: 10 gives 10 / 3.30, about 3.03. At 1 both branches give
  // 1, so there is no jump, and below 1 the logarithm is avoided because its divisor reaches 0
  // near 0.37.
  return d > 1 ? d / (std::log(d) + 1) : d;
}

Vector3 CameraMode::CameraRelative(Vector3 o) const {
  const Camera* camera = ViewCamera.Get();
  if (!camera) return o;
  const Transform* t = camera->transform();
  return Utils::Math::VectorXZ(t->Right()) * o.x + Vector3::Up() * o.y + Utils::Math::VectorXZ(t->Forward()) * o.z;
}

void CameraMode::DebugDraw() const { Utils::DebugDraw::Sphere(cameraTarget, 0.1f, Color(1, 0, 1, 1), 1); }

}  // namespace Game::Character
