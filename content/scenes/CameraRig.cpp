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
#include "game/camera/effects/EffectManager.h"
#include "game/camera/effects/FireKick.h"
#include "game/camera/effects/ShakeEffects.h"
#include "game/camera/effects/SpringEffects.h"
#include "game/camera/modes/DeadCameraMode.h"
#include "game/camera/modes/FPSCameraMode.h"
#include "game/camera/modes/SpeedCameraModes.h"
#include "game/camera/modes/ThirdPersonCameraMode.h"
#include "game/foundation/managers/GameManager.h"

namespace Content {

using namespace Engine;

namespace {
constexpr float kCameraTargetHeight = 1.1f;
constexpr float kCarCameraTargetHeight = 1.8f;
}  // namespace
using namespace Game::Character;

namespace {

// The values of the camera effects the game plays, in one place. A spring needs a mass above 0.
void AddCameraEffects(GameObject* owner) {
  owner->AddComponent<EffectManager>();
  auto* fall = owner->AddComponent<CameraEffects::Fall>();
  fall->Mass = 1;
  fall->Distance = 0;
  fall->Strength = 60;
  fall->Damping = 8;
  fall->Force = 6;
  fall->ForceFrames = 3;
  auto* kick = owner->AddComponent<CameraEffects::FireKick>();
  kick->Length = 0.15f;
  kick->KickTime = 0.03f;
  auto* sprint = owner->AddComponent<CameraEffects::SprintShake>();
  sprint->Size = 0.05f;
  sprint->Speed = 12;
}

}  // namespace

Camera* BuildCameraRig(Transform* hero) {
  GameObject::Create("GameManager")->AddComponent<Game::Managers::GameManager>();
  auto* rig = GameObject::Create("CameraRig");
  auto* thirdPerson = GameObject::Create("ThirdPerson", rig->transform());
  thirdPerson->AddComponent<ThirdPersonConfig>();
  auto* start = thirdPerson->AddComponent<ThirdPersonCameraMode>();
  auto* big = GameObject::Create("ThirdPersonBig", rig->transform());
  big->AddComponent<ThirdPersonConfigBIG>();
  big->AddComponent<ThirdPersonCameraModeBIG>();
  auto* vehicle = GameObject::Create("ThirdPersonVehicle", rig->transform());
  vehicle->AddComponent<CarConfig>();
  // Aimed above the roof, high enough that the view back to the camera clears the car's own body.
  vehicle->AddComponent<VehicleCameraMode>()->offset = {0, kCarCameraTargetHeight, 0};
  // The rope flight's camera.
  auto* fly = GameObject::Create("Fly", rig->transform());
  fly->AddComponent<FlyConfig>();
  fly->AddComponent<FlyCameraMode>();
  // The player's death hands the camera to the dead mode; nothing of the game switches to the
  // first-person one by itself.
  auto* dead = GameObject::Create("Dead", rig->transform());
  dead->AddComponent<DeadConfig>();
  dead->AddComponent<DeadCameraMode>();
  auto* firstPerson = GameObject::Create("FirstPerson", rig->transform());
  firstPerson->AddComponent<FPSConfig>();
  firstPerson->AddComponent<FPSCameraMode>();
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
  AddCameraEffects(GameObject::Create("EffectManager", rig->transform()));
  return cam;
}

namespace {
constexpr float kCameraWallHeight = 2.4f;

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
  // Where the demo walk's drop from the ledge lands, a metre and a half behind the hero as it gets
  // up: the camera pulls in in front of it, and eases back out as the hero swims away. Low enough
  // that the fall passes over it.
  Panel("CameraWall", heroStart + Vector3{0, kCameraWallHeight / 2, 49.5f}, {6, kCameraWallHeight, 0.3f});
  // Across the walk past the pond, overhead: the hero walks under it, and it stands between the
  // camera and the hero as they pass it.
  GameObject* glass = Panel("GlassPanel", heroStart + Vector3{0, 3, 66}, {6, 2, 0.05f});
  glass->SetTag("CameraTransparent");
  auto material = Material::Create("Standard");
  material->SetColor(Color(0.6f, 0.8f, 0.9f, 1));
  glass->GetComponent<MeshRenderer>()->SetMaterial(material);
}

void CameraMonitor::LogEffects() {
  const EffectManager* effects = EffectManager::Instance();
  if (!effects) return;
  if (playing_.size() < effects->effects.size()) playing_.resize(effects->effects.size(), false);
  for (std::size_t i = 0; i < effects->effects.size(); ++i) {
    const CameraEffects::CameraEffect* effect = effects->effects[i].Get();
    const bool playing = effect && effect->Playing;
    if (playing == playing_[i]) continue;
    playing_[i] = playing;
    if (effect) Log::Debug("Camera effect {0} {1}", effect->EffectName(), playing ? "started" : "stopped");
  }
}

void CameraMonitor::Update() {
  LogEffects();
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
