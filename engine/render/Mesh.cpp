/*
 * Keeps the arrays of a triangle mesh consistent with each other and builds the built-in shapes.
 * The vertices come first: per-vertex arrays and triangle indices are checked against the current
 * vertex count, so SetVertices has to run before the other setters, as it does in the builders
 * here. An accepted edit of the arrays takes a new content version. The builders fill local
 * vectors and move them into a Mesh; Primitive and CoarsePrimitive keep the results in function
 * statics, so callers share the same objects.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <cmath>

#include "engine/core/Log.h"

namespace Engine {

void Mesh::SetVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  const std::size_t n = vertices_.size();
  // Only the sizes are compared: after a move of the vertices with an equal count, the old normals
  // stay until they are set or recalculated.
  if (normals_.size() != n) normals_.clear();
  if (uv_.size() != n) uv_.clear();
  if (colors_.size() != n) colors_.clear();
  // One index out of range discards the whole list, not just its triangle. Going from 8 vertices
  // to 4 clears a list that uses index 5; growing keeps it.
  for (int index : triangles_) {
    if (index < 0 || static_cast<std::size_t>(index) >= n) {
      triangles_.clear();
      break;
    }
  }
  RecalculateBounds();
  version_ = NextContentVersion();
}

bool Mesh::SetTriangles(std::vector<int> triangles) {
  if (triangles.size() % 3 != 0) {
    Log::Error("Mesh '{0}': the triangle list has {1} indices, not a multiple of 3", name_, triangles.size());
    return false;
  }
  // Every index is checked before the move, so a refused list leaves the old triangles and version
  // in place. An empty list passes both checks and removes all triangles.
  for (int index : triangles) {
    if (index < 0 || index >= VertexCount()) {
      Log::Error("Mesh '{0}': triangle index {1} is outside the {2} vertices", name_, index, VertexCount());
      return false;
    }
  }
  triangles_ = std::move(triangles);
  version_ = NextContentVersion();
  return true;
}

// Shared body of the three setters below; `what` only names the data in the log line. A refused
// array leaves the field and the version untouched.
template <class T>
bool Mesh::SetPerVertex(std::vector<T>& field, std::vector<T> values, const char* what) {
  if (!values.empty() && values.size() != vertices_.size()) {
    Log::Error("Mesh '{0}': {1} {2} for {3} vertices", name_, values.size(), what, vertices_.size());
    return false;
  }
  field = std::move(values);
  version_ = NextContentVersion();
  return true;
}

bool Mesh::SetNormals(std::vector<Vector3> normals) { return SetPerVertex(normals_, std::move(normals), "normals"); }
bool Mesh::SetUV(std::vector<Vector2> uv) { return SetPerVertex(uv_, std::move(uv), "texture coordinates"); }
bool Mesh::SetColors(std::vector<Color> colors) { return SetPerVertex(colors_, std::move(colors), "colours"); }

void Mesh::Clear() {
  vertices_.clear();
  triangles_.clear();
  normals_.clear();
  uv_.clear();
  colors_.clear();
  bounds_ = Bounds();
  version_ = NextContentVersion();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Seeded from a real vertex rather than from zero, so the box does not stretch to the origin
  // when the mesh lies away from it.
  Vector3 mn = vertices_[0], mx = vertices_[0];
  for (const Vector3& v : vertices_) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds_.SetMinMax(mn, mx);
}

// Vertices are indexed without a check here, relying on SetVertices and SetTriangles to keep the
// indices in range. Only triangles sharing an index are smoothed together; vertices at the same
// position with different indices keep separate normals.
void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size());
  // Written as i + 2 < size because size() is unsigned: size() - 2 would wrap round on an empty
  // list.
  for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    auto a = static_cast<std::size_t>(triangles_[i]), b = static_cast<std::size_t>(triangles_[i + 1]),
         c = static_cast<std::size_t>(triangles_[i + 2]);
    // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out of the front.
    Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    // The cross product is left unnormalized: its length is twice the triangle's area, which is
    // what gives larger faces more weight in the sum.
    n[a] += face, n[b] += face, n[c] += face;
  }
  for (auto& v : n) v = v.Normalized();
  normals_ = std::move(n);
  version_ = NextContentVersion();
}

namespace {

// Appends a quad a-b-c-d given clockwise seen from the front.
void AddQuad(std::vector<Vector3>& v, std::vector<Vector3>& nrm, std::vector<Vector2>& uv, std::vector<int>& tri,
             const std::array<Vector3, 4>& corners, Vector3 normal) {
  // Read before the corners are appended, so the indices are relative to this quad: the second
  // quad of a mesh has base 4 and adds 4, 5, 6 and 4, 6, 7.
  int base = static_cast<int>(v.size());
  const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    v.push_back(corners[static_cast<std::size_t>(i)]);
    nrm.push_back(normal);
    uv.push_back(uvs[i]);
  }
  for (int i : {0, 1, 2, 0, 2, 3}) tri.push_back(base + i);
}

// Uses 24 vertices instead of 8, since each corner needs a different normal and texture coordinate
// on each of its three faces.
std::shared_ptr<Mesh> MakeCube() {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> t;
  const float h = 0.5f;
  // Each face: bottom-left, top-left, top-right, bottom-right as seen from outside.
  AddQuad(v, n, uv, t, {Vector3{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}}, Vector3::Back());
  AddQuad(v, n, uv, t, {Vector3{h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}}, Vector3::Forward());
  AddQuad(v, n, uv, t, {Vector3{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}}, Vector3::Right());
  AddQuad(v, n, uv, t, {Vector3{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}}, Vector3::Left());
  AddQuad(v, n, uv, t, {Vector3{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}}, Vector3::Up());
  AddQuad(v, n, uv, t, {Vector3{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}}, Vector3::Down());
  auto m = std::make_shared<Mesh>("Cube");
  m->SetVertices(std::move(v));
  m->SetNormals(std::move(n));
  m->SetUV(std::move(uv));
  m->SetTriangles(std::move(t));
  return m;
}

// A latitude-longitude sphere of the radius; for the capsule its two halves are pushed apart by
// halfStretch along y.
std::shared_ptr<Mesh> MakeRound(std::string name, float radius, float halfStretch, int rings = 16, int segments = 24) {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> t;
  // With a stretch, the equator ring is doubled so each half keeps its own pole cap.
  std::vector<float> lat;
  for (int r = 0; r <= rings; ++r) {
    lat.push_back(Mathf::PI * static_cast<float>(r) / static_cast<float>(rings));
    // With 16 rings, row 8 is the equator and row 9 its copy. This needs an even ring count,
    // otherwise rings / 2 is not at the equator.
    if (halfStretch > 0 && r == rings / 2) lat.push_back(lat.back());
  }
  const int rowCount = static_cast<int>(lat.size());
  for (int r = 0; r < rowCount; ++r) {
    float theta = lat[static_cast<std::size_t>(r)];
    float y = std::cos(theta), ring = std::sin(theta);
    // Rows 0 to 8 move up and 9 to 17 down, so the quads between the two equator rows become the
    // straight wall. With radius 0.5 and halfStretch 0.5 the poles land at y = 1 and y = -1.
    float shift = halfStretch > 0 ? (r <= rings / 2 ? halfStretch : -halfStretch) : 0.0f;
    // Runs to segments inclusive: the last column repeats the first one's position so that u can
    // reach 1 there instead of jumping back to 0 across the last segment.
    for (int s = 0; s <= segments; ++s) {
      float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
      Vector3 dir{ring * std::sin(phi), y, ring * std::cos(phi)};
      v.push_back(dir * radius + Vector3{0, shift, 0});
      n.push_back(dir);
      uv.push_back({static_cast<float>(s) / static_cast<float>(segments),
                    1.0f - static_cast<float>(r) / static_cast<float>(rowCount - 1)});
    }
  }
  const int stride = segments + 1;
  for (int r = 0; r + 1 < rowCount; ++r) {
    for (int s = 0; s < segments; ++s) {
      // a and b are neighbours in the upper row, c and d lie below them. With 24 segments the
      // stride is 25, so r = 1, s = 0 gives a = 25, b = 26, c = 50, d = 51.
      int a = r * stride + s, b = a + 1, c = a + stride, d = c + 1;
      // Rows run from the top pole down and segments turn from +z towards +x: seen from outside,
      // a -> c -> d runs clockwise.
      for (int i : {a, c, d, a, d, b}) t.push_back(i);
    }
  }
  auto m = std::make_shared<Mesh>(std::move(name));
  m->SetVertices(std::move(v));
  m->SetNormals(std::move(n));
  m->SetUV(std::move(uv));
  m->SetTriangles(std::move(t));
  return m;
}

std::shared_ptr<Mesh> MakePlane() {
  const int cells = 10;
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> t;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      v.push_back({static_cast<float>(x) - 5.0f, 0, static_cast<float>(z) - 5.0f});
      n.push_back(Vector3::Up());
      uv.push_back({static_cast<float>(x) / cells, static_cast<float>(z) / cells});
    }
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      // A row has 11 vertices, so the first cell has a = 0 and b = 11 and yields the triangles 0,
      // 11, 12 and 0, 12, 1.
      int a = z * (cells + 1) + x, b = a + cells + 1;
      // Seen from above (+y looking down, x right, z up the view): a, b, b+1 is clockwise.
      for (int i : {a, b, b + 1, a, b + 1, a + 1}) t.push_back(i);
    }
  auto m = std::make_shared<Mesh>("Plane");
  m->SetVertices(std::move(v));
  m->SetNormals(std::move(n));
  m->SetUV(std::move(uv));
  m->SetTriangles(std::move(t));
  return m;
}

std::shared_ptr<Mesh> MakeQuad() {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> t;
  AddQuad(v, n, uv, t, {Vector3{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}},
          Vector3::Back());
  auto m = std::make_shared<Mesh>("Quad");
  m->SetVertices(std::move(v));
  m->SetNormals(std::move(n));
  m->SetUV(std::move(uv));
  m->SetTriangles(std::move(t));
  return m;
}

}  // namespace

// The array follows the order of PrimitiveType, whose value is the index, so a new kind needs its
// entry at the same place. The first call builds all five meshes; an edit through a returned
// pointer shows for every holder.
std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
  static const std::array<std::shared_ptr<Mesh>, 5> meshes = {
      MakeRound("Sphere", 0.5f, 0), MakeRound("Capsule", 0.5f, 0.5f), MakeCube(), MakePlane(), MakeQuad()};
  return meshes[static_cast<std::size_t>(type)];
}

std::shared_ptr<Mesh> Mesh::CoarsePrimitive(PrimitiveType type) {
  // 8 rings by 12 segments give 192 sphere triangles, against 768 for the default 16 by 24.
  static const std::shared_ptr<Mesh> sphere = MakeRound("Sphere (coarse)", 0.5f, 0, 8, 12);
  static const std::shared_ptr<Mesh> capsule = MakeRound("Capsule (coarse)", 0.5f, 0.5f, 8, 12);
  switch (type) {
    case PrimitiveType::Sphere:
      return sphere;
    case PrimitiveType::Capsule:
      return capsule;
    default:
      return Primitive(type);
  }
}

// Matches by pointer, so a separate mesh with equal contents is not recognized, and null comes
// back as null. In the fall-through case the result refers to the caller's own shared_ptr and
// lives no longer than that does.
const std::shared_ptr<Mesh>& Mesh::CoarseTwin(const std::shared_ptr<Mesh>& mesh) {
  static const std::shared_ptr<Mesh> sphere = Primitive(PrimitiveType::Sphere);
  static const std::shared_ptr<Mesh> capsule = Primitive(PrimitiveType::Capsule);
  static const std::shared_ptr<Mesh> coarseSphere = CoarsePrimitive(PrimitiveType::Sphere);
  static const std::shared_ptr<Mesh> coarseCapsule = CoarsePrimitive(PrimitiveType::Capsule);
  if (mesh == sphere) return coarseSphere;
  if (mesh == capsule) return coarseCapsule;
  return mesh;
}

}  // namespace Engine
