#include "game/camera/effects/FireKick.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "game/foundation/utils/Interpolation.h"

namespace Game::Character::CameraEffects {

using namespace Engine;
using Utils::Interpolation;

void FireKick::OnPlay() {
  diff = 0;
  KickTime = std::clamp(KickTime, 0.0f, Length);
}

float FireKick::KickAt(float time) const {
  if (time < KickTime) return Interpolation::LerpS2(0, KickAngle, time / KickTime);
  // The ease back is unclamped and has no span when the kick takes the whole run: it counts as
  // done, so the last frame (run after the clock passed the end) neither overshoots nor turns NaN.
  const float span = Length - KickTime;
  const float back = span > 0 ? std::clamp((time - KickTime) / span, 0.0f, 1.0f) : 1.0f;
  return Interpolation::LerpS(KickAngle, 0, back);
}

void FireKick::OnUpdate() {
  Transform* t = CameraTransform();
  if (!t) return;
  const float k = KickAt(timeout);
  const Vector3 e = t->EulerAngles();
  t->SetEulerAngles({e.x - diff - k, e.y, e.z});
  diff = -k;
}

}  // namespace Game::Character::CameraEffects
