#pragma once
// The rope's coil: a helix around the rope's axis (z toward the target) whose radius narrows
// linearly to nothing at the target, one turn a metre.
#include <vector>

#include "engine/core/math/Vector.h"

namespace RopeNamespace {

// A point in cylinder coordinates around the rope's axis.
class CPoint {
 public:
  CPoint() = default;
  CPoint(float r, float phi, float z) : r(r), phi(phi), z_(z) {}

  float r = 0;
  float phi = 0;
  float z() const { return z_; }
  void SetZ(float value) { z_ = value; }
  float x() const;
  float y() const;
  Engine::Vector3 ToVector3() const { return {x(), y(), z_}; }
  void SetR(float value) { r = value > 0 ? value : 0; }
  CPoint decreaseR(float progress) const { return {r * (1 - progress), phi, z_}; }

 private:
  float z_ = 0;
};

class RopePointsMaker : public std::vector<CPoint> {
 public:
  RopePointsMaker(float phiSpeed, float maxR, float maxL, float dz)
      : phiSpeed(phiSpeed), maxR(maxR), maxL(maxL), dz(dz) {}

  float distance = 0;
  float phiSpeed;
  float maxR;
  float maxL;
  float dz;
  float curR = 0, curPhi = 0, curZ = 0;
  std::vector<Engine::Vector3> points;

  std::vector<Engine::Vector3> CreateCurve(float distance);
  // The last coil with every radius scaled by (1 - progress).
  std::vector<Engine::Vector3> straighteningPoints(float progress) const;
};

}  // namespace RopeNamespace
