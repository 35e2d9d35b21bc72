/*
 * Limits how far the camera may stand from its target. Awake builds the target check and three
 * interchangeable algorithms on one CollisionConfig, and Start takes the normal near plane from
 * it. ProcessCollision first finds the clear part of the line from head to target, then lets the
 * selected algorithm measure backwards from that point, and finally adjusts the near plane.
 * ClearDistance runs the algorithm alone. The selection is read from the config at each call, so a
 * changed setting applies on the next one.
 */
#include "game/camera/collision/CameraCollision.h"

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/camera/CameraManager.h"
#include "game/camera/collision/CollisionConfig.h"

namespace Game::Character {

using namespace Engine;

namespace {
using Registry = SceneSingleton<CameraCollision, SingletonKind::LastWins>;
}

CameraCollision* CameraCollision::Instance() { return Registry::Find(); }

// Throws when there is no config. Code that must work without one checks first;
// SetCollisionConfig, GetCollisionClass and the value getters do not, so they throw.
CollisionConfig& CameraCollision::Config() const {
  CollisionConfig* c = config.Get();
  if (!c) throw std::logic_error("CameraCollision needs a CollisionConfig on its object");
  return *c;
}

void CameraCollision::Awake() {
  Registry::Register(this);
  Enabled = true;
  // The manager may not have woken yet, in which case its ViewCamera can still be empty and the
  // camera on this object is used.
  if (const CameraManager* manager = CameraManager::Instance()) viewCamera = manager->ViewCamera.Get();
  if (!viewCamera) viewCamera = GetComponent<Camera>();
  config = GetComponent<CollisionConfig>();
  // Without a config the algorithms stay null, and ProcessCollision answers with the fraction 1
  // and the wanted distance unchanged.
  if (!config) {
    Log::Error("{0}: no CollisionConfig on the camera collision's object", Name());
    return;
  }
  targetCollision = std::make_unique<TargetCollision>(*config);
  simpleCollision = std::make_unique<SimpleCollision>(*config);
  volumetricCollision = std::make_unique<VolumetricCollision>(*config);
  sphericalCollision = std::make_unique<SphericalCollision>(*config);
}

void CameraCollision::Start() {
  if (!config) return;
  standartNeapClipPlane = Config().GetFloat("NearClipPlane");
  if (Camera* camera = viewCamera.Get()) camera->SetNearClipPlane(standartNeapClipPlane);
  // Kept equal to what the camera was just given, because ControllCameraNearClipPlanes skips the
  // camera when this value already matches.
  cameraNearClipPlanes = standartNeapClipPlane;
}

void CameraCollision::OnDestroy() { Registry::Unregister(this); }

std::pair<float, float> CameraCollision::ProcessCollision(Vector3 cameraTarget, Vector3 targetHead, Vector3 dir,
                                                          float distance) {
  float fraction = 1, collisionDistance = distance;
  if (Enabled && targetCollision) {
    const float t = targetCollision->CalculateTarget(targetHead, cameraTarget);
    // With no algorithm (a name the selection does not offer) the wanted distance stands.
    if (ViewCollision* algorithm = GetCollisionAlgorithm(Config().GetSelection("CollisionAlgorithm").value_or(""))) {
      // The start point slides from the head at t = 0 to the camera target at t = 1; with t = 0.25
      // it lies a quarter of the way along. An obstacle beside the head thus pulls the start point
      // in before the distance is measured.
      const Vector3 from = targetHead * (1 - t) + cameraTarget * t;
      collisionDistance = algorithm->Process(from, dir, distance);
    }
    fraction = t;
  }
  // Runs even when collision is disabled, so the near plane then follows the wanted distance.
  ControllCameraNearClipPlanes(collisionDistance);
  return {fraction, collisionDistance};
}

float CameraCollision::ClearDistance(Vector3 from, Vector3 dir, float distance) {
  if (!Enabled || !config) return distance;
  ViewCollision* algorithm = GetCollisionAlgorithm(Config().GetSelection("CollisionAlgorithm").value_or(""));
  return algorithm ? algorithm->Process(from, dir, distance) : distance;
}

// Also gives null for a known name if Awake found no config, so callers check the result.
ViewCollision* CameraCollision::GetCollisionAlgorithm(std::string_view name) const {
  if (name == "Simple") return simpleCollision.get();
  if (name == "Spherical") return sphericalCollision.get();
  if (name == "Volumetric") return volumetricCollision.get();
  return nullptr;
}

void CameraCollision::SetCollisionConfig(const std::string& mode) { Config().SetCameraMode(mode); }

ViewCollision::CollisionClass CameraCollision::GetCollisionClass(const Collider& collider) const {
  return ViewCollision::GetCollisionClass(collider, Config().GetStringView(TargetCollision::Ignorecollisiontag),
                                          Config().GetStringView(TargetCollision::Transparentcollisiontag));
}

// These getters look their value up on each call, unlike the near plane, which is read once in
// Start.
float CameraCollision::GetClipSpeed() const { return Config().GetFloat("ClipSpeed"); }
float CameraCollision::GetReturnSpeed() const { return Config().GetFloat("ReturnSpeed"); }
float CameraCollision::GetTargetClipSpeed() const { return Config().GetFloat("TargetClipSpeed"); }
float CameraCollision::GetReturnTargetSpeed() const { return Config().GetFloat("ReturnTargetSpeed"); }
float CameraCollision::GetRaycastTolerance() const { return Config().GetFloat("RaycastTolerance"); }
float CameraCollision::GetHeadOffset() const { return Config().GetFloat("HeadOffset"); }

void CameraCollision::ControllCameraNearClipPlanes(float collisionDistance) {
  // The limit itself counts as far: 1.9 gives the near plane 0.07, while 2.0 gives the configured
  // one.
  const float wanted =
      collisionDistance < DistanceToSwitchNearClipPlanes ? LowDistanceNearClipPlanes : standartNeapClipPlane;
  // Exact comparison works because the stored value is a copy of one of the same two numbers; the
  // camera is touched only when the choice changes.
  if (wanted == cameraNearClipPlanes) return;
  if (Camera* camera = viewCamera.Get()) camera->SetNearClipPlane(wanted);
  cameraNearClipPlanes = wanted;
}

}  // namespace Game::Character
