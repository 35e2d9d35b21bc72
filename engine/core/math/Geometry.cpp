/*
 * Builds transform and projection matrices by hand and leaves products, inverses and transposes to
 * glm. Matrix4x4 and glm::mat4 share one column-major layout, so values cross over as a plain copy
 * of 16 floats. Points and directions go through the same product and differ in the fourth
 * coordinate, 1 or 0.
 */
#include "engine/core/math/Geometry.h"

#include <glm/glm.hpp>

#include <cstring>

namespace Engine {
namespace {

glm::mat4 ToGlm(const Matrix4x4& a) {
  glm::mat4 g;
  std::memcpy(&g[0][0], &a.m[0][0], sizeof(a.m));
  return g;
}

Matrix4x4 FromGlm(const glm::mat4& g) {
  Matrix4x4 a;
  std::memcpy(&a.m[0][0], &g[0][0], sizeof(a.m));
  return a;
}

}  // namespace

// Scales first, then rotates, then moves. With t.x = 5, s.x = 2 and no rotation, x = 1 lands on 7.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4x4 out;
  Vector3 cx = r * Vector3{s.x, 0, 0}, cy = r * Vector3{0, s.y, 0}, cz = r * Vector3{0, 0, s.z};
  out.m[0][0] = cx.x, out.m[0][1] = cx.y, out.m[0][2] = cx.z, out.m[0][3] = 0;
  out.m[1][0] = cy.x, out.m[1][1] = cy.y, out.m[1][2] = cy.z, out.m[1][3] = 0;
  out.m[2][0] = cz.x, out.m[2][1] = cz.y, out.m[2][2] = cz.z, out.m[2][3] = 0;
  out.m[3][0] = t.x, out.m[3][1] = t.y, out.m[3][2] = t.z, out.m[3][3] = 1;
  return out;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
  Matrix4x4 out;
  float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
  // Clears the default identity; a 1 left at (3, 3) would make clip w equal z + 1 instead of z.
  std::memset(out.m, 0, sizeof(out.m));
  out.At(0, 0) = f / aspect;
  out.At(1, 1) = f;
  // With near 1 and far 3 this row holds 2 and -3: depth 1 gives -1 / 1 and depth 3 gives 3 / 3.
  out.At(2, 2) = (zFar + zNear) / (zFar - zNear);
  out.At(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
  out.At(3, 2) = 1.0f;
  return out;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 out;
  out.At(0, 0) = 2.0f / (right - left);
  out.At(1, 1) = 2.0f / (top - bottom);
  out.At(2, 2) = 2.0f / (zFar - zNear);
  out.At(0, 3) = -(right + left) / (right - left);
  out.At(1, 3) = -(top + bottom) / (top - bottom);
  out.At(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return out;
}

// Needs a non-zero determinant, so a TRS with a zero scale on some axis can't be inverted.
Matrix4x4 Matrix4x4::Inverse() const { return FromGlm(glm::inverse(ToGlm(*this))); }
Matrix4x4 Matrix4x4::Transpose() const { return FromGlm(glm::transpose(ToGlm(*this))); }

Vector4 Matrix4x4::operator*(Vector4 v) const {
  glm::vec4 r = ToGlm(*this) * glm::vec4(v.x, v.y, v.z, v.w);
  return {r.x, r.y, r.z, r.w};
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) { return FromGlm(ToGlm(a) * ToGlm(b)); }

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4{p, 1.0f};
  // A point with w = 0 has no finite projection; it is returned undivided.
  float w = r.w != 0.0f ? r.w : 1.0f;
  return {r.x / w, r.y / w, r.z / w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  Vector4 r = *this * Vector4{p, 1.0f};
  return {r.x, r.y, r.z};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  // The 0 leaves translation out, while rotation and scale still apply.
  Vector4 r = *this * Vector4{v, 0.0f};
  return {r.x, r.y, r.z};
}

}  // namespace Engine
