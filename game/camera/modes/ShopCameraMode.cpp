/*
 * Eases the camera toward a helper object placed beside the item on show. Init and SetCameraTarget
 * place the helper, creating it once and reusing it for later items, and GameUpdate only moves the
 * camera. As a sibling of the item, the helper moves with their shared parent.
 */
#include "game/camera/modes/ShopCameraMode.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace Game::Character {

using namespace Engine;

void ShopCameraMode::Init() {
  CameraMode::Init();
  PositionFinderInit();
}

void ShopCameraMode::SetCameraTarget(Transform* target) {
  Target = target;
  PositionFinderInit();
}

void ShopCameraMode::PositionFinderInit() {
  Transform* target = Target.Get();
  if (!target) return;
  if (!positionFinder) positionFinder = GameObject::Create("Position Finder");
  Transform* finder = positionFinder->transform();
  finder->SetParent(target->Parent(), false);
  finder->SetLocalRotation(target->LocalRotation());
  // x is set, not offset: the viewpoint keeps to one line of the parent whatever the item's x.
  const Vector3 local = target->LocalPosition();
  finder->SetLocalPosition({-2, local.y, local.z});
  finder->LookAt(target);
}

void ShopCameraMode::GameUpdate() {
  const GameObject* finder = positionFinder.Get();
  Camera* camera = ViewCamera.Get();
  if (!finder || !camera) return;
  Transform* t = camera->transform();
  const Transform* to = finder->transform();
  // The share applies to what remains, so the approach slows down: at 0.01 and 100 away, the first
  // step covers 1 and the next 0.99.
  t->SetPosition(Vector3::Lerp(t->Position(), to->Position(), std::clamp(CameraSpeed, 0.0f, 1.0f)));
  t->SetRotation(Quaternion::Slerp(t->Rotation(), to->Rotation(), CameraSpeed));
}

}  // namespace Game::Character
