#include "game/characters/rope/RopePoints.h"

#include <algorithm>
#include <cmath>

namespace RopeNamespace {

float CPoint::x() const { return r * std::cos(phi); }
float CPoint::y() const { return r * std::sin(phi); }

std::vector<Engine::Vector3> RopePointsMaker::CreateCurve(float d) {
  const float length = std::min(d, maxL);
  const float k = std::tan(maxR / maxL);
  // Single precision, as the coil has always been divided: 10 / 0.1 gives 100 steps.
  const int n = static_cast<int>(length / dz);
  curR = curPhi = curZ = 0;
  clear();
  emplace_back(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < n; ++i) {
    curZ += dz;
    curPhi += phiSpeed;
    curR = k * (length - curZ);
    CPoint p(0, curPhi, curZ);
    p.SetR(curR);
    push_back(p);
  }
  // The end sits on the target even past the coil's reach; the last stretch is then straight.
  emplace_back(0.0f, 0.0f, d);
  points.clear();
  points.reserve(size());
  for (const CPoint& p : *this) points.push_back(p.ToVector3());
  return points;
}

std::vector<Engine::Vector3> RopePointsMaker::straighteningPoints(float progress) const {
  std::vector<Engine::Vector3> out;
  out.reserve(size());
  for (const CPoint& p : *this) out.push_back(p.decreaseR(progress).ToVector3());
  return out;
}

}  // namespace RopeNamespace
