// Bullet shapes built from collider descriptions, and the exact geometry of rays, bounds and nearest
// points on the primitive shapes.

#include <algorithm>
#include <cmath>

#include "engine/physics/detail/Internal.h"

namespace Engine::detail {
namespace {

// The smallest size a shape is given, so a flat or zero-sized collider still has a solid core.
constexpr float kMinHalf = 0.0005f;
// Upper limit for a box's margin. BoxShape::Set reaches it once the smallest half extent is 0.4 or
// more.
constexpr float kDefaultMargin = 0.04f;
constexpr float kHullMargin = 0.01f;

// Primitive shapes whose size can change in place, so a collider that is resized every step (a
// crouching capsule) keeps its contacts and the body's compound.
class BoxShape final : public btBoxShape {
 public:
  // Set runs again after the base constructor so that a new box and a resized one get the same
  // margin for the same size.
  explicit BoxShape(const btVector3& half) : btBoxShape(half) { Set(half); }
  void Set(const btVector3& half) {
    // The margin is a tenth of the smallest half extent, capped at 0.04, so a thin box is not
    // mostly margin. Half extents of 1 give a margin of 0.04 and a core of 0.96, while a smallest
    // half extent of 0.1 gives 0.01 and 0.09.
    btScalar smallest = std::min({half.x(), half.y(), half.z()});
    m_collisionMargin = std::min(kDefaultMargin, 0.1f * smallest);
    btVector3 margin(m_collisionMargin, m_collisionMargin, m_collisionMargin);
    // Bullet adds the margin back around the core, so it is taken off here to keep the outer faces
    // at half. The core stays positive because the margin is at most a tenth of any side.
    m_implicitShapeDimensions = half - margin;
  }
};

class CapsuleShape final : public btCapsuleShape {
 public:
  // Bullet takes the full length of the cylindrical part, without the caps. The whole capsule is
  // therefore 2 * (halfHeight + radius) tall.
  CapsuleShape(btScalar radius, btScalar halfHeight) : btCapsuleShape(radius, 2 * halfHeight) {}
  void Set(btScalar radius, btScalar halfHeight) {
    // This is the layout btCapsuleShape uses for a capsule along Y: half height in Y, radius in X
    // and Z. The radius doubles as the collision margin, so both must change together.
    m_implicitShapeDimensions.setValue(radius, halfHeight, radius);
    m_collisionMargin = radius;
  }
};

// Building, volume, inertia, bounds and queries all take box sizes from here, so they agree on the
// same raised minimum.
btVector3 Half(const ShapeDesc& d) {
  return {std::max(d.halfExtents.x, kMinHalf), std::max(d.halfExtents.y, kMinHalf),
          std::max(d.halfExtents.z, kMinHalf)};
}
float Radius(const ShapeDesc& d) { return std::max(d.radius, kMinHalf); }

// Checks a mesh before Bullet gets it and logs the first problem found. BuildShape leaves the
// shape null when this returns false.
bool ValidMesh(const CollisionMesh& mesh, const std::string& name) {
  if (mesh.vertices.empty() || mesh.triangles.size() < 3 || mesh.triangles.size() % 3 != 0) {
    Log::Error("MeshCollider '{0}': the mesh needs vertices and whole triangles", name);
    return false;
  }
  // Bullet looks vertices up by these indices without checking them, so a single bad one would
  // read outside the vertex array.
  for (int i : mesh.triangles)
    if (i < 0 || static_cast<std::size_t>(i) >= mesh.vertices.size()) {
      Log::Error("MeshCollider '{0}': triangle index {1} is outside the {2} vertices", name, i, mesh.vertices.size());
      return false;
    }
  for (const Vector3& v : mesh.vertices)
    if (!v.IsFinite()) {
      Log::Error("MeshCollider '{0}': the mesh has a vertex that is not a finite number", name);
      return false;
    }
  return true;
}

// Box around the scaled vertices in the shape's local frame. The mesh must be present and have
// vertices, or mn stays above mx. Scaling comes before the comparison so that a negative scale
// still gives ordered corners: x from -1 to 2 at scale -2 becomes -4 to 2.
void MeshBox(const ShapeDesc& d, Vector3& mn, Vector3& mx) {
  mn = Vector3{1e30f, 1e30f, 1e30f};
  mx = -mn;
  for (const Vector3& v : d.mesh->vertices) {
    Vector3 s = Vector3::Scale(v, d.meshScale);
    mn = Vector3::Min(mn, s);
    mx = Vector3::Max(mx, s);
  }
}

// Local frame helpers.
Vector3 ToLocal(const btTransform& frame, Vector3 p) { return FromBt(frame.invXform(ToBt(p))); }
// The transpose of a rotation is its inverse. The frame's origin is left out because a direction
// has no position.
Vector3 DirToLocal(const btTransform& frame, Vector3 d) { return FromBt(frame.getBasis().transpose() * ToBt(d)); }
Vector3 ToWorld(const btTransform& frame, Vector3 p) { return FromBt(frame * ToBt(p)); }
Vector3 DirToWorld(const btTransform& frame, Vector3 d) { return FromBt(frame.getBasis() * ToBt(d)); }

// Nearest point on the capsule's core segment, which lies on the local Y axis. Beyond either end,
// the clamp picks the centre of that cap.
Vector3 ClosestOnSegment(Vector3 p, float halfHeight) { return {0, Mathf::Clamp(p.y, -halfHeight, halfHeight), 0}; }

// Solves for the nearer crossing and needs d to be of unit length, since the quadratic's leading
// factor is taken as 1. From (0,0,-5) along +Z at a unit sphere in the origin, b is -5, cc is 24,
// disc is 1 and t is 4. Use t only when the result is true: for a sphere behind the ray it is
// still written, as a negative number.
bool RaySphere(Vector3 o, Vector3 d, Vector3 c, float r, float& t) {
  Vector3 m = o - c;
  float b = Vector3::Dot(m, d);
  float cc = Vector3::Dot(m, m) - r * r;
  if (cc <= 0) return false;  // starts inside
  float disc = b * b - cc;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  return t >= 0;
}

// Closest-hit callback that also keeps the triangle index. Bullet reports a hit only if it is no
// farther than the closest so far, so the last index stored belongs to the final hit.
struct TriangleRay : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  int triangle = -1;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Convex shapes report no local shape info, which yields -1.
    triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

}  // namespace

// Meshes are compared by handle, not by contents, so a vertex edited in place does not make two
// descriptions differ.
bool operator==(const ShapeDesc& a, const ShapeDesc& b) {
  return a.kind == b.kind && a.halfExtents == b.halfExtents && a.radius == b.radius && a.halfHeight == b.halfHeight &&
         a.offset == b.offset && a.rotation == b.rotation && a.mesh == b.mesh && a.meshScale == b.meshScale;
}

// Origins may differ by up to 1e-5 units, the square root of the limit below.
bool SamePose(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
  // Within about 1e-4 rad: the vector part of the turn from one to the other.
  btQuaternion qa, qb;
  a.getBasis().getRotation(qa);
  b.getBasis().getRotation(qb);
  // The vector part has length sin(angle / 2), so 1e-4 rad gives 5e-5, whose square is the limit
  // of 2.5e-9. Squaring also makes q and -q, which are the same rotation, compare alike.
  btQuaternion d = qa.inverse() * qb;
  return d.x() * d.x() + d.y() * d.y() + d.z() * d.z() < 2.5e-9f;
}

// Replaces whatever the state held, so the old shape must no longer be in use by a body or the
// world. On failure the shape is null but the description is still stored. Kind None succeeds with
// a null shape.
bool BuildShape(ColliderState& s, const ShapeDesc& d) {
  // Released from the outside in: the scaled shape points to the inner one, that to the mesh
  // interface, and that to the vertices and indices.
  s.shape.reset();
  s.innerShape.reset();
  s.meshInterface.reset();
  s.meshKeepAlive.reset();
  s.meshIndices.clear();
  const std::string& name = s.owner->Name();
  switch (d.kind) {
    case ShapeDesc::Kind::None:
      break;
    case ShapeDesc::Kind::Box:
      s.shape = std::make_unique<BoxShape>(Half(d));
      break;
    case ShapeDesc::Kind::Sphere:
      s.shape = std::make_unique<btSphereShape>(Radius(d));
      break;
    case ShapeDesc::Kind::Capsule:
      s.shape = std::make_unique<CapsuleShape>(Radius(d), d.halfHeight);
      break;
    case ShapeDesc::Kind::ConvexMesh: {
      if (!d.mesh || !ValidMesh(*d.mesh, name)) break;
      auto hull = std::make_unique<btConvexHullShape>();
      // The scale is baked into the points, which is why a new mesh scale needs a rebuild. Passing
      // false puts off the bounds update to the single call after the loop.
      for (const Vector3& v : d.mesh->vertices) hull->addPoint(ToBt(Vector3::Scale(v, d.meshScale)), false);
      hull->recalcLocalAabb();
      hull->optimizeConvexHull();
      hull->setMargin(kHullMargin);
      s.shape = std::move(hull);
      break;
    }
    case ShapeDesc::Kind::ConcaveMesh: {
      if (!d.mesh || !ValidMesh(*d.mesh, name)) break;
      // Bullet reads the vertices where they lie, so the mesh has to live as long as the shape.
      // The indices are copied into the state and must not be changed while the interface points
      // at them.
      s.meshKeepAlive = d.mesh;
      s.meshIndices = d.mesh->triangles;
      static_assert(sizeof(Vector3) == 3 * sizeof(btScalar), "vertices are read in place");
      s.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(s.meshIndices.size() / 3), s.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
          static_cast<int>(d.mesh->vertices.size()),
          const_cast<btScalar*>(reinterpret_cast<const btScalar*>(d.mesh->vertices.data())),
          static_cast<int>(sizeof(Vector3)));
      // The tree is built over the unscaled vertices, with its boxes quantized to save memory. The
      // wrapper that follows applies the mesh scale.
      s.innerShape = std::make_unique<btBvhTriangleMeshShape>(s.meshInterface.get(), true);
      s.shape = std::make_unique<btScaledBvhTriangleMeshShape>(static_cast<btBvhTriangleMeshShape*>(s.innerShape.get()),
                                                               ToBt(d.meshScale));
      break;
    }
  }
  // Lets code that holds only a Bullet shape find its collider.
  if (s.shape) s.shape->setUserPointer(s.owner);
  s.desc = d;
  return s.shape != nullptr || d.kind == ShapeDesc::Kind::None;
}

// Changes the shape in place so its address stays valid for whoever refers to it. False means the
// caller has to use BuildShape; the state is then untouched. The kind check is what makes the
// casts below valid.
bool ResizeShape(ColliderState& s, const ShapeDesc& d) {
  if (!s.shape || d.kind != s.desc.kind) return false;
  switch (d.kind) {
    case ShapeDesc::Kind::Box:
      static_cast<BoxShape*>(s.shape.get())->Set(Half(d));
      break;
    case ShapeDesc::Kind::Sphere:
      static_cast<btSphereShape*>(s.shape.get())->setUnscaledRadius(Radius(d));
      break;
    case ShapeDesc::Kind::Capsule:
      static_cast<CapsuleShape*>(s.shape.get())->Set(Radius(d), d.halfHeight);
      break;
    default:
      // Meshes are rebuilt unless only their placement changed.
      if (d.mesh != s.desc.mesh || !(d.meshScale == s.desc.meshScale)) return false;
      break;
  }
  s.desc = d;
  return true;
}

// Meshes count as the box around their scaled vertices, which can be well above their true volume.
float ShapeVolume(const ShapeDesc& d) {
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      btVector3 h = Half(d);
      return 8 * h.x() * h.y() * h.z();
    }
    case ShapeDesc::Kind::Sphere:
      return 4.0f / 3.0f * Mathf::PI * std::pow(Radius(d), 3.0f);
    case ShapeDesc::Kind::Capsule: {
      float r = Radius(d);
      return Mathf::PI * r * r * 2 * d.halfHeight + 4.0f / 3.0f * Mathf::PI * r * r * r;
    }
    case ShapeDesc::Kind::ConvexMesh:
    case ShapeDesc::Kind::ConcaveMesh: {
      if (!d.mesh || d.mesh->vertices.empty()) return 0;
      Vector3 mn, mx;
      MeshBox(d, mn, mx);
      Vector3 s = mx - mn;
      // Each side has a floor, so a flat 10 by 10 mesh gets 10 * 10 * 0.0005 = 0.05 instead of
      // zero.
      return std::max(s.x, kMinHalf) * std::max(s.y, kMinHalf) * std::max(s.z, kMinHalf);
    }
    default:
      return 0;
  }
}

// Diagonal inertia for a mass of 1, about the centroid and in the shape's own frame; multiply by
// the mass to use it. The description's offset and rotation are not applied here.
void ShapeUnitInertia(const ShapeDesc& d, Vector3& inertia, Vector3& centroid) {
  centroid = {};
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      btVector3 h = Half(d);
      inertia =
          Vector3{h.y() * h.y() + h.z() * h.z(), h.x() * h.x() + h.z() * h.z(), h.x() * h.x() + h.y() * h.y()} / 3.0f;
      return;
    }
    case ShapeDesc::Kind::Sphere: {
      float r = Radius(d);
      inertia = Vector3::One() * (0.4f * r * r);
      return;
    }
    case ShapeDesc::Kind::Capsule: {
      // A cylinder and two hemispheres, sharing the unit mass by volume.
      float r = Radius(d), hh = d.halfHeight;
      float vc = Mathf::PI * r * r * 2 * hh, vs = 4.0f / 3.0f * Mathf::PI * r * r * r;
      float mc = vc / (vc + vs), ms = vs / (vc + vs);
      float axial = mc * r * r * 0.5f + ms * 0.4f * r * r;
      // A hemisphere's centroid lies 3r/8 beyond its flat face, so this is its distance from the
      // capsule's centre.
      float arm = hh + 3.0f * r / 8.0f;
      // The factor 83/320 is a hemisphere's inertia about its own centroid, and arm * arm moves it
      // to the capsule's centre. With hh at 0 the sum is 83/320 + 9/64 = 0.4, the value for a
      // sphere.
      float transverse = mc * (r * r / 4 + (2 * hh) * (2 * hh) / 12) + ms * (83.0f / 320.0f * r * r + arm * arm);
      inertia = {transverse, axial, transverse};
      return;
    }
    case ShapeDesc::Kind::ConvexMesh:
    case ShapeDesc::Kind::ConcaveMesh: {
      if (!d.mesh || d.mesh->vertices.empty()) {
        // One sixth is the inertia of a unit cube of mass 1.
        inertia = Vector3::One() / 6.0f;
        return;
      }
      Vector3 mn, mx;
      MeshBox(d, mn, mx);
      Vector3 h = (mx - mn) * 0.5f;
      // Centre of the box, not the mean of the vertices, to match the box inertia used for meshes.
      centroid = (mn + mx) * 0.5f;
      inertia = Vector3{h.y * h.y + h.z * h.z, h.x * h.x + h.z * h.z, h.x * h.x + h.y * h.y} / 3.0f;
      return;
    }
    default:
      inertia = Vector3::One() / 6.0f;
      return;
  }
}

// The collider's offset is turned by the transform but not scaled, and the shape's own rotation
// applies before the transform's.
btTransform ShapeWorldFrame(const Collider& c, const ShapeDesc& d) {
  const Transform* t = c.transform();
  Quaternion rot = t->Rotation();
  return MakeTransform(t->Position() + rot * d.offset, rot * d.rotation);
}

Bounds ShapeBounds(const ShapeDesc& d, const btTransform& frame) {
  Bounds b;
  Vector3 c = FromBt(frame.getOrigin());
  const btMatrix3x3& m = frame.getBasis();
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      btVector3 h = Half(d);
      // Each world extent sums the half sizes weighted by the absolute entries of one matrix row.
      // Half sizes (2,1,1) turned 90 degrees about Y give (1,1,2).
      Vector3 e{std::fabs(m[0][0]) * h.x() + std::fabs(m[0][1]) * h.y() + std::fabs(m[0][2]) * h.z(),
                std::fabs(m[1][0]) * h.x() + std::fabs(m[1][1]) * h.y() + std::fabs(m[1][2]) * h.z(),
                std::fabs(m[2][0]) * h.x() + std::fabs(m[2][1]) * h.y() + std::fabs(m[2][2]) * h.z()};
      b.center = c;
      b.extents = e;
      return b;
    }
    case ShapeDesc::Kind::Sphere:
      b.center = c;
      b.extents = Vector3::One() * Radius(d);
      return b;
    case ShapeDesc::Kind::Capsule: {
      // Column 1 is the local Y axis in world space. The box spans both segment ends and is then
      // grown by the radius.
      Vector3 axis = FromBt(m.getColumn(1)) * d.halfHeight;
      Vector3 r = Vector3::One() * Radius(d);
      b.SetMinMax(Vector3::Min(c - axis, c + axis) - r, Vector3::Max(c - axis, c + axis) + r);
      return b;
    }
    case ShapeDesc::Kind::ConvexMesh:
    case ShapeDesc::Kind::ConcaveMesh: {
      if (!d.mesh || d.mesh->vertices.empty()) return b;
      bool first = true;
      for (const Vector3& v : d.mesh->vertices) {
        Vector3 w = ToWorld(frame, Vector3::Scale(v, d.meshScale));
        if (first) {
          b.SetMinMax(w, w);
          first = false;
        } else {
          b.Encapsulate(w);
        }
      }
      return b;
    }
    default:
      b.center = c;
      b.extents = Vector3::One() * d.radius;
      return b;
  }
}

// A point inside the shape comes back unchanged, as does any point for a concave mesh or kind
// None. Only the convex mesh case uses the Bullet shape.
Vector3 ShapeClosestPoint(const ShapeDesc& d, const btCollisionShape* shape, const btTransform& frame, Vector3 p) {
  Vector3 l = ToLocal(frame, p);
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      btVector3 h = Half(d);
      Vector3 q{Mathf::Clamp(l.x, -h.x(), h.x()), Mathf::Clamp(l.y, -h.y(), h.y()), Mathf::Clamp(l.z, -h.z(), h.z())};
      return ToWorld(frame, q);
    }
    case ShapeDesc::Kind::Sphere: {
      float r = Radius(d), m = l.Magnitude();
      // The radius is never zero, so the first test also keeps a point at the centre from dividing
      // by zero. For l = (0,3,4) and r = 2, m is 5 and the result is (0,1.2,1.6) locally.
      return m <= r ? p : ToWorld(frame, l * (r / m));
    }
    case ShapeDesc::Kind::Capsule: {
      float r = Radius(d);
      Vector3 q = ClosestOnSegment(l, d.halfHeight);
      Vector3 off = l - q;
      float m = off.Magnitude();
      return m <= r ? p : ToWorld(frame, q + off * (r / m));
    }
    case ShapeDesc::Kind::ConvexMesh: {
      const auto* convex = dynamic_cast<const btConvexShape*>(shape);
      if (!convex) return p;
      // The query point is modelled as a sphere of no size, so GJK's distance between the pair is
      // the distance from p to the hull.
      btSphereShape point(0);
      point.setMargin(0);
      btVoronoiSimplexSolver simplex;
      btGjkPairDetector gjk(convex, &point, &simplex, nullptr);
      btGjkPairDetector::ClosestPointInput input;
      input.m_transformA = frame;
      input.m_transformB = btTransform(btQuaternion::getIdentity(), ToBt(p));
      btPointCollector out;
      gjk.getClosestPoints(input, out, nullptr);
      if (!out.m_hasResult || out.m_distance <= 0) return p;
      // The normal points from the query point towards the hull, so walking the distance along it
      // lands on the hull's surface, margin included.
      return FromBt(out.m_pointInWorld + out.m_normalOnBInWorld * out.m_distance);
    }
    default:
      return p;
  }
}

// Direction must be of unit length, because the ray parameter is used as the distance. Rely on
// distance and normal only when the result is true. A ray that starts inside a box, sphere or
// capsule does not hit it.
bool ShapeRaycast(const ShapeDesc& d, const btCollisionShape* shape, const btTransform& frame, Vector3 origin,
                  Vector3 direction, float maxDistance, float& distance, Vector3& normal, int& triangle) {
  triangle = -1;
  Vector3 o = ToLocal(frame, origin);
  Vector3 dir = DirToLocal(frame, direction);
  float t = 0;
  Vector3 n;
  switch (d.kind) {
    case ShapeDesc::Kind::Box: {
      btVector3 hb = Half(d);
      float h[3] = {hb.x(), hb.y(), hb.z()};
      // Slab test: tmin is the latest entry and tmax the earliest exit over the three axes. The
      // ray hits only while tmin does not pass tmax.
      float tmin = -Mathf::Infinity, tmax = Mathf::Infinity;
      int axis = -1;
      float sign = 0;
      for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces never crosses them, so it must already lie between them.
        // Skipping the axis also avoids dividing by zero.
        if (std::fabs(dir[i]) < 1e-12f) {
          if (o[i] < -h[i] || o[i] > h[i]) return false;
          continue;
        }
        float t1 = (-h[i] - o[i]) / dir[i], t2 = (h[i] - o[i]) / dir[i];
        // Sign of the entry face's normal. The low face is entered first unless the ray runs down
        // this axis, which the swap detects. From x = -5 along +X with h = 1, t1 is 4, t2 is 6 and
        // the normal is -X.
        float s = -1;
        if (t1 > t2) {
          std::swap(t1, t2);
          s = 1;
        }
        if (t1 > tmin) {
          tmin = t1;
          axis = i;
          sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
      }
      if (axis < 0 || tmin < 0) return false;  // inside, or behind
      t = tmin;
      n = {};
      n[axis] = sign;
      break;
    }
    case ShapeDesc::Kind::Sphere: {
      if (!RaySphere(o, dir, {}, Radius(d), t)) return false;
      n = (o + dir * t).Normalized();
      break;
    }
    case ShapeDesc::Kind::Capsule: {
      float r = Radius(d), hh = d.halfHeight;
      Vector3 onAxis = ClosestOnSegment(o, hh);
      if ((o - onAxis).SqrMagnitude() <= r * r) return false;
      bool found = false;
      // Squared length of the direction across the axis. It is near zero for a ray along the
      // capsule, which can then only hit a cap.
      float a = dir.x * dir.x + dir.z * dir.z;
      if (a > 1e-12f) {
        float b = o.x * dir.x + o.z * dir.z;
        float c = o.x * o.x + o.z * o.z - r * r;
        float disc = b * b - a * c;
        if (disc >= 0) {
          float tc = (-b - std::sqrt(disc)) / a;
          float y = o.y + tc * dir.y;
          // The quadratic treats the cylinder as endless, so a hit above or below the straight
          // part is left to the caps.
          if (tc >= 0 && y >= -hh && y <= hh) {
            t = tc;
            Vector3 p = o + dir * tc;
            n = Vector3{p.x, 0, p.z}.Normalized();
            found = true;
          }
        }
      }
      for (float cy : {-hh, hh}) {
        float ts = 0;
        if (RaySphere(o, dir, {0, cy, 0}, r, ts) && (!found || ts < t)) {
          Vector3 p = o + dir * ts;
          if ((cy < 0 && p.y > cy) || (cy > 0 && p.y < cy)) continue;  // that cap's far half lies inside the cylinder
          t = ts;
          n = (p - Vector3{0, cy, 0}).Normalized();
          found = true;
        }
      }
      if (!found) return false;
      break;
    }
    case ShapeDesc::Kind::ConvexMesh:
    case ShapeDesc::Kind::ConcaveMesh: {
      if (!shape) return false;
      // An unlimited maxDistance must still give Bullet a finite end point.
      float length = std::min(maxDistance, 1e6f);
      btVector3 from = ToBt(origin), to = ToBt(origin + direction * length);
      TriangleRay cb(from, to);
      // Only concave meshes let rays pass through the back side of their triangles.
      if (d.kind == ShapeDesc::Kind::ConcaveMesh) cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
      // Bullet's single-object test wants a collision object, so a temporary one carries the shape
      // and the frame.
      btCollisionObject dummy;
      dummy.setCollisionShape(const_cast<btCollisionShape*>(shape));
      dummy.setWorldTransform(frame);
      btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                      btTransform(btQuaternion::getIdentity(), to), &dummy, shape, frame, cb);
      if (!cb.hasHit()) return false;
      distance = cb.m_closestHitFraction * length;
      normal = FromBt(cb.m_hitNormalWorld).Normalized();
      // Turns the normal to face against the ray.
      if (Vector3::Dot(normal, direction) > 0) normal = -normal;
      triangle = cb.triangle;
      return distance <= maxDistance;
    }
    default:
      return false;
  }
  if (t > maxDistance) return false;
  distance = t;
  normal = DirToWorld(frame, n).Normalized();
  return true;
}

}  // namespace Engine::detail
