#include "content/scenes/CameraRig.h"

#include <string>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/camera/CameraManager.h"
#include "game/camera/collision/CameraCollision.h"
#include "game/camera/collision/CollisionConfig.h"
#include "game/camera/collision/TransparencyManager.h"
#include "game/camera/config/DefaultConfigs.h"
#include "game/camera/modes/ThirdPersonCameraMode.h"
#include "game/foundation/managers/GameManager.h"
#include "game/vehicles/standins/ThirdPersonVehicleCameraMode.h"
#include "game/weapons/TargetManager.h"

namespace Content {

using namespace Engine;

namespace {
constexpr float kCameraTargetHeight = 1.1f;
}
using namespace Game::Character;

Camera* BuildCameraRig(Transform* hero) {
  GameObject::Create("GameManager")->AddComponent<Game::Managers::GameManager>();
  GameObject::Create("TargetManager")->AddComponent<Game::Weapons::TargetManager>();
  auto* rig = GameObject::Create("CameraRig");
  auto* thirdPerson = GameObject::Create("ThirdPerson", rig->transform());
  thirdPerson->AddComponent<ThirdPersonConfig>();
  auto* start = thirdPerson->AddComponent<ThirdPersonCameraMode>();
  auto* big = GameObject::Create("ThirdPersonBig", rig->transform());
  big->AddComponent<ThirdPersonConfigBIG>();
  big->AddComponent<ThirdPersonCameraModeBIG>();
  auto* vehicle = GameObject::Create("ThirdPersonVehicle", rig->transform());
  vehicle->AddComponent<ThirdPersonConfig>();
  vehicle->AddComponent<Game::Vehicle::ThirdPersonVehicleCameraMode>();
  auto* camera = GameObject::Create("Main Camera", rig->transform());
  camera->SetTag(Camera::MainCameraTag);
  auto* cam = camera->AddComponent<Camera>();
  camera->AddComponent<CollisionConfig>();
  camera->AddComponent<CameraCollision>();
  auto* manager = camera->AddComponent<CameraManager>();
  manager->ActivateModeOnStart = start;
  // The camera follows a point at the hero's waist, not its feet, so a level view sees the body.
  auto* target = GameObject::Create("CameraTarget", hero);
  target->transform()->SetLocalPosition({0, kCameraTargetHeight, 0});
  manager->CameraTarget = target->transform();
  camera->AddComponent<CameraMonitor>();
  return cam;
}

namespace {
GameObject* Panel(const char* name, Vector3 position, Vector3 size) {
  GameObject* panel = CreatePrimitive(PrimitiveType::Cube);
  panel->SetName(name);
  panel->transform()->SetPosition(position);
  panel->transform()->SetLocalScale(size);
  panel->AddComponent<BoxCollider>();
  return panel;
}
}  // namespace

void BuildCameraDemoProps(Vector3 heroStart) {
  // Behind the hero's start: the camera stands inside it until the walk begins.
  Panel("CameraWall", heroStart + Vector3{0, 2, -1}, {6, 4, 0.3f});
  // Across the walk: it stands between the camera and the hero as they pass it.
  GameObject* glass = Panel("GlassPanel", heroStart + Vector3{0, 1.5f, 3}, {6, 3, 0.05f});
  glass->SetTag("CameraTransparent");
  auto material = Material::Create("Standard");
  material->SetColor(Color(0.6f, 0.8f, 0.9f, 1));
  glass->GetComponent<MeshRenderer>()->SetMaterial(material);
}

void CameraMonitor::Update() {
  since_ += Time::DeltaTime();
  if (since_ < every) return;
  since_ = 0;
  const CameraManager* manager = CameraManager::Instance();
  const auto* mode = manager ? dynamic_cast<const ThirdPersonCameraMode*>(manager->GetCurrentCameraMode()) : nullptr;
  if (!mode) return;
  std::string faded;
  for (const auto& [object, entry] : TransparencyManager::Instance().Objects())
    if (const GameObject* o = object.Get())
      faded += fmt::format(" {0} {1:.2f}", o->Name(), TransparencyManager::GetAlpha(*o));
  Log::Debug("Camera distance {0:.2f} of {1:.2f}, faded:{2}", mode->targetDistance,
             mode->Configuration() ? mode->Configuration()->GetFloat("Distance") : 0.0f,
             faded.empty() ? " none" : faded);
}

}  // namespace Content
