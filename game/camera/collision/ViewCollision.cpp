/*
 * Finds how near the camera must come to its target, and how far the look-at point may move from
 * the head, when colliders are in the way. The three Process methods differ only in the rays or
 * spheres they cast; each gathers hits, lets Walk turn them into a distance and Clamp bound it.
 * Walk also reports fading occluders to the TransparencyManager, so a call has an effect beyond
 * its result. TargetCollision uses the same collider classes but yields a fraction and reports
 * nothing. Tolerances, radii and tags are read from the config on every call.
 */
#include "game/camera/collision/ViewCollision.h"

#include <algorithm>
#include <cmath>

#include "engine/core/StableSort.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/camera/CameraManager.h"
#include "game/camera/collision/CollisionConfig.h"
#include "game/camera/collision/TransparencyManager.h"

namespace Game::Character {

using namespace Engine;

namespace {

// The queries see triggers; the collision classes decide what a trigger means.
constexpr auto kTriggers = QueryTriggerInteraction::Collide;

// Points that nearly coincide give zero here instead of an unstable direction; the casts test for
// that zero and are skipped.
Vector3 UnitOrZero(Vector3 v) { return v.Magnitude() > 1e-5f ? v.Normalized() : Vector3::Zero(); }

// Hits at equal distance keep the order the query gave them.
void SortByDistance(std::vector<RaycastHit>& hits) {
  StableSort(hits.begin(), hits.end(),
             [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

// A ray with a direction as given, zero included (Ray's constructor would normalise it).
Ray RayOf(Vector3 origin, Vector3 direction) {
  Ray r;
  r.origin = origin;
  r.direction = direction;
  return r;
}

// The buffer is refilled from its start by each cast, so its hits are copied out before the next
// ray. One ray adds at most as many hits as the buffer holds.
void AppendCast(const Ray& ray, float length, std::span<RaycastHit> buffer, std::vector<RaycastHit>& out) {
  if (ray.direction.SqrMagnitude() == 0) return;  // a ray without a direction hits nothing
  const int n = Physics::RaycastNonAlloc(ray, buffer, length, Physics::DefaultRaycastLayers, kTriggers);
  out.insert(out.end(), buffer.begin(), buffer.begin() + n);
}

}  // namespace

// ---- classes

ViewCollision::CollisionClass ViewCollision::GetCollisionClass(const Collider& collider, std::string_view ignoreTag,
                                                               std::string_view transparentTag) {
  // The order of the tests decides: a trigger stays a trigger whatever its tags, and ignoring wins
  // over fading.
  if (collider.IsTrigger()) return CollisionClass::Trigger;
  const GameObject* object = collider.gameObject();
  if (const auto* ignore = object->GetComponent<IgnoreCollision>()) {
    if (ignore->NeededCameraMods.empty()) return CollisionClass::Ignore;
    // With a list, the object is ignored only in the listed modes. Without a manager or a current
    // mode the tags below still get their say.
    if (const CameraManager* manager = CameraManager::Instance())
      if (const CameraMode* mode = manager->GetCurrentCameraMode())
        if (std::find(ignore->NeededCameraMods.begin(), ignore->NeededCameraMods.end(), mode->Type()) !=
            ignore->NeededCameraMods.end())
          return CollisionClass::Ignore;
  }
  if (object->CompareTag(ignoreTag)) return CollisionClass::Ignore;
  if (object->GetComponent<TransparentCollision>()) return CollisionClass::IgnoreTransparent;
  if (object->CompareTag(transparentTag)) return CollisionClass::IgnoreTransparent;
  return CollisionClass::Collision;
}

ViewCollision::CollisionClass ViewCollision::ClassOf(const Collider& collider) const {
  return GetCollisionClass(collider, config->GetStringView(TargetCollision::Ignorecollisiontag),
                           config->GetStringView(TargetCollision::Transparentcollisiontag));
}

// A report restarts the object's fade-out timer, so it must be repeated within fadeoutTimerMax,
// 0.1 seconds, for the object to stay faded.
void ViewCollision::UpdateTransparency(const Collider& collider) {
  TransparencyManager::Instance().UpdateObject(collider.gameObject());
}

// Goes on past the blocking hit, so transparent objects behind it fade too. With a wanted distance
// of 5, a tolerance of 0.5 and a wall at 3 the result is 2.5. A wall at 0.3 gives -0.2, which
// Clamp then raises.
float ViewCollision::Walk(std::vector<RaycastHit>& hits, float distance, float tolerance) const {
  SortByDistance(hits);
  float result = distance;
  bool blocked = false;
  for (const RaycastHit& hit : hits) {
    if (!hit.collider) continue;
    switch (ClassOf(*hit.collider)) {
      case CollisionClass::Collision:
        // The hits are sorted, so the first blocking one is the nearest and later ones must not
        // replace it.
        if (!blocked) {
          result = hit.distance - tolerance;
          blocked = true;
        }
        break;
      case CollisionClass::IgnoreTransparent:
        UpdateTransparency(*hit.collider);
        break;
      default:
        break;
    }
  }
  return result;
}

// The minimum wins over the wanted distance: with MinDistance 0.5 and a wanted distance of 0.3 the
// answer is 0.5.
float ViewCollision::Clamp(float result, float distance) const {
  const float m = config->GetFloat("MinDistance");
  return result < m ? m : std::min(result, distance);
}

// ---- the three casts

float SimpleCollision::Process(Vector3 p, Vector3 d, float distance) {
  // The ray reaches past the wanted distance by the tolerance, so that a wall just behind the
  // camera still pulls it in: wanting 4 with a tolerance of 0.5, a wall at 4.3 gives 3.8.
  const float tol = config->GetFloat("RaycastTolerance");
  ray = RayOf(p, UnitOrZero(-d));
  hits.clear();
  if (ray.direction.SqrMagnitude() > 0)
    hits = Physics::RaycastAll(ray, tol + distance, Physics::DefaultRaycastLayers, kTriggers);
  return Clamp(Walk(hits, distance, tol), distance);
}

float SphericalCollision::Process(Vector3 p, Vector3 d, float distance) {
  const float tol = config->GetFloat("SphereCastTolerance");
  const float r = config->GetFloat("SphereCastRadius");
  // For a unit direction the sweep starts one radius ahead of the point, on the side away from the
  // camera. Its length of r + distance makes up for that: with r 0.1 and distance 4 it runs 4.1
  // and the sphere's centre ends 4 behind the point.
  const Vector3 origin = p + d * r;
  const Vector3 dir = UnitOrZero(-d);
  bool inside = false;
  // Only blocking colliders count here; a trigger, an ignored or a fading object round the start
  // does not switch to the plain ray.
  for (Collider* c : Physics::OverlapSphere(origin, r, Physics::AllLayers, kTriggers))
    if (c && ClassOf(*c) == CollisionClass::Collision) inside = true;
  hits.clear();
  if (dir.SqrMagnitude() > 0) {
    if (inside) {
      ray = RayOf(origin + d * r, dir);
      hits = Physics::RaycastAll(ray, tol + (distance - r), Physics::DefaultRaycastLayers, kTriggers);
    } else {
      ray = RayOf(origin, dir);
      hits = Physics::SphereCastAll(ray, r, r + distance, Physics::DefaultRaycastLayers, kTriggers);
    }
  }
  return Clamp(Walk(hits, distance, tol), distance);
}

VolumetricCollision::VolumetricCollision(CollisionConfig& c) : ViewCollision(c) {
  // Room for ten hits from each of ten rays, the most that Process can add, so the list does not
  // grow later.
  hits.reserve(static_cast<std::size_t>(maxRays * kHitBuffer));
  // A ray with zero direction is skipped by AppendCast, so rays that Process has not set cast
  // nothing.
  for (Ray& r : rays) r = RayOf(Vector3::Zero(), Vector3::Zero());
}

float VolumetricCollision::Process(Vector3 p, Vector3 d, float distance) {
  const float tol = config->GetFloat("RaycastTolerance");
  const Vector2 cone = config->GetVector2("ConeRadius");
  // More segments than rays would write past the ray array.
  const int n = std::min(static_cast<int>(config->GetFloat("ConeSegments")), maxRays);
  static const Vector3 kNudge[4] = {{-1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}};
  float length = 0;
  if (n > 0) {
    const Vector3 w = Vector3::Cross(d, Vector3::Up());
    Vector3 origin, end;
    for (int i = 0; i < n; ++i) {
      // The division is done in floats, since whole numbers would give 0 for each i below n. Three
      // segments stand at 0, 120 and 240 degrees round d.
      const Quaternion q = Quaternion::AngleAxis(static_cast<float>(i) / static_cast<float>(n) * 360.0f, d);
      origin = p + q * (w * cone.x);
      end = (p - d * distance) + q * (w * cone.y);
      rays[static_cast<std::size_t>(i)].origin = origin;
      if (i < 4) rays[static_cast<std::size_t>(i)].direction = UnitOrZero((end - origin) + kNudge[i]);
    }
    // The last segment's length serves for all: turning about d does not change it. With a level
    // unit d, radii 0.5 and 1 and distance 4 it is about 4.03.
    length = (end - origin).Magnitude();
  }
  hits.clear();
  for (const Ray& r : rays) AppendCast(r, tol + length, currentHits, hits);
  // The offset is negative, so subtracting it widens the gap: a tolerance of 0.5 becomes 1, and a
  // hit at 3 gives 2.
  return Clamp(Walk(hits, distance, tol - offset), distance);
}

// ---- the head-to-target cast

TargetCollision::TargetCollision(CollisionConfig& c) : config(&c) {
  hits.reserve(static_cast<std::size_t>(ViewCollision::kHitBuffer));
}

float TargetCollision::CalculateTarget(Vector3 head, Vector3 target) {
  const float r = config->GetFloat(Targetsphereradius);
  const Vector3 u = UnitOrZero(target - head);
  hits.clear();
  AppendCast(RayOf(head, u), r + u.Magnitude(), currentHits, hits);
  SortByDistance(hits);
  const std::string_view ignoreTag = config->GetStringView(Ignorecollisiontag);
  const std::string_view transparentTag = config->GetStringView(Transparentcollisiontag);
  bool found = false;
  float best = 0, s = 0;
  for (const RaycastHit& hit : hits) {
    if (!hit.collider) continue;
    if (ViewCollision::GetCollisionClass(*hit.collider, ignoreTag, transparentTag) !=
        ViewCollision::CollisionClass::Collision)
      continue;
    if (!found || hit.distance < best) {
      best = hit.distance;
      s = hit.distance - r;
      found = true;
    }
  }
  // Also the way out when head and target coincide: no ray is cast then, and the division by their
  // distance is not reached.
  if (!found) return 1;
  return std::clamp(s / Vector3::Distance(head, target), 0.0f, 1.0f);
}

}  // namespace Game::Character
