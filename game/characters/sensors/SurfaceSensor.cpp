/*
 * Works out the three surface flags and both heights from the inherited trigger count and one
 * downward ray. InWater is set before the hits are read because it decides who sets waterHeight:
 * the trigger handler while in water, the ray otherwise. A height with no new hit keeps its last
 * value.
 */
#include "game/characters/sensors/SurfaceSensor.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace Game::Character {

void SurfaceSensor::Awake() {
  WaterSensor::Awake();
  groundHeight = UnknownHeight;
}

void SurfaceSensor::CheckSurface() {
  SurfaceStatePack& s = currSurfaceStatePack;
  s.InWater = waterTriggersCount > 0;
  const Engine::Ray ray(transform()->Position() + TransformPositionOffset, Engine::Vector3::Down());
  // Water volumes are triggers, so the ray must see triggers.
  const int count = Engine::Physics::RaycastNonAlloc(ray, currentHits, CheckingRayLenght, SurfaceLayerMask,
                                                     Engine::QueryTriggerInteraction::Collide);
  // Entries past count may be left over from earlier casts, so just the filled part is copied.
  surfaceRaycastHits.assign(currentHits.begin(), currentHits.begin() + count);
  s.AboveGround = false;
  s.AboveWater = false;
  bool firstWater = true, firstGround = true;
  for (const Engine::RaycastHit& hit : surfaceRaycastHits) {
    if (!hit.collider) continue;
    const float y = hit.point.y;
    if (hit.collider->gameObject()->Layer() == WaterLayerNumber) {
      if (!s.InWater) {
        waterHeight = firstWater ? y : std::max(waterHeight, y);
        firstWater = false;
      }
      s.AboveWater = true;
    } else {
      // The first hit replaces last step's height and later ones can only raise it, so hits at 1
      // and 3 give 3 in either order.
      groundHeight = firstGround ? y : std::max(groundHeight, y);
      firstGround = false;
      s.AboveGround = true;
    }
  }
  // Being in water wins, so InWater and AboveWater are not both set after a check.
  if (s.InWater) s.AboveWater = false;
  if (PSS_DebugLog && (s.AboveGround != lastLogged.AboveGround || s.AboveWater != lastLogged.AboveWater ||
                       s.InWater != lastLogged.InWater)) {
    Engine::Log::Info("{0}: surface: above ground {1}, above water {2}, in water {3} (water {4:.2f}, ground {5:.2f})",
                      Name(), s.AboveGround, s.AboveWater, s.InWater, waterHeight, groundHeight);
  }
  lastLogged = s;
}

}  // namespace Game::Character
