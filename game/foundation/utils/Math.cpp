/*
 * Converts between directions and heading and elevation angles, flattens vectors, and removes
 * roll, all without stored state.
 */
#include "game/foundation/utils/Math.h"

#include <cmath>

namespace Game::Character::Utils {

using Engine::Quaternion;
using Engine::Vector3;

void Math::ToSpherical(Vector3 dir, float& rotX, float& rotZ) {
  rotX = std::atan2(dir.x, dir.z);
  // The root is never negative, so elevation stays within a quarter turn of the horizontal: (0, 1,
  // 0) gives pi/2.
  rotZ = std::atan2(dir.y, std::sqrt(dir.x * dir.x + dir.z * dir.z));
}

Vector3 Math::ToCartesian(float rotX, float rotZ) {
  const float c = std::cos(rotZ);
  return {std::sin(rotX) * c, std::sin(rotZ), std::cos(rotX) * c};
}

Vector3 Math::VectorXZ(Vector3 v) {
  Vector3 flat{v.x, 0, v.z};
  const float length = flat.Magnitude();
  return length > 0.00001f ? flat / length : Vector3::Zero();
}

void Math::CorrectRotationUp(Quaternion& rotation) {
  rotation = Quaternion::LookRotation(rotation * Vector3::Forward(), Vector3::Up());
}

}  // namespace Game::Character::Utils
