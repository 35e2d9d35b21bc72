/*
 * Runs the camera modes and blends between them. Awake registers the modes and starts the first;
 * SetMode swaps modes and captures the camera's pose as the start of a blend. In LateUpdate the
 * mode places the camera, Interpolate reads that pose as its goal and overwrites it with the
 * blended one, and the effects come last. That order matters: a blend run before the mode would
 * chase its own previous output.
 */
#include "game/camera/CameraManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/core/math/Mathf.h"
#include "engine/render/Camera.h"
#include "game/camera/effects/EffectManager.h"
#include "game/camera/input/InputManager.h"
#include "game/foundation/profile/EnumNames.h"
#include "game/foundation/utils/Math.h"

namespace Game::Character {

using namespace Engine;

namespace {
using Registry = SceneSingleton<CameraManager, SingletonKind::LastWins>;
// Smoothing time of the field of view; unlike position and rotation, it does not shrink as the
// blend goes on.
constexpr float kFovSmoothTime = 0.05f;
}  // namespace

// ---- CameraTransform

CameraManager::CameraTransform::CameraTransform(const Camera& camera)
    : pos(camera.transform()->Position()), rot(camera.transform()->Rotation()), fov(camera.FieldOfView()) {}

bool CameraManager::CameraTransform::Interpolate(Camera& camera, float speed, float timeMax) {
  Transform* t = camera.transform();
  const float dt = Time::DeltaTime();
  // Uses the ratio left by the previous frame. With a speed of 0.5 and a maximum of 1 second, the
  // smoothing time is 0.5 at first, 0.375 after 0.25 seconds and 0 from 1 second on.
  const float smoothTime = speed * speedRatio;
  const Vector3 camPos = t->Position();
  const Quaternion camRot = t->Rotation();

  pos = Vector3::SmoothDamp(pos, camPos, posVel, smoothTime, dt);

  // Each axis is damped as an angle, so going from 350 to 10 degrees turns through 20 degrees and
  // not back through 340.
  const Vector3 from = rot.EulerAngles();
  const Vector3 to = camRot.EulerAngles();
  const Vector3 angles{Mathf::SmoothDampAngle(from.x, to.x, rotVel.x, smoothTime, Mathf::Infinity, dt),
                       Mathf::SmoothDampAngle(from.y, to.y, rotVel.y, smoothTime, Mathf::Infinity, dt),
                       Mathf::SmoothDampAngle(from.z, to.z, rotVel.z, smoothTime, Mathf::Infinity, dt)};
  // If any angle is not a number, the previous rotation is kept, so a bad value never reaches the
  // camera's transform.
  if (!std::isnan(angles.x) && !std::isnan(angles.y) && !std::isnan(angles.z)) rot = Quaternion::Euler(angles);
  Utils::Math::CorrectRotationUp(rot);

  fov = Mathf::SmoothDamp(fov, camera.FieldOfView(), fovVel, kFovSmoothTime, dt);

  // The sign is dropped because a quaternion and its negative are the same rotation. A dot above
  // 0.999999 counts as no angle at all, so in effect the test below passes within about 0.16
  // degrees.
  const float dot = std::fabs(Quaternion::Dot(camRot, rot));
  const float angle = dot > 0.999999f ? 0.0f : 2.0f * std::acos(std::min(dot, 1.0f)) * Mathf::Rad2Deg;
  // The position is compared by squared length, so 0.001 means about 0.03 units. Running out of
  // time does not end the blend by itself; it only removes the smoothing, and this test still
  // decides.
  const bool finished =
      (camPos - pos).SqrMagnitude() < 0.001f && angle < 0.001f && std::fabs(camera.FieldOfView() - fov) < 0.001f;

  timeout += dt;
  speedRatio = 1.0f - std::clamp(timeout / timeMax, 0.0f, 1.0f);
  // Written as a negation so that it also catches NaN, as from 0 / 0, along with a negative
  // maximum; both keep the full smoothing time.
  if (!(timeout / timeMax >= 0)) speedRatio = 1;

  t->SetPosition(pos);
  t->SetRotation(rot);
  camera.SetFieldOfView(fov);
  return !finished;
}

// ---- CameraManager

CameraManager* CameraManager::Instance() { return Registry::Find(); }

void CameraManager::Awake() {
  if (!CameraTarget) {
    Log::Warning("Empty CameraTarget! Creating dummy one...");
    CameraTarget = GameObject::Create("DummyTarget")->transform();
  }
  Registry::Register(this);
  cameraModes.clear();
  currMode.Reset();
  if (!ViewCamera) ViewCamera = GetComponent<Camera>();
  if (!ViewCamera) ViewCamera = Camera::Main();

  // Modes are looked for on the direct children of this object's parent; without a parent none is
  // registered here.
  if (Transform* parent = transform()->Parent()) {
    try {
      for (int i = 0; i < parent->ChildCount(); ++i)
        if (CameraMode* mode = parent->GetChild(i)->gameObject()->GetComponent<CameraMode>()) RegisterMode(*mode);
    } catch (const std::exception& e) {
      // A duplicate kind ends the registration; the modes before it stay.
      Log::Error("{0}", e.what());
    }
  }
  // Must follow the registration, which deactivates each mode's object and would switch the
  // starting mode off again. With no starting mode set, this changes nothing.
  SetMode(ActivateModeOnStart.Get(), false);
}

void CameraManager::OnDestroy() { Registry::Unregister(this); }

void CameraManager::RegisterMode(CameraMode& mode) {
  const Modes::Type type = mode.Type();
  // An entry whose mode has been destroyed reads as null and may be replaced; only a living mode
  // counts as a duplicate.
  if (cameraModes.contains(type) && cameraModes[type])
    throw std::runtime_error("Camera Manager already contains a mode for '" + GlobalComponent::MemberName(type) +
                             "' mode type.");
  cameraModes[type] = &mode;
  mode.gameObject()->SetActive(false);
}

CameraMode* CameraManager::SetMode(CameraMode* mode, bool fastTranslation) {
  // Setting the current mode again neither restarts it nor changes the speed of a running blend.
  if (mode == currMode.Get()) return mode;
  FastTranslation = fastTranslation;
  // The first mode has no predecessor, so it takes the camera at once, without a blend.
  if (CameraMode* old = currMode.Get()) {
    old->OnDeactivate();
    old->gameObject()->SetActive(false);
    // A fresh state also resets the velocities and the elapsed time, so a switch in the middle of
    // a blend starts a full new one from the camera's present pose.
    if (Camera* camera = ViewCamera.Get()) oldModeTransform = CameraTransform(*camera);
    transition = true;
  }
  currMode = mode;
  if (!mode) return nullptr;
  mode->SetCameraTarget(CameraTarget.Get());
  mode->Init();
  mode->gameObject()->SetActive(true);
  mode->OnActivate();
  mode->Reset();
  return mode;
}

CameraMode* CameraManager::SetMode(Modes::Type type, bool fast) { return SetMode(GetCameraModeByType(type), fast); }

// Never returns null: an unregistered kind or a destroyed mode throws, which is why callers use
// the result unchecked.
CameraMode* CameraManager::GetCameraModeByType(Modes::Type type) const {
  auto it = cameraModes.find(type);
  if (it == cameraModes.end() || !it->second)
    throw std::runtime_error("Camera Manager not contains moode for '" + GlobalComponent::MemberName(type) +
                             "' mode type.");
  return it->second.Get();
}

void CameraManager::ResetCameraMode() { SetMode(ActivateModeOnStart.Get(), false); }

void CameraManager::SetCameraTarget(Transform* target) {
  CameraTarget = target;
  if (CameraMode* mode = currMode.Get()) mode->SetCameraTarget(target);
}

void CameraManager::SetCameraStatus(bool status) {
  if (Camera* camera = ViewCamera.Get()) camera->gameObject()->SetActive(status);
}

void CameraManager::SetDefaultConfiguration(Modes::Type type, const std::string& configuration) {
  GetCameraModeByType(type)->DefaultConfiguration = configuration;
}

// Keep the returned id: it is the only way to remove the callback through
// UnregisterTransitionCallback.
ListenerId CameraManager::RegisterTransitionCallback(OnTransitionFinished callback) {
  return finishedCallbak.Add(std::move(callback));
}

void CameraManager::UnregisterTransitionCallback(ListenerId id) { finishedCallbak.Remove(id); }

bool CameraManager::IsInCameraFrustrum(Vector3 point) const {
  const Camera* camera = ViewCamera.Get();
  return camera && camera->BoundsInFrustum(Bounds(point, PointBounds));
}

void CameraManager::Update() {
  CameraMode* mode = currMode.Get();
  if (!mode) return;
  // Inputs are refreshed first so that the mode reads this frame's values; without a current mode
  // they are not refreshed here.
  Input::InputManager::Instance().GameUpdate();
  mode->GameUpdate();
}

void CameraManager::FixedUpdate() {
  if (CameraMode* mode = currMode.Get()) mode->FixedStepUpdate();
}

void CameraManager::LateUpdate() {
  CameraMode* mode = currMode.Get();
  if (!mode) return;
  if (Time::DeltaTime() > 0) mode->PostUpdate();
  // Without frame time the camera still holds the last blended pose, which the finished test
  // would take for the end of the blend: a paused game keeps its blend for later instead.
  if (transition && Time::DeltaTime() > 0) {
    if (Camera* camera = ViewCamera.Get())
      transition = oldModeTransform.Interpolate(*camera, TransitionSpeed(), TransitionTimeMax());
    // The flag is already false when the listeners run, so one that calls SetMode can start a new
    // blend without it being cleared here.
    if (!transition) finishedCallbak.Invoke();
  }
  // On the blended pose, also on frames without frame time (their clocks stand still then).
  if (EffectManager* effects = EffectManager::Instance()) effects->PostUpdate();
}

}  // namespace Game::Character
