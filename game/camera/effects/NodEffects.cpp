/*
 * Swings the view on a sine while pinning the camera to the position it had at the start. OnUpdate
 * picks the swing's size and the held position from the fade state, then Turn replaces last
 * frame's angle with the new one.
 */
#include "game/camera/effects/NodEffects.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "game/foundation/utils/Interpolation.h"

namespace Game::Character::CameraEffects {

using namespace Engine;
using Utils::Interpolation;

void NodEffect::OnPlay() {
  diff = 0;
  if (const Transform* t = CameraTransform()) origPos = t->Position();
}

void NodEffect::OnUpdate() {
  Transform* t = CameraTransform();
  if (!t) return;
  switch (fadeState) {
    case FadeState::FadeIn:
      size = Interpolation::LerpS3(0, Angle, 1 - fadeInNormalized);
      currPos = origPos;
      break;
    case FadeState::Full:
      size = Angle;
      currPos = origPos;
      break;
    case FadeState::FadeOut:
      // Back toward where the camera mode puts the camera now.
      size = Interpolation::LerpS2(Angle, 0, fadeOutNormalized);
      currPos = Interpolation::LerpS2(origPos, t->Position(), fadeOutNormalized);
      break;
  }
  // The sine takes radians: at Speed 10 a full swing lasts about 0.63 s, and the first peak comes
  // at about 0.16 s.
  const float offset = size * std::sin(timeout * Speed);
  // The fade-out's pull toward the camera's position would creep on while the game is paused.
  if (CameraPlacedThisFrame()) t->SetPosition(currPos);
  Turn(*t, offset);
  // Stored only after Turn, which subtracts the previous frame's offset through diff.
  diff = offset;
}

void Yes::Turn(Transform& camera, float offset) {
  const Vector3 e = camera.EulerAngles();
  camera.SetEulerAngles({e.x - diff + offset, e.y, e.z});
}

void No::Turn(Transform& camera, float offset) {
  const Vector3 l = camera.LocalEulerAngles();
  camera.SetLocalEulerAngles({l.x, l.y - diff + offset, l.z});
}

}  // namespace Game::Character::CameraEffects
