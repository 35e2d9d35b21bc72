/*
 * Runs a timed camera effect: a clock measured against Length, with optional fades at both ends.
 * Restart zeroes the clock and fits the fades to the length; PostUpdate advances it, settles the
 * fade state and calls OnUpdate last, when FadeWeight answers for the current frame.
 */
#include "game/camera/effects/CameraEffect.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/camera/CameraManager.h"
#include "game/camera/effects/EffectManager.h"
#include "game/foundation/utils/Interpolation.h"

namespace Game::Character::CameraEffects {

using namespace Engine;
using Utils::Interpolation;

void CameraEffect::Init() {
  Playing = false;
  if (CameraManager* manager = CameraManager::Instance()) viewCamera = manager->ViewCamera.Get();
}

// An effect that already has its camera is left alone, since Init would clear Playing and halt a
// run under way.
void CameraEffect::Start() {
  if (viewCamera) return;
  EffectManager* manager = EffectManager::Instance();
  // A typed Create that found no camera manager has registered it already.
  if (manager && !manager->IsRegistered(this)) manager->Register(this);
  Init();
}

void CameraEffect::Restart() {
  timeout = 0;
  Playing = true;
  // Keeps each fade within the run, so the fade-out cannot start before time 0. Length must not be
  // negative, as clamp needs ordered bounds.
  FadeIn = std::clamp(FadeIn, 0.0f, Length);
  FadeOut = std::clamp(FadeOut, 0.0f, Length);
  OnPlay();
}

void CameraEffect::Play() { Restart(); }

void CameraEffect::Stop() {
  Playing = false;
  OnStop();
}

void CameraEffect::Delete() {
  if (EffectManager* manager = EffectManager::Instance()) manager->Delete(this);
}

void CameraEffect::PostUpdate() {
  timeout += Time::DeltaTime();
  fadeState = FadeState::Full;
  // A run of no length is over at once.
  timeoutNormalized = Length > 0 ? std::clamp(timeout / Length, 0.0f, 1.0f) : 1.0f;
  if (FadeIn > 0) {
    if (timeout < FadeIn) {
      fadeState = FadeState::FadeIn;
      fadeInNormalized = timeout / FadeIn;
    } else {
      fadeInNormalized = 1;
    }
  }
  // Second, so the fade-out wins where the two overlap.
  if (FadeOut > 0) {
    // With Length 2 and FadeOut 0.5 the fade starts at 1.5, and a clock of 1.75 gives 0.5.
    if (timeout > Length - FadeOut) {
      fadeState = FadeState::FadeOut;
      fadeOutNormalized = (timeout - (Length - FadeOut)) / FadeOut;
    } else {
      fadeOutNormalized = 0;
    }
  }
  if (timeout > Length) {
    if (Loop) {
      Restart();
    } else {
      Playing = false;
      OnStop();
    }
  }
  OnUpdate();
}

float CameraEffect::FadeWeight(float full) const {
  switch (fadeState) {
    case FadeState::FadeIn:
      return Interpolation::LerpS3(0, full, 1 - fadeInNormalized);
    case FadeState::FadeOut:
      return Interpolation::LerpS2(full, 0, fadeOutNormalized);
    case FadeState::Full:
      break;
  }
  return full;
}

Transform* CameraEffect::CameraTransform() const {
  const Camera* camera = viewCamera.Get();
  return camera ? camera->transform() : nullptr;
}

bool CameraEffect::CameraPlacedThisFrame() { return Time::DeltaTime() > 0; }

// The caller keeps diff, the offset applied last; taking it off first makes offsets replace each
// other instead of adding up. From 30 degrees with diff 2, an offset of 5 gives 33.
void CameraEffect::ShiftRotation(Vector3& diff, Vector3 offset) const {
  Transform* t = CameraTransform();
  if (!t) return;
  t->SetEulerAngles(t->EulerAngles() - diff + offset);
  diff = offset;
}

}  // namespace Game::Character::CameraEffects
