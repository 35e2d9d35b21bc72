/*
 * Builds a debug ring object and its band mesh. Create sets up the components and leaves the
 * geometry to Generate, which can also be called later to reshape an existing object. Generate
 * clamps its inputs, lays out the vertices in pairs, joins neighbouring pairs with two triangles,
 * and hands a new mesh to the filter.
 */
#include "game/foundation/utils/RingPrimitive.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "game/foundation/utils/KitMaterials.h"

namespace Game::Character::Utils {

using namespace Engine;

GameObject* RingPrimitive::Create(float radiusA, float radiusB, float thickness, int segments, Color color) {
  GameObject* ring = GameObject::Create("DebugRing");
  ring->AddComponent<MeshFilter>();
  ring->AddComponent<MeshRenderer>()->SetSharedMaterial(MakeVertexLitMaterial(color));
  Generate(ring, radiusA, radiusB, thickness, segments);
  ring->transform()->Rotate(Vector3::Right(), 180, Space::Self);
  return ring;
}

void RingPrimitive::Generate(GameObject* object, float radiusA, float radiusB, float thickness, int segments) {
  if (!Ref<GameObject>(object)) return;
  radiusA = Mathf::Clamp(radiusA, 0.0f, 100.0f);
  radiusB = Mathf::Clamp(radiusB, 0.0f, 100.0f);
  thickness = Mathf::Clamp(thickness, 0.0f, 100.0f);
  // Three is the fewest that encloses an area, and the lower bound also keeps the division below
  // away from zero.
  segments = Mathf::Clamp(segments, 3, 100);

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<int> triangles;
  vertices.reserve(static_cast<std::size_t>(segments) * 2);
  for (int i = 0; i < segments; ++i) {
    const float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
    const float c = std::cos(a), s = std::sin(a);
    vertices.push_back({c * radiusA, 0, s * radiusB});                              // outer
    // Pairs put outer points at even indices and inner ones at odd, which the triangle loop relies
    // on. Radii 4 and 2 with thickness 1 give inner radii 3 and 1.
    vertices.push_back({c * (radiusA - thickness), 0, s * (radiusB - thickness)});  // inner
  }
  normals.assign(vertices.size(), Vector3::Down());
  for (int i = 0; i < segments; ++i) {
    const int outer = 2 * i, inner = outer + 1;
    // The modulo joins the last pair to the first: with 3 segments, i = 2 gives the triangles 4,
    // 0, 5 and 5, 0, 1.
    const int nextOuter = 2 * ((i + 1) % segments), nextInner = nextOuter + 1;
    // Wound to face -y: the band turns counter-clockwise seen from above.
    triangles.insert(triangles.end(), {outer, nextOuter, inner, inner, nextOuter, nextInner});
  }

  auto* filter = object->GetComponent<MeshFilter>();
  if (!filter) filter = object->AddComponent<MeshFilter>();
  auto mesh = std::make_shared<Mesh>("DebugRing");
  mesh->SetVertices(std::move(vertices));
  mesh->SetTriangles(std::move(triangles));
  mesh->SetNormals(std::move(normals));
  filter->SetMesh(std::move(mesh));
}

}  // namespace Game::Character::Utils
