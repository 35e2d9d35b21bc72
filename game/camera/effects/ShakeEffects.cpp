/*
 * Turns the camera by shared smooth noise scaled by the fades, with diff holding the offset to
 * take back next frame.
 */
#include "game/camera/effects/ShakeEffects.h"

#include "game/camera/effects/Noise.h"

namespace Game::Character::CameraEffects {

using namespace Engine;

void NoiseShake::OnPlay() { diff = Vector3::Zero(); }

void NoiseShake::OnUpdate() {
  size = FadeWeight(Size);
  ShiftRotation(diff, SmoothRandom::GetVector3(Speed) * size);
}

}  // namespace Game::Character::CameraEffects
