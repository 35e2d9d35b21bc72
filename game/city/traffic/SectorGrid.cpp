#include "game/city/traffic/SectorGrid.h"

#include <cmath>

namespace Game::Traffic {

int SectorGrid::GetSector(Engine::Vector3 position) {
  const float half = SectorSize * static_cast<float>(SectorsPerSide) / 2;
  const float col = std::floor((position.x + half) / SectorSize);
  const float row = std::floor((position.z + half) / SectorSize);
  // Compared before the cast, so a far or non-finite position cannot overflow it.
  const auto n = static_cast<float>(SectorsPerSide);
  if (!(col >= 0 && row >= 0 && col < n && row < n)) return -1;
  return static_cast<int>(col) + SectorsPerSide * static_cast<int>(row);
}

}  // namespace Game::Traffic
