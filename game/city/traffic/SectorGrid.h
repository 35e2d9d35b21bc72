#pragma once
// Stand-in for the sector manager's GetSector, until the world's sector grid is built: the sector
// number of a position on the demo city's grid (10 x 10 sectors of 100 m, centred on the origin,
// as content/data/city/city.json sets it), col + 10 * row, or -1 off the grid. The sector manager
// replaces it.
#include "engine/core/math/Vector.h"

namespace Game::Traffic {

struct SectorGrid {
  static constexpr float SectorSize = 100;
  static constexpr int SectorsPerSide = 10;

  static int GetSector(Engine::Vector3 position);
};

}  // namespace Game::Traffic
