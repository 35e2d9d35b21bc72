#pragma once
// A flat elliptical band, drawn about a camera target when a mode's debug ring is on.
#include "engine/core/World.h"

namespace Game::Character::Utils {

class RingPrimitive {
 public:
  // A new object "DebugRing": a band in its x-z plane with outer radii radiusA (x) and radiusB (z)
  // and the given width, radii and width each within [0, 100], of segments (3 to 100) quads. The
  // band faces down in its own space and the object is turned half round its right axis, so it
  // shows from above.
  static Engine::GameObject* Create(float radiusA, float radiusB, float thickness, int segments, Engine::Color color);
  // Rebuilds the band in the object's mesh (adding a mesh filter when it has none).
  static void Generate(Engine::GameObject* object, float radiusA, float radiusB, float thickness, int segments);
};

}  // namespace Game::Character::Utils
