#pragma once
// The solvers of the animator's IK pass, on world-space transforms.
#include "engine/core/Transform.h"

namespace Engine::IK {

// The rotation taking direction from onto direction to, exact for small angles too.
Quaternion FromTo(Vector3 from, Vector3 to);

// Bends upper and lower so that end reaches goal (or points straight at it when out of reach), in
// the plane through the hint when there is one, else through the current bend.
void SolveTwoBone(Transform& upper, Transform& lower, Transform& end, Vector3 goal, float weight, const Vector3* hint,
                  float hintWeight);

}  // namespace Engine::IK
