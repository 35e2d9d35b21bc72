/*
 * Maps world positions to numbered squares of a grid centred on the manager and maintains the set
 * active around the viewer. Awake registers the manager and takes the first set; FixedUpdate then
 * drives a timer that calls SectorStatusUpdate. An update measures the viewer's velocity, which
 * decides the next period and whether a block ahead is added. If the viewer's sector has changed,
 * it tells the listeners what was gained and lost, then stores the new set.
 */
#include "game/foundation/sectors/SectorManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Game::GlobalComponent {

using Engine::Vector3;

namespace {
using Registry = Engine::SceneSingleton<SectorManager>;

bool Contains(std::span<const int> list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }
}  // namespace

SectorManager& SectorManager::Instance() { return Registry::Require("SectorManager is not initialized"); }
SectorManager* SectorManager::Find() { return Registry::Find(); }

Vector3 SectorManager::StartPoint() const {
  const float h = SectorSize * static_cast<float>(SectorLineCount) * 0.5f;
  return transform()->Position() + Vector3{-h, 0, -h};
}

Vector3 SectorManager::EndPoint() const {
  const float h = SectorSize * static_cast<float>(SectorLineCount) * 0.5f;
  return transform()->Position() + Vector3{h, 0, h};
}

int SectorManager::GetSector(const Vector3& position) const {
  const Vector3 start = StartPoint(), end = EndPoint();
  // NaN fails every comparison, so it lands here too rather than in the arithmetic below.
  if (!(position.x >= start.x && position.x <= end.x && position.z >= start.z && position.z <= end.z)) {
    Engine::Log::Error("Out of sector net");
    return -1;
  }
  // The far edge belongs to no sector. With the defaults and the manager at the origin, x = 500
  // would give column 10, one past the last.
  if (position.x == end.x || position.z == end.z) return -1;
  const int x = static_cast<int>(std::floor((position.x - start.x) / SectorSize));
  const int z = static_cast<int>(std::floor((position.z - start.z) / SectorSize));
  // Rounding can put a point a hair inside the far edge into the next column.
  if (x < 0 || z < 0 || x >= SectorLineCount || z >= SectorLineCount) return -1;
  // Sectors are numbered along x first. With the defaults and the manager at the origin, (-150, 0,
  // -250) lies in column 3, row 2, which is sector 23.
  return x + z * SectorLineCount;
}

bool SectorManager::IsInActiveSector(const Vector3& position) const {
  const int sector = GetSector(position);
  return sector == viewerSector || Contains(activeSectors, sector);
}

std::vector<int> SectorManager::GetAllActiveSectors() const {
  std::vector<int> all;
  GetAllActiveSectorsNonAlloc(all);
  return all;
}

void SectorManager::GetAllActiveSectorsNonAlloc(std::vector<int>& out) const {
  out.insert(out.end(), activeSectors.begin(), activeSectors.end());
  out.push_back(viewerSector);
}

std::vector<int> SectorManager::GetAroundSectors(int sector) const {
  std::vector<int> around;
  const int n = SectorLineCount;
  if (sector < 0 || sector >= n * n) return around;
  const int x = sector % n, z = sector / n;
  // Neighbours past an edge are dropped, not wrapped: on a 10 by 10 grid sector 0 yields 10, 1, 11
  // and then 0.
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dz = -1; dz <= 1; ++dz) {
      if (dx == 0 && dz == 0) continue;
      const int cx = x + dx, cz = z + dz;
      if (cx >= 0 && cx < n && cz >= 0 && cz < n) around.push_back(cx + cz * n);
    }
  }
  around.push_back(sector);
  return around;
}

// Straight-line distance between grid cells, not world units: on a 10 by 10 grid, 0 to 34 is 4
// columns and 3 rows, so 5.
float SectorManager::DistanceInSectors(int sector1, int sector2) const {
  const int n = SectorLineCount;
  const float dx = static_cast<float>(sector2 % n - sector1 % n);
  const float dz = static_cast<float>(sector2 / n - sector1 / n);
  return std::sqrt(dx * dx + dz * dz);
}

Vector3 SectorManager::DynamicWorldCenter() {
  if (!dynamicWorldCenter) {
    if (Engine::Camera* camera = Engine::Camera::Main()) dynamicWorldCenter = camera->transform();
  }
  // Without a camera the grid's centre stands in for the viewer until one appears.
  if (Engine::Transform* viewer = dynamicWorldCenter.Get()) return viewer->Position();
  return transform()->Position();
}

void SectorManager::Awake() {
  if (Registry::Registered() && Registry::Registered() != this) return;  // a live one is the manager
  Registry::Register(this);
  sectorUpdateProc = std::make_unique<SlowUpdateProc>([this] { SectorStatusUpdate(); }, 1.0f);
  dynamicWorldCenterOld = DynamicWorldCenter();
  viewerSector = GetSector(dynamicWorldCenterOld);
  // Set without Fire, so listeners hear only of later changes and must read the starting set
  // themselves.
  activeSectors = GetAroundSectors(viewerSector);
  if (IsDebug) {
    AddOnActivateListener([this](std::span<const int> s) { debugActiveSectors.assign(s.begin(), s.end()); });
    AddOnDeactivateListener([this](std::span<const int> s) { debugDeactiveSectors.assign(s.begin(), s.end()); });
  }
}

void SectorManager::FixedUpdate() {
  // A manager that Awake turned away has no timer, so nothing runs for it here.
  if (sectorUpdateProc) sectorUpdateProc->ProceedOnFixedUpdate();
}

void SectorManager::OnDestroy() { Registry::Unregister(this); }

void SectorManager::Fire(std::vector<SectorStatusChange>& listeners, std::span<const int> sectors) {
  // A listener may add another; index so the loop survives the growth.
  for (std::size_t i = 0; i < listeners.size(); ++i) {
    if (listeners[i]) listeners[i](sectors);
  }
}

void SectorManager::SectorStatusUpdate() {
  const Vector3 center = DynamicWorldCenter();
  const float dt = sectorUpdateProc ? sectorUpdateProc->DeltaTime() : SectorUpdateTime;
  Vector3 velocity = dt > 0 ? (center - dynamicWorldCenterOld) / dt : Vector3::Zero();
  velocity.y = 0;
  if (!(velocity.Magnitude() >= 0.1f)) velocity = Vector3::Zero();  // also drops a NaN
  dynamicCenterVelocity = velocity;
  if (sectorUpdateProc) {
    // The faster the viewer, the sooner the next check: with the defaults, a speed of 20 gives 2 /
    // (1 + 4) = 0.4 seconds.
    sectorUpdateProc->SetUpdateTime(SectorUpdateTime / (1 + velocity.Magnitude() * SectorUpdateTimeSpeedFactor));
  }

  const int sector = GetSector(center);
  // The set is rebuilt only on a change of sector; a change of speed inside one sector leaves it
  // as it is.
  if (sector != viewerSector) {
    std::vector<int> next = GetAroundSectors(sector);
    // Uses the velocity measured just above, not that of the previous update.
    if (IsExtraSectors() && sector >= 0) {
      const float length = velocity.Magnitude();
      const Vector3 dir = length > 0.00001f ? velocity / length : Vector3::Zero();
      int x = sector % SectorLineCount, z = sector / SectorLineCount;
      // Each axis steps by itself, so a diagonal course moves both: from sector 55 on a 10 by 10
      // grid, direction (0.8, 0.6) centres the extra block on 66. A centre off the grid adds
      // nothing.
      if (std::abs(dir.x) > 0.3f) x += dir.x > 0 ? 1 : -1;
      if (std::abs(dir.z) > 0.3f) z += dir.z > 0 ? 1 : -1;
      const bool onGrid = x >= 0 && z >= 0 && x < SectorLineCount && z < SectorLineCount;
      for (int s : GetAroundSectors(onGrid ? x + z * SectorLineCount : -1)) {
        if (!Contains(next, s)) next.push_back(s);
      }
    }
    std::vector<int> activated, deactivated;
    for (int s : next) {
      if (!Contains(activeSectors, s)) activated.push_back(s);
    }
    for (int s : activeSectors) {
      if (!Contains(next, s)) deactivated.push_back(s);
    }
    // Gains are announced before losses, and both before the members change, so a listener that
    // queries the manager still sees the old set. Either list may be empty.
    Fire(activateSectors, activated);
    Fire(deactivateSectors, deactivated);
    activeSectors = std::move(next);
    viewerSector = sector;
  }
  dynamicWorldCenterOld = center;
}

}  // namespace Game::GlobalComponent
