/*
 * Moves the camera along a line by the displacement of a damped spring. OnPlay loads the spring
 * from the effect's settings, so changes to those four values take hold at the next start;
 * OnUpdate steps it by the frame time and adds the weighted result to the position. That offset is
 * never taken back, so it relies on the camera mode placing the camera anew, which
 * CameraPlacedThisFrame checks.
 */
#include "game/camera/effects/SpringEffects.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/camera/effects/Noise.h"
#include "game/foundation/utils/Interpolation.h"

namespace Game::Character::CameraEffects {

using namespace Engine;
using Utils::Interpolation;

namespace {

void SetUpSpring(Spring& spring, const CameraEffect& effect, float mass, float distance, float strength,
                 float damping) {
  spring.Setup(mass, distance, strength, damping);
  if (!spring.HasMass())
    Log::Error("Camera effect {0}: Mass must be above 0, its spring stays at rest", effect.EffectName());
}

// The fades weight a spring offset by the spring value itself, so there the offset follows its
// square; at full strength it follows the value.
float SpringWeight(CameraEffect::FadeState state, float d, float fadeIn, float fadeOut) {
  // Callers multiply the result by d. With d at 0.5, the start of the fade-out gives 0.5 * 0.5 =
  // 0.25, while Full gives 0.5. Being a square, the faded offset points the same way for a
  // negative d.
  switch (state) {
    case CameraEffect::FadeState::FadeIn:
      return Interpolation::LerpS3(0, d, 1 - fadeIn);
    case CameraEffect::FadeState::FadeOut:
      return Interpolation::LerpS2(d, 0, fadeOut);
    case CameraEffect::FadeState::Full:
      break;
  }
  return 1;
}

}  // namespace

// ---- ExplosionCFX

void ExplosionCFX::Init() {
  CameraEffect::Init();
  posSpring = Spring();
}

void ExplosionCFX::OnPlay() {
  SetUpSpring(posSpring, *this, Mass, Distance, Strength, Damping);
  const Transform* t = CameraTransform();
  const Vector3 toBlast = t ? position - t->Position() : Vector3::Zero();
  // The direction is fixed at the start. A camera practically on the blast point has none, so zero
  // leaves just the rotation shake.
  v0 = toBlast.Magnitude() > 0.00001f ? toBlast.Normalized() : Vector3::Zero();
  diff = Vector3::Zero();
}

void ExplosionCFX::OnUpdate() {
  Transform* t = CameraTransform();
  if (!t) return;
  const float d = posSpring.Calculate(Time::DeltaTime());
  const float m = SpringWeight(fadeState, d, fadeInNormalized, fadeOutNormalized);
  size = FadeWeight(Size);
  ShiftRotation(diff, SmoothRandom::GetVector3(Speed) * size);
  if (CameraPlacedThisFrame()) t->SetPosition(t->Position() + v0 * (m * d));
}

// ---- Stomp

void Stomp::Init() {
  CameraEffect::Init();
  spring = Spring();
}

void Stomp::OnPlay() { SetUpSpring(spring, *this, Mass, Distance, Strength, Damping); }

void Stomp::OnUpdate() {
  Transform* t = CameraTransform();
  if (!t) return;
  const float d = spring.Calculate(Time::DeltaTime());
  const float b = SpringWeight(fadeState, d, fadeInNormalized, fadeOutNormalized);
  if (CameraPlacedThisFrame()) t->SetPosition(t->Position() + Vector3::Up() * (b * d));
}

// ---- Fall

void Fall::Init() {
  CameraEffect::Init();
  spring = Spring();
  // Calls Setup directly: a newly added effect still has Mass 0, which SetUpSpring would log as an
  // error.
  spring.Setup(Mass, Distance, Strength, Damping);
}

void Fall::OnPlay() {
  SetUpSpring(spring, *this, Mass, Distance, Strength, Damping);
  frameCounter = static_cast<float>(ForceFrames);
}

void Fall::OnUpdate() {
  Transform* t = CameraTransform();
  if (!t) return;
  // Counts updates, not seconds: Force 2 with ForceFrames 3 adds 6 to the velocity in total,
  // whatever the frame time.
  if (frameCounter > 0) {
    spring.AddForce(Force);
    frameCounter -= 1;
  }
  float d = spring.Calculate(Time::DeltaTime());
  const float b = SpringWeight(fadeState, d, fadeInNormalized, fadeOutNormalized);
  // An ImpactVelocity of 5 caps the drop at 1, 10 or more at 2, and 0 or less allows no drop. The
  // weight above was taken from the uncapped distance.
  DistanceMax = 2 * std::clamp(ImpactVelocity / 10, 0.0f, 1.0f);
  // Only the drop is capped; the spring's swing back up is not.
  d = std::min(d, DistanceMax);
  if (CameraPlacedThisFrame()) t->SetPosition(t->Position() - Vector3::Up() * (b * d));
}

}  // namespace Game::Character::CameraEffects
