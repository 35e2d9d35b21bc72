#pragma once
// The city's square grid of sectors and the set of them that is active around the viewer (the
// main camera): its own sector and the neighbours, plus a second block ahead while it moves fast.
// Traffic, characters and parked vehicles ask it whether a position still matters.
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/math/Vector.h"
#include "game/foundation/timing/SlowUpdateProc.h"

namespace Game::GlobalComponent {

using SectorStatusChange = std::function<void(std::span<const int>)>;

class SectorManager : public Engine::Component {
 public:
  // The registered manager; NotInitializedError "SectorManager is not initialized" when none.
  static SectorManager& Instance();
  // The registered manager or null, for callers that can do without one.
  static SectorManager* Find();

  float SectorUpdateTime = 2;
  float SectorUpdateTimeSpeedFactor = 0.2f;
  float SectorSize = 100;
  int SectorLineCount = 10;
  // Keeps the arrays of the last events, for looking at in a debugger or a test.
  bool IsDebug = false;

  // -1 outside the grid; "Out of sector net" is logged unless the position lies exactly on the
  // far edge. The height is ignored.
  int GetSector(const Engine::Vector3& position) const;
  bool IsInActiveSector(const Engine::Vector3& position) const;
  // The active sectors, then the viewer's (so it is listed twice).
  std::vector<int> GetAllActiveSectors() const;
  // The same, appended to the caller's list without clearing it.
  void GetAllActiveSectorsNonAlloc(std::vector<int>& out) const;
  // The neighbours on the grid, column by column, and the sector itself last; none off the grid.
  std::vector<int> GetAroundSectors(int sector) const;
  float DistanceInSectors(int sector1, int sector2) const;

  Engine::Vector3 DynamicWorldCenter();
  // The sector size, doubled while the viewer is fast.
  float DynamicSectorSize() const { return IsExtraSectors() ? SectorSize * 2 : SectorSize; }
  bool IsExtraSectors() const { return dynamicCenterVelocity.Magnitude() > 15; }

  void AddOnActivateListener(SectorStatusChange listener) { activateSectors.push_back(std::move(listener)); }
  void AddOnDeactivateListener(SectorStatusChange listener) { deactivateSectors.push_back(std::move(listener)); }

  int ViewerSector() const { return viewerSector; }
  std::span<const int> ActiveSectors() const { return activeSectors; }
  Engine::Vector3 DynamicCenterVelocity() const { return dynamicCenterVelocity; }
  float UpdatePeriod() const { return sectorUpdateProc ? sectorUpdateProc->UpdateTime() : SectorUpdateTime; }
  const std::vector<int>& DebugActiveSectors() const { return debugActiveSectors; }
  const std::vector<int>& DebugDeactiveSectors() const { return debugDeactiveSectors; }

  Engine::Vector3 StartPoint() const;
  Engine::Vector3 EndPoint() const;

  // One update, as the timer runs it.
  void SectorStatusUpdate();

 protected:
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  static void Fire(std::vector<SectorStatusChange>& listeners, std::span<const int> sectors);

  std::vector<SectorStatusChange> activateSectors;
  std::vector<SectorStatusChange> deactivateSectors;
  std::unique_ptr<SlowUpdateProc> sectorUpdateProc;
  Engine::Ref<Engine::Transform> dynamicWorldCenter;
  int viewerSector = -1;
  std::vector<int> activeSectors;
  std::vector<int> debugActiveSectors;
  std::vector<int> debugDeactiveSectors;
  Engine::Vector3 dynamicCenterVelocity;
  Engine::Vector3 dynamicWorldCenterOld;
};

}  // namespace Game::GlobalComponent
