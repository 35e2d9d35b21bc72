/*
 * Supplies small value types for spatial code, with their queries inline and the matrix arithmetic
 * in Geometry.cpp. Borders are treated differently: Rect is half-open and needs real overlap,
 * while Bounds counts touching as inside. The constructors of Ray and Plane normalise the
 * direction and the normal, so distances along a ray or from a plane are true lengths. The fields
 * are public, so code that writes them directly must keep them unit length itself.
 */
#pragma once
// Colours, rectangles, boxes, rays, planes and 4x4 matrices.
#include <cmath>

#include "engine/core/math/Quaternion.h"

namespace Engine {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static Color Lerp(Color x, Color y, float t) {
    // Keeps t in 0..1, so the blend never leaves the range between the two colours; the
    // constructors don't limit channels.
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  // Equality has a tolerance and so isn't transitive: x == y and y == z don't promise x == z.
  // Don't build a hash or an ordering on it.
  friend bool operator==(Color x, Color y) {
    return std::fabs(x.r - y.r) < 1e-5f && std::fabs(x.g - y.g) < 1e-5f && std::fabs(x.b - y.b) < 1e-5f &&
           std::fabs(x.a - y.a) < 1e-5f;
  }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  // Width and height may be negative, so the edges are sorted here: x = 5 with width -2 spans 3 to
  // 5. Size() still returns the signed values.
  float XMin() const { return std::fmin(x, x + width); }
  float XMax() const { return std::fmax(x, x + width); }
  float YMin() const { return std::fmin(y, y + height); }
  float YMax() const { return std::fmax(y, y + height); }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 Min() const { return {XMin(), YMin()}; }
  Vector2 Max() const { return {XMax(), YMax()}; }
  Vector2 Size() const { return {width, height}; }
  // The low edges are inside and the high edges outside, so a point on the border between two
  // adjoining rectangles belongs to just one of them.
  bool Contains(Vector2 p) const { return p.x >= XMin() && p.x < XMax() && p.y >= YMin() && p.y < YMax(); }
  bool Overlaps(const Rect& o) const {
    return o.XMax() > XMin() && o.XMin() < XMax() && o.YMax() > YMin() && o.YMin() < YMax();
  }
  static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  // Compares the stored fields, not the covered area: x = 5 with width -2 differs from x = 3 with
  // width 2.
  friend bool operator==(const Rect& a, const Rect& b) {
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.width - b.width) < 1e-4f &&
           std::fabs(a.height - b.height) < 1e-4f;
  }
};

// An axis-aligned box by centre and half size.
struct Bounds {
  Vector3 center, extents;
  constexpr Bounds() = default;
  // Takes the full size but stores half of it: a size of 4 becomes an extent of 2.
  Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
  Vector3 Size() const { return extents * 2.0f; }
  Vector3 Min() const { return center - extents; }
  Vector3 Max() const { return center + extents; }
  void SetMinMax(Vector3 mn, Vector3 mx) {
    // Extents must be set first, since the centre is measured from them: 2 to 6 gives extent 2,
    // then centre 4.
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
  }
  void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(Min(), p), Vector3::Max(Max(), p)); }
  void Encapsulate(const Bounds& b) {
    // The two opposite corners are enough, because the box grows on each axis separately.
    Encapsulate(b.Min());
    Encapsulate(b.Max());
  }
  // The amount is added to the full size, half on each side; a negative amount shrinks the box.
  void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
  bool Contains(Vector3 p) const {
    Vector3 a = Min(), b = Max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  bool Intersects(const Bounds& o) const {
    Vector3 a = Min(), b = Max(), c = o.Min(), d = o.Max();
    // Two boxes meet only if their ranges meet on all three axes; one separated axis is enough to
    // fail.
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
  Vector3 ClosestPoint(Vector3 p) const {
    Vector3 a = Min(), b = Max();
    return {Mathf::Clamp(p.x, a.x, b.x), Mathf::Clamp(p.y, a.y, b.y), Mathf::Clamp(p.z, a.z, b.z)};
  }
  // Zero for a point inside, since ClosestPoint then returns the point itself.
  float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).SqrMagnitude(); }
};

struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};
  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.Normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Points p with Dot(normal, p) + distance = 0.
struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;
  Plane() = default;
  Plane(Vector3 n, float d) : normal(n.Normalized()), distance(d) {}
  // The stored distance is minus the plane's height along its normal: normal up through y = 3
  // stores -3, so a point at y = 5 measures 5 - 3 = 2.
  Plane(Vector3 n, Vector3 point) : normal(n.Normalized()), distance(-Vector3::Dot(n.Normalized(), point)) {}
  float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  // A point exactly on the plane counts as not on the positive side.
  bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0; }
  Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
  // Distance along the ray to the plane; false when parallel or behind.
  bool Raycast(const Ray& ray, float& enter) const {
    float vd = Vector3::Dot(ray.direction, normal);
    // Solves Dot(normal, origin + direction * enter) + distance = 0. From y = 5 straight down to
    // the plane y = 0, vd is -1 and num is -5, so enter is 5.
    float num = -Vector3::Dot(ray.origin, normal) - distance;
    if (std::fabs(vd) < 1e-7f) {
      enter = 0;
      return false;
    }
    // Written even when the result is false: negative for a plane behind the origin, zero for an
    // origin on the plane, which also counts as a miss.
    enter = num / vd;
    return enter > 0;
  }
};

// Column-major 4x4 matrix: m[column][row].
struct Matrix4x4 {
  // Each inner brace is a column, not a row. The default is the identity, and Ortho relies on that
  // for the entries it doesn't set.
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix4x4 Identity() { return {}; }
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  // Projection looking down +z, mapping view depth near..far to clip depth -1..1.
  static Matrix4x4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  // Takes row then column and swaps them for storage, so the x translation is At(0, 3) but
  // m[3][0].
  float& At(int row, int col) { return m[col][row]; }
  float At(int row, int col) const { return m[col][row]; }
  Matrix4x4 Inverse() const;
  Matrix4x4 Transpose() const;
  Vector4 operator*(Vector4 v) const;
  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
  Vector3 MultiplyPoint(Vector3 p) const;  // with the perspective divide
  // Drops w without dividing, so it suits matrices whose bottom row is 0, 0, 0, 1, such as those
  // from TRS; a perspective matrix needs MultiplyPoint.
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
};

}  // namespace Engine
