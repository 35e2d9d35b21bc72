#pragma once
// Heading and elevation of directions, horizontal directions and roll removal, for the camera modes.
// Angles here are radians: heading from +z toward +x about the up axis, elevation above the
// horizontal.
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector.h"

namespace Game::Character::Utils {

class Math {
 public:
  // rotX = atan2(x, z), rotZ = atan2(y, horizontal length).
  static void ToSpherical(Engine::Vector3 dir, float& rotX, float& rotZ);
  // The unit vector of a heading and an elevation; undoes ToSpherical for unit vectors.
  static Engine::Vector3 ToCartesian(float rotX, float rotZ);
  // (x, 0, z) normalised; zero when that is not longer than 0.00001.
  static Engine::Vector3 VectorXZ(Engine::Vector3 v);
  // Keeps where the rotation looks and drops its roll (world up stays up).
  static void CorrectRotationUp(Engine::Quaternion& rotation);
};

}  // namespace Game::Character::Utils
