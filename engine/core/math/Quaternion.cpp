/*
 * Creates, converts and blends rotations held as quaternions. Angles enter and leave in degrees,
 * while the stored parts are the sine and cosine of half the angle. Because q and -q are the same
 * rotation, the blends and the angle queries first settle the sign to take the short way round.
 * Most results pass through Normalize, which also turns zero or non-finite input into the
 * identity, so rounding drift doesn't build up.
 */
#include "engine/core/math/Quaternion.h"

#include <cmath>

namespace Engine {
namespace {

float WrapDegrees(float d) {
  // fmod keeps the sign, so -90 stays -90 and becomes 270 on the next line. A tiny negative can
  // round up to exactly 360 there, which the last test brings back to 0.
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

// Rotation matrix (rows) to quaternion.
Quaternion FromMatrix(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                      float m22) {
  Quaternion q;
  float trace = m00 + m11 + m22;
  // Each branch divides by four times one component, chosen so that it isn't near zero. The
  // identity has trace 3, so s = 4 and w = 1; a half turn about x has diagonal 1, -1, -1, so the
  // second branch gives s = 4 and x = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q.w = 0.25f * s;
    q.x = (m21 - m12) / s;
    q.y = (m02 - m20) / s;
    q.z = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q.w = (m21 - m12) / s;
    q.x = 0.25f * s;
    q.y = (m01 + m10) / s;
    q.z = (m02 + m20) / s;
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q.w = (m02 - m20) / s;
    q.x = (m01 + m10) / s;
    q.y = 0.25f * s;
    q.z = (m12 + m21) / s;
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q.w = (m10 - m01) / s;
    q.x = (m02 + m20) / s;
    q.y = (m12 + m21) / s;
    q.z = 0.25f * s;
  }
  return Quaternion::Normalize(q);
}

}  // namespace

Quaternion Quaternion::Normalize(Quaternion q) {
  float sq = Dot(q, q);
  if (std::fabs(sq - 1.0f) < 1e-6f) return q;  // already unit: the common case on every set
  float m = std::sqrt(sq);
  if (m < 1e-12f || !std::isfinite(m)) return Identity();
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  // An axis without direction describes no turn. This also covers callers that pass a zero vector.
  if (n.SqrMagnitude() == 0.0f) return Identity();
  float half = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  Quaternion q = Normalize(*this);
  // Picks the copy with w >= 0, which keeps the angle within 0..180.
  if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
  degrees = 2.0f * std::acos(Mathf::Clamp(q.w, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  float s = std::sqrt(std::fmax(0.0f, 1.0f - q.w * q.w));
  // With almost no turn the axis is undefined and the division would blow up, so a fixed axis
  // stands in.
  axis = s < 1e-6f ? Vector3::Right() : Vector3{q.x / s, q.y / s, q.z / s};
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  // The rightmost factor acts first: z, then x, then y. EulerAngles assumes this same order, so
  // change both together.
  return AngleAxis(ey, Vector3::Up()) * AngleAxis(ex, Vector3::Right()) * AngleAxis(ez, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const {
  Quaternion q = Normalize(*this);
  // Matrix entries of R = Ry * Rx * Rz that carry the three angles.
  float m02 = 2 * (q.x * q.z + q.w * q.y);
  float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float m10 = 2 * (q.x * q.y + q.w * q.z);
  float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  // This entry is -sin(x), and rounding can push it just past 1, where asin gives NaN. Since asin
  // covers only -90..90, angles may read back in another form: Euler(100, 0, 0) returns about (80,
  // 180, 180).
  float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float ax = std::asin(sx);
  float ay, az;
  // Within about a quarter of a degree of vertical, cos(x) nearly vanishes and both atan2 calls
  // below would work on noise. Euler(90, 30, 10) reads back as about (90, 20, 0).
  if (std::fabs(sx) > 0.99999f) {
    // Looking straight up or down: roll folds into heading.
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    ay = std::atan2(-m20, m00);
    az = 0;
  } else {
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  }
  return {WrapDegrees(ax * Mathf::Rad2Deg), WrapDegrees(ay * Mathf::Rad2Deg), WrapDegrees(az * Mathf::Rad2Deg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0.0f) return Identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.SqrMagnitude() < 1e-12f) {
    // Up is parallel to forward: any right will do; pick one that keeps the turn minimal.
    return FromToRotation(Vector3::Forward(), f);
  }
  r.Normalize();
  // Rebuilds up at right angles to both, so the up passed in only has to lean the right way. The
  // three vectors become the matrix columns.
  Vector3 u = Vector3::Cross(f, r);
  return FromMatrix(r.x, u.x, f.x, r.y, u.y, f.y, r.z, u.z, f.z);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.Normalized(), b = to.Normalized();
  if (a.SqrMagnitude() == 0.0f || b.SqrMagnitude() == 0.0f) return Identity();
  float d = Vector3::Dot(a, b);
  if (d > 1.0f - 1e-7f) return Identity();
  // Opposite directions leave a zero cross product and no single axis. Any perpendicular axis
  // works; the second cross product covers a vector lying along Right.
  if (d < -1.0f + 1e-7f) {
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // The cross product carries sin(angle) and w carries 1 + cos(angle), which normalise to the
  // half-angle form. Right to up gives (0, 0, 1, 1), a quarter turn about z.
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Close rotations make sin(theta) nearly zero, so a straight blend replaces the division below.
  if (d > 0.9995f) {
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
  }
  // Theta is half the angle between the rotations: for a 90 degree turn it is 45, and t = 0.5
  // weighs both ends by about 0.541. A t outside 0..1 carries on past the ends.
  float theta = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  // Follows the same arc as Slerp without trigonometry, but the turning speed varies along the
  // way.
  return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::fmin(std::fabs(Dot(Normalize(a), Normalize(b))), 1.0f);
  // Angles below about 0.16 degrees read as exactly 0, which RotateTowards uses to finish on its
  // target.
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // The cap at 1 prevents overshoot: 30 of 90 degrees gives t = 1/3. A negative maxDegrees turns
  // away from the target.
  return SlerpUnclamped(from, to, std::fmin(1.0f, maxDegrees / angle));
}

}  // namespace Engine
