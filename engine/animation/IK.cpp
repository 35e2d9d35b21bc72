/*
 * Poses a two-segment limb with the law of cosines. SolveTwoBone finds where the middle joint must
 * lie, then uses FromTo to swing the upper segment onto that point and the lower one toward the
 * goal. Only rotations are written.
 */
#include "engine/animation/IK.h"

#include <cmath>

namespace Engine::IK {

Quaternion FromTo(Vector3 from, Vector3 to) {
  const Vector3 a = from.Normalized(), b = to.Normalized();
  if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Quaternion::Identity();
  const float d = Vector3::Dot(a, b);
  // For opposite directions the cross product vanishes, so any perpendicular axis serves; Up steps
  // in when a lies along Right.
  if (d < -1.0f + 1e-6f) {
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
    return Quaternion::AngleAxis(180.0f, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  // Normalizing (cross, 1 + dot) yields the half-angle quaternion without trigonometry: X to Y
  // gives (0, 0, 1, 1), which is 90 degrees about Z.
  return Quaternion::Normalize({c.x, c.y, c.z, 1.0f + d});
}

void SolveTwoBone(Transform& upper, Transform& lower, Transform& end, Vector3 goal, float weight, const Vector3* hint,
                  float hintWeight) {
  weight = Mathf::Clamp01(weight);
  if (weight <= 0) return;
  const Vector3 root = upper.Position(), elbow = lower.Position(), tip = end.Position();
  const float a = Vector3::Distance(root, elbow), b = Vector3::Distance(elbow, tip);
  if (a < 1e-6f || b < 1e-6f) return;
  goal = Vector3::Lerp(tip, goal, weight);
  const Vector3 toGoal = goal - root;
  const float d = toGoal.Magnitude();
  if (d < 1e-6f) return;
  const Vector3 dir = toGoal / d;

  // The bend plane: toward the hint, else the way the limb bends now, else any side.
  Vector3 bendTo = elbow;
  if (hint) bendTo = Vector3::Lerp(elbow, *hint, Mathf::Clamp01(hintWeight));
  Vector3 bend = Vector3::ProjectOnPlane(bendTo - root, dir);
  if (bend.SqrMagnitude() < 1e-12f) bend = Vector3::ProjectOnPlane(elbow - root, dir);
  if (bend.SqrMagnitude() < 1e-12f)
    bend = Vector3::Cross(dir, std::fabs(dir.y) < 0.9f ? Vector3::Up() : Vector3::Right());
  bend = bend.Normalized();

  const float reach = std::min(d, a + b);
  // With a, b and reach all 1, cosA is 0.5, a 60 degree bend at the root. The clamp handles goals
  // too close to reach, where the ratio leaves -1..1.
  const float cosA = Mathf::Clamp((a * a + reach * reach - b * b) / (2 * a * reach), -1.0f, 1.0f);
  const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
  const Vector3 newElbow = root + dir * (a * cosA) + bend * (a * sinA);

  upper.SetRotation(FromTo(elbow - root, newElbow - root) * upper.Rotation());
  // Read again because turning upper has moved the joints below it.
  const Vector3 elbowNow = lower.Position();
  lower.SetRotation(FromTo(end.Position() - elbowNow, goal - elbowNow) * lower.Rotation());
}

}  // namespace Engine::IK
