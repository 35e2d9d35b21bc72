/*
 * Turns the static colliders of the given scenes into the world-space triangles, area ids and
 * volumes that a navigation bake takes as input. CollectGeometry filters objects and colliders,
 * builds each shape as a local mesh, moves it into the world and validates it there. Solid shapes
 * are appended to shared vertex and index arrays, while triggers become upright prisms that mark
 * an area. A collider with faulty content is logged through Reject and left out, and the walk goes
 * on with the next one.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshModifier.h"
#include "engine/navigation/detail/Internal.h"
#include "engine/physics/Collider.h"

namespace Engine::detail {

namespace {

constexpr int kSegments = 12;  // around a sphere or capsule
// Must stay even: the ring numbered kRings / 2 has to fall on the equator, where Capsule splits
// the sphere.
constexpr int kRings = 6;      // from pole to pole of a sphere

struct Shape {
  std::vector<Vector3> verts;
  std::vector<int> tris;
};

// Bits 0, 1 and 2 of a corner's index choose the positive side on x, y and z, so corner 5 is (+x,
// -y, +z). The face table relies on that numbering.
void Box(Shape& s, Vector3 h) {
  for (int i = 0; i < 8; ++i) s.verts.push_back({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
  // These faces are wound inward, and Orient turns them afterwards. In a box of no thickness
  // Orient gets a dot product of 0 for the two coinciding faces and leaves them alone, but they
  // are wound opposite ways, so one of them still looks up when the box lies flat.
  static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : faces) s.tris.insert(s.tris.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
}

// A sphere split at the equator by the capsule's straight part (0 for a sphere).
void Capsule(Shape& s, float r, float halfHeight) {
  const float pi = 3.14159265358979f;
  // The shape must arrive empty, because the indices below count from this top pole as vertex 0.
  s.verts.push_back({0, r + halfHeight, 0});
  for (int ring = 1; ring < kRings; ++ring) {
    float phi = pi * static_cast<float>(ring) / kRings;
    float y = std::cos(phi) * r + (ring <= kRings / 2 ? halfHeight : -halfHeight);
    for (int k = 0; k < kSegments; ++k) {
      float th = 2 * pi * static_cast<float>(k) / kSegments;
      s.verts.push_back({std::sin(phi) * r * std::cos(th), y, std::sin(phi) * r * std::sin(th)});
    }
    // The equator ring has just been placed at +halfHeight; a capsule needs a second copy at
    // -halfHeight to form its straight side. A sphere skips it, since two coinciding rings would
    // make triangles without area.
    if (ring == kRings / 2 && halfHeight > 0) {
      for (int k = 0; k < kSegments; ++k) {
        float th = 2 * pi * static_cast<float>(k) / kSegments;
        s.verts.push_back({r * std::cos(th), -halfHeight, r * std::sin(th)});
      }
    }
  }
  s.verts.push_back({0, -r - halfHeight, 0});
  // Without the two poles a sphere leaves 60 vertices, which is 5 rows, and a capsule 72, which is
  // 6 rows.
  const int rows = (static_cast<int>(s.verts.size()) - 2) / kSegments;
  const int bottom = static_cast<int>(s.verts.size()) - 1;
  for (int k = 0; k < kSegments; ++k) {
    int k1 = (k + 1) % kSegments;
    s.tris.insert(s.tris.end(), {0, 1 + k, 1 + k1});
    for (int row = 0; row + 1 < rows; ++row) {
      int a = 1 + row * kSegments, b = a + kSegments;
      s.tris.insert(s.tris.end(), {a + k, b + k, b + k1, a + k, b + k1, a + k1});
    }
    int last = 1 + (rows - 1) * kSegments;
    s.tris.insert(s.tris.end(), {last + k, bottom, last + k1});
  }
}

// Turns each face of a convex shape about its origin outward, so the walkable test sees tops as up.
void Orient(Shape& s) {
  for (std::size_t t = 0; t + 2 < s.tris.size(); t += 3) {
    Vector3 a = s.verts[static_cast<std::size_t>(s.tris[t])], b = s.verts[static_cast<std::size_t>(s.tris[t + 1])],
            c = s.verts[static_cast<std::size_t>(s.tris[t + 2])];
    // The corner sum points from the origin towards the face, so a negative dot product means the
    // normal looks inward. Swapping two corners reverses it.
    if (Vector3::Dot(Vector3::Cross(b - a, c - a), a + b + c) < 0) std::swap(s.tris[t + 1], s.tris[t + 2]);
  }
}

// Finds the nearest enabled modifier, starting at the object itself and climbing through its
// parents. One on a parent counts only with applyToChildren; without it the search climbs on
// rather than stopping there.
const NavMeshModifier* ModifierOf(const GameObject* go) {
  for (const Transform* t = go->transform(); t; t = t->Parent()) {
    for (auto* m : t->gameObject()->GetComponents<NavMeshModifier>()) {
      if (!m->IsActiveAndEnabled()) continue;
      if (t == go->transform() || m->applyToChildren) return m;
    }
  }
  return nullptr;
}

std::string SceneName(const GameObject* go) {
  const Scene* s = go->GetScene();
  return s ? s->Name() : std::string();
}

void Reject(const GameObject* go, std::string_view reason) {
  Log::Warning("navmesh: {0}: {1}: {2}", SceneName(go), go->Name(), reason);
}

// The area ids a trigger marks with its volume and a solid collider rasterises with.
bool AreaFor(const GameObject* go, const NavMeshModifier* m, unsigned char& id) {
  int area = 0;
  if (m && !m->area.empty()) {
    area = NavMesh::GetAreaFromName(m->area);
    // An unknown name drops the collider instead of baking it with area 0, which is what an empty
    // name gives.
    if (area < 0) {
      Reject(go, "unknown area \"" + m->area + "\"");
      return false;
    }
  }
  id = AreaId(area);
  return true;
}

// The upper x and z limits are exclusive because a point exactly on the limit would start the tile
// numbered kMaxTileCoordinate, one past the last.
bool WithinLimits(const Bounds& b, float tileWorld) {
  const float limit = static_cast<float>(kMaxTileCoordinate) * tileWorld;
  Vector3 mn = b.Min(), mx = b.Max();
  return mn.x >= -limit && mx.x < limit && mn.z >= -limit && mx.z < limit && mn.y >= -kMaxHeight && mx.y <= kMaxHeight;
}

// 2D convex hull (monotone chain) of points' x, z.
std::vector<float> Footprint(const std::vector<Vector3>& pts) {
  std::vector<Vector2> p;
  for (const Vector3& v : pts) p.push_back({v.x, v.z});
  std::sort(p.begin(), p.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  // A cross product of 0 also pops a point, which removes collinear points and duplicates. The
  // eight corners of an upright box thus reduce to 4 hull points, or 8 floats.
  auto cross = [](Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  std::vector<Vector2> hull(2 * p.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
    hull[k++] = p[i];
  }
  // Walks back along the other side; t keeps the finished first chain from being popped.
  for (std::size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
    hull[k++] = p[i - 1];
  }
  // The walk ends on the point it began with, so the last entry is dropped.
  hull.resize(k > 0 ? k - 1 : 0);
  std::vector<float> out;
  for (Vector2 v : hull) out.insert(out.end(), {v.x, v.y});
  return out;
}

}  // namespace

BakeInput CollectGeometry(const std::vector<Scene*>& scenes, const NavMeshBakeSettings& settings) {
  BakeInput in;
  const float tileWorld = TileWorldSize(settings);
  // The least upward part of a unit normal that still counts as walkable. A slope of 45 degrees
  // gives about 0.707, so a face with n.y of 0.8 passes and one with 0.6 does not.
  const float walkableY = std::cos(settings.agentSlope * 3.14159265f / 180.0f);
  Bounds all;
  bool any = false;
  for (Scene* scene : scenes) {
    scene->ForEachObject([&](GameObject* go) {
      if (!go->ActiveInHierarchy() || !settings.layers.Contains(go->Layer())) return;
      for (Collider* c : go->GetComponents<Collider>()) {
        // A collider on a body can move after the bake, so it is left out.
        if (!c->IsActiveAndEnabled() || c->attachedRigidbody()) continue;
        const NavMeshModifier* m = ModifierOf(go);
        if (m && m->ignoreFromBuild) continue;
        if (c->IsTrigger() && !(m && m->includeTriggers)) continue;
        // The description already carries the scale, so just position and rotation are applied
        // below.
        ShapeDesc d = c->Shape();
        Shape s;
        bool mesh = false;
        switch (d.kind) {
          case ShapeDesc::Kind::Box:
            Box(s, d.halfExtents);
            break;
          case ShapeDesc::Kind::Sphere:
            Capsule(s, d.radius, 0);
            break;
          case ShapeDesc::Kind::Capsule:
            Capsule(s, d.radius, d.halfHeight);
            break;
          case ShapeDesc::Kind::ConvexMesh:
          case ShapeDesc::Kind::ConcaveMesh:
            if (!d.mesh) continue;
            for (Vector3 v : d.mesh->vertices) s.verts.push_back(Vector3::Scale(v, d.meshScale));
            s.tris = d.mesh->triangles;
            mesh = true;
            break;
          default:
            continue;
        }
        // Meshes keep the winding of their content, since Orient's test holds just for a convex
        // shape around its own origin.
        if (!mesh) Orient(s);
        unsigned char area = 0;
        if (!AreaFor(go, m, area)) continue;
        const Vector3 pos = go->transform()->Position();
        const Quaternion rot = go->transform()->Rotation();
        const Vector3 origin = pos + rot * d.offset;
        const Quaternion frame = rot * d.rotation;
        std::vector<Vector3> world;
        world.reserve(s.verts.size());
        bool finite = pos.IsFinite();
        for (Vector3 v : s.verts) {
          Vector3 w = origin + frame * v;
          finite = finite && w.IsFinite();
          world.push_back(w);
        }
        if (!finite) {
          Reject(go, "non-finite vertex");
          continue;
        }
        if (mesh) {
          bool bad = s.tris.size() % 3 != 0;
          // This must pass before the triangles are used to index world.
          for (int i : s.tris) bad = bad || i < 0 || static_cast<std::size_t>(i) >= world.size();
          if (bad) {
            Reject(go, "triangle index out of range");
            continue;
          }
        }
        Bounds b(world.front(), Vector3::Zero());
        for (Vector3 v : world) b.Encapsulate(v);
        if (!WithinLimits(b, tileWorld)) {
          Reject(go, "bound beyond the tile limits");
          continue;
        }
        // Triggers leave before the bounds are merged, so a volume does not enlarge the baked
        // region.
        if (c->IsTrigger()) {
          BakeVolume vol;
          vol.footprint = Footprint(world);
          vol.ymin = b.Min().y;
          vol.ymax = b.Max().y;
          vol.areaId = area;
          // Three hull points at two floats each are the least that enclose an area; a volume seen
          // edge-on yields 2 points and is refused.
          if (vol.footprint.size() < 6) {
            Reject(go, "degenerate volume");
            continue;
          }
          in.volumes.push_back(std::move(vol));
          continue;
        }
        // Keep the faces that have an area; a mesh with a degenerate face is faulty content, while a
        // flat box only loses its edge faces.
        std::vector<int> kept;
        bool degenerate = false;
        for (std::size_t t = 0; t + 2 < s.tris.size(); t += 3) {
          Vector3 a = world[static_cast<std::size_t>(s.tris[t])],
                  e0 = world[static_cast<std::size_t>(s.tris[t + 1])] - a,
                  e1 = world[static_cast<std::size_t>(s.tris[t + 2])] - a;
          // The cross product is twice the triangle's area, so this drops areas below about 5e-7
          // square units.
          if (Vector3::Cross(e0, e1).SqrMagnitude() < 1e-12f) {
            degenerate = true;
            continue;
          }
          kept.insert(kept.end(), {s.tris[t], s.tris[t + 1], s.tris[t + 2]});
        }
        if ((mesh && degenerate) || kept.empty()) {
          Reject(go, "degenerate triangle");
          continue;
        }
        // Taken before the vertices are appended, because the shape's own indices start at 0.
        // After one box there are 24 floats, so base is 8 and local index 3 becomes 11.
        const int base = static_cast<int>(in.verts.size() / 3);
        for (Vector3 v : world) in.verts.insert(in.verts.end(), {v.x, v.y, v.z});
        for (std::size_t t = 0; t < kept.size(); t += 3) {
          Vector3 a = world[static_cast<std::size_t>(kept[t])];
          Vector3 n = Vector3::Cross(world[static_cast<std::size_t>(kept[t + 1])] - a,
                                     world[static_cast<std::size_t>(kept[t + 2])] - a)
                          .Normalized();
          // Recast's walkable side: the normal of (b - a) x (c - a), upward within the slope.
          in.tris.insert(in.tris.end(), {base + kept[t], base + kept[t + 1], base + kept[t + 2]});
          // A steep face stays in the triangle list with area 0, Recast's null area, so it still
          // blocks space without being walkable.
          in.triAreas.push_back(n.y >= walkableY ? area : 0);
        }
        if (!any)
          all = b;
        else
          all.Encapsulate(b);
        any = true;
      }
    });
  }
  if (any) {
    Vector3 mn = all.Min(), mx = all.Max();
    in.bmin[0] = mn.x;
    in.bmin[1] = mn.y;
    in.bmin[2] = mn.z;
    in.bmax[0] = mx.x;
    // Leaves headroom above the highest surface: a top at 3 with an agent height of 2 gives 5.
    in.bmax[1] = mx.y + settings.agentHeight;
    in.bmax[2] = mx.z;
  }
  return in;
}

}  // namespace Engine::detail
