#pragma once
// Triangle meshes: vertices, triangles, normals, texture coordinates and colours, with bounds.
// Front faces wind clockwise seen from the front (the left-handed frame); the desktop backend
// tells OpenGL so (glFrontFace(GL_CW)).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Geometry.h"
#include "engine/render/Texture.h"

namespace Engine {

enum class PrimitiveType { Sphere, Capsule, Cube, Plane, Quad };

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : name_(std::move(name)) {}

  // A shared mesh per kind, made on first use. Sizes: cube 1, sphere diameter 1, capsule 1 wide
  // and 2 tall along y, plane 10 x 10 in x-z facing up, quad 1 x 1 in x-y facing -z.
  static std::shared_ptr<Mesh> Primitive(PrimitiveType type);
  // The same shape with a quarter of the faces where it is round (sphere, capsule; the others are
  // the primitive itself), for what is only seen small, such as a shadow in the sun's map.
  static std::shared_ptr<Mesh> CoarsePrimitive(PrimitiveType type);
  // The coarse twin of a shared primitive; any other mesh as it is.
  static const std::shared_ptr<Mesh>& CoarseTwin(const std::shared_ptr<Mesh>& mesh);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Setting the vertices recalculates the bounds. Per-vertex arrays that no longer match the
  // vertex count are dropped, and so are triangles that point past the end.
  void SetVertices(std::vector<Vector3> vertices);
  // False (with a log line, nothing changed) when the count is not a multiple of three or an
  // index is outside the vertices.
  bool SetTriangles(std::vector<int> triangles);
  // False (with a log line) when the count differs from the vertex count; empty clears them.
  bool SetNormals(std::vector<Vector3> normals);
  bool SetUV(std::vector<Vector2> uv);
  bool SetColors(std::vector<Color> colors);
  void Clear();

  const std::vector<Vector3>& Vertices() const { return vertices_; }
  const std::vector<int>& Triangles() const { return triangles_; }
  const std::vector<Vector3>& Normals() const { return normals_; }
  const std::vector<Vector2>& UV() const { return uv_; }
  const std::vector<Color>& Colors() const { return colors_; }
  int VertexCount() const { return static_cast<int>(vertices_.size()); }
  int TriangleCount() const { return static_cast<int>(triangles_.size() / 3); }

  // Changes with every edit; unique across meshes, so a backend can tell when to upload again.
  std::uint64_t Version() const { return version_; }

  // Local-space box around the vertices.
  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();
  // Area-weighted face normals, averaged per vertex.
  void RecalculateNormals();

 private:
  template <class T>
  bool SetPerVertex(std::vector<T>& field, std::vector<T> values, const char* what);

  std::string name_;
  std::vector<Vector3> vertices_;
  std::vector<int> triangles_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Color> colors_;
  Bounds bounds_;
  std::uint64_t version_ = NextContentVersion();
};

}  // namespace Engine
