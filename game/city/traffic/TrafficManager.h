#pragma once
// The scene's traffic manager: it fills the streets around the viewer with cars and pedestrians
// and takes them away again. It reads the road graphs (the lane graph that cars follow and the
// sidewalk graph that pedestrians walk, baked in content/data/traffic/) once, 2 s after it wakes,
// indexes them by world sector, and then once a second spawns at most one car (civilian, police
// or transformer) and one pedestrian at a point of an active sector away from the viewer. What it
// spawned it counts through pool events, so every return to the pool frees its slot.
//
//   manager->SerializedMapForVehicle = TrafficManager::BakedMapText("SerializedMapForVehicle");
//   manager->LoadGraphs();            // a missing or broken map logs one error; that graph stays empty
//   manager->CalcTargetPoint(*from, *to, 1, start, end);
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/math/Vector.h"
#include "game/city/traffic/RoadPoint.h"
#include "game/foundation/timing/SlowUpdateProc.h"

namespace Engine {
class Collider;
class Transform;
}  // namespace Engine

namespace Game::GlobalComponent {
class SectorManager;
}

namespace Game::Character {
class BaseNPC;
}

namespace Game::Vehicle {
class Autopilot;
class DrivableVehicle;
class DummyDriver;
class TrafficDriver;
class TransformerAutopilot;
}  // namespace Game::Vehicle

namespace Game::Traffic {

class CivilianWeightObject;
class VehicleDriversWeight;

// Sector number to the points in it, in loading order.
using SectorPoints = std::unordered_map<int, RoadPointList>;

// What the manager has out at the moment, for a monitor's line.
struct TrafficCounts {
  int cars = 0;
  int pedestrians = 0;
  int police = 0;
  bool operator==(const TrafficCounts&) const = default;
};

class TrafficManager : public Engine::Component {
 public:
  // Offers a point to a spawner; the number it spawned there.
  using SpawnAtPoint = std::function<int(const std::shared_ptr<RoadPoint>&)>;

  // The registered manager; NotInitializedError "TrafficManager is not initialized" when none.
  static TrafficManager& Instance();
  // The registered manager or null, for callers that can do without one.
  static TrafficManager* Find();

  // No baked link is longer than this.
  static inline float NodesMaxDistance = 50;
  // Lane ends of cars sit this far above their points.
  static constexpr float LinePointUpShift = 0.5f;
  // Lanes on each side that a point may have.
  static constexpr int MaxLineCount = 8;
  // The largest map text read from the content folder.
  static constexpr std::uint64_t MaxMapBytes = 16ull << 20;

  // The graph sources: a list made in code, else the map text; the lane graph logs when it has
  // neither, the sidewalk graph stays empty without a word.
  bool useRoadPointsList = false;
  RoadPointList roadPointsList;
  bool usePedestrainPointsList = false;
  RoadPointList PedestrainPointsList;
  std::optional<std::string> SerializedMapForVehicle;
  std::optional<std::string> SerializedMapForPedestrian;

  // Lane widths, metres.
  float RoadLineSize = 3;
  float SideWalkLineSize = 0.3f;
  // What makes a lane start occupied.
  Engine::LayerMask CollisionDetectionLayes;

  // The driver templates.
  Engine::Ref<Vehicle::TrafficDriver> TrafficDriverPrefab;
  Engine::Ref<Vehicle::Autopilot> AutopilotPrefab;
  Engine::Ref<Vehicle::Autopilot> RacerAutopilotPrefab;
  Engine::Ref<Vehicle::TransformerAutopilot> TransformerAutopilotPrefab;
  // Car templates: civilian, police and transformer cars; the player-only ones are only pre-warmed.
  std::vector<Engine::Ref<Vehicle::DrivableVehicle>> VehiclesPrefab;
  std::vector<Engine::Ref<Vehicle::DrivableVehicle>> CopVehiclesPrefab;
  std::vector<Engine::Ref<Vehicle::DrivableVehicle>> TransformerVehiclesPrefab;
  std::vector<Engine::Ref<Vehicle::DrivableVehicle>> OnlyPlayerVehicles;
  // The driver figures by car template; without it cars run without a seated figure.
  Engine::Ref<Traffic::VehicleDriversWeight> VehicleDriversWeight;
  // The traffic caps.
  int MaxCountVehicles = 0;
  int MaxCountPedestrians = 0;
  bool DebugShowLines = false;
  // Parent of the pedestrian-mix markers.
  Engine::Ref<Engine::GameObject> CiviliansWeightPoints;
  float CopsSpawnCooldown = 1;
  int CopsPerStar = 1;
  float TransformerSpawnCooldown = 0;
  int TransformersMaxCountOnHighLevel = 3;

  // ---- state
  int currentVehicleCount = 0;
  int currentPedestrianCount = 0;
  int currentCopsVehicleCount = 0;
  int currentTransformersCount = 0;
  int maxCopsVehicle = 0;
  int currStarsCount = 0;
  float lastTransformerSpawnTime = 0;
  float lastCopsSpawnTime = 0;
  float deffTransformerSpawnTime = 0;
  std::vector<Engine::Ref<CivilianWeightObject>> civilianWeightObjects;
  // Pedestrians, and car drivers that got out.
  std::vector<Engine::Ref<Character::BaseNPC>> spawnedNpcs;
  // Every car the manager spawned that is still out.
  std::vector<Engine::Ref<Vehicle::DrivableVehicle>> spawnedVehicle;
  bool awaked = false;
  bool isAllowedSpawnTraffic = true;

  // The graphs, built by LoadGraphs.
  RoadPointList listRoadPoints;
  SectorPoints sectorToRoadPoints;
  RoadPointList listPointsSidewalk;
  SectorPoints sectorToSidewalkPoints;

  // ---- spawning and removal
  TrafficCounts Counts() const { return {currentVehicleCount, currentPedestrianCount, currentCopsVehicleCount}; }
  // False also clears the traffic; while false nothing spawns.
  void AllowSpawnTraffic(bool value);
  // Removes every spawned car and pedestrian but the car the player drives; the pool events
  // bring the counts down.
  void ClearTraffic();
  // Both caps become the value, truncated.
  void ChangeTrafficDensity(float value);
  // Police pedestrians go quiet and police cars (all but the player's) go back to the pool.
  void CalmDownCops();
  void TakePedestrianSlot(Character::BaseNPC* npc);
  void FreePedestrianSlot() { --currentPedestrianCount; }
  void TakeCopVehicleSlot() { ++currentCopsVehicleCount; }
  void FreeCopVehicleSlot() { --currentCopsVehicleCount; }
  void TakeTransformerVehicleSlot() { ++currentTransformersCount; }
  void FreeTransformerVehicleSlot() { --currentTransformersCount; }
  void ResetTransformersSpawnTime();
  void UpdateTransformerSpawnRate();
  // The transformer cap for the player's level; setting stores a multiple of 3.
  int TransformersMaxCount() const;
  void TransformersMaxCount(int value) { TransformersMaxCountOnHighLevel = value / 3 * 3; }
  // Reads the police stars; true when a police car may spawn now.
  bool CheckCopsSpawn();
  // Offers points of the active sectors, away from the viewer, until `countToSpawn` are spawned.
  int SpawnTraffic(int countToSpawn, const SectorPoints& sectorToPoints, const SpawnAtPoint& spawnAtPoint);
  // 1 when a car or pedestrian was spawned at the point, else 0.
  int SpawnVehicleAtPoint(const std::shared_ptr<RoadPoint>& point);
  int SpawnPedestrtianAtPoint(const std::shared_ptr<RoadPoint>& point);
  // Returns a traffic car to the pool; its traffic driver calls it when the car leaves.
  void TrafficVehicleOutOfRange(Vehicle::DrivableVehicle* vehicle, Vehicle::TrafficDriver* trafficDriver);
  Vehicle::DrivableVehicle* SpawnConcreteVehicleForRace(Vehicle::DrivableVehicle* drivableVehiclePrefab,
                                                        Engine::Vector3 bestPoint, const std::string& tag,
                                                        bool withDriver);
  // The racer is its car here; the race's records come with the races.
  void AddAutopilotForRacer(Vehicle::DrivableVehicle* racer, std::vector<Engine::Ref<Engine::Transform>> wayPoints,
                            int rounds);
  // Hands a car to a traffic driver on a lane point of its sector; nothing when that has none.
  void AddTrafficDriverForVehicle(Vehicle::DrivableVehicle* vehicle);
  // The pool pre-warm, spread over short waits.
  Engine::Routine SpawnEverthing();
  void PreInitPrefabs();
  // The deferred start, 2 s after waking.
  void DeferredStart();
  // One spawning round, as the 1 s timer runs it.
  void SlowUpdate();

  // Loads both graphs from their sources and indexes them by the scene's SectorManager; without
  // one an error is logged and the graphs stay empty.
  void LoadGraphs();
  // Appends each point, in order, to the list and to its sector's list.
  static void AddPoints(const RoadPointList& points, SectorPoints& sectorToPoint, RoadPointList& listPoints,
                        const GlobalComponent::SectorManager& sectors);
  // The sector of a position on the grid, -1 off it, without the grid's complaint.
  static int SectorOf(const GlobalComponent::SectorManager& sectors, Engine::Vector3 position);

  // The text of content/data/traffic/<mapName>.json; nothing (and an error logged) when it cannot
  // be read.
  static std::optional<std::string> BakedMapText(std::string_view mapName);
  // Reads a map text into `points`. Text that is not JSON, holds no point array, or a broken
  // graph (CheckGraph) logs one error naming the map and leaves `points` empty.
  static bool ReadMap(std::string_view mapName, std::string_view text, RoadPointList& points,
                      const GlobalComponent::SectorManager& sectors);
  // Whether the points make a sound graph: no empty slot, each point listed once, finite numbers,
  // LineCount in 1..MaxLineCount, a positive limit, on the sector grid, at least one link, and
  // every link to a point of the list, not of zero length, with its twin. Logs the first fault
  // with the map's name and the point's index and position.
  static bool CheckGraph(std::string_view mapName, const RoadPointList& points,
                         const GlobalComponent::SectorManager& sectors);

  // The lane `line` (1 = next to the centre line) of a car from `from` to `to`: where it starts
  // and ends, to the right of the direction of travel and LinePointUpShift up.
  void CalcTargetPoint(const RoadPoint& from, const RoadPoint& to, int line, Engine::Vector3& startLine,
                       Engine::Vector3& endLine) const;
  // The same for a pedestrian, with the sidewalk lane width and no lift.
  void CalcTargetSidewalkPoint(const RoadPoint& from, const RoadPoint& to, int line, Engine::Vector3& startLine,
                               Engine::Vector3& endLine) const;
  // At the end of the lane from `from` to `to`: the next segment, by a random link of `to` that
  // does not lead back (unless it is the only one), and the lane on it.
  static void GetNextRoute(std::shared_ptr<RoadPoint>& from, std::shared_ptr<RoadPoint>& to, int& line);
  // Where a new car or pedestrian at `point` heads first.
  static std::shared_ptr<RoadPoint> BestDestinationPoint(const RoadPoint& point);
  // The nearest sidewalk point in the sector of `pos`; null when that sector has none.
  std::shared_ptr<RoadPoint> FindClosestPedestrianPoint(Engine::Vector3 pos) const;

  // The lanes' normal at `normalPoint` for a lane coming from `oppositePoint`, and how much wider
  // the lanes spread there: 1 on a straight road, about 1.41 at a right-angle bend, 2 at a U-turn.
  static Engine::Vector3 LineNormal(const RoadPoint& normalPoint, const RoadPoint& oppositePoint, float& turnRadius);
  // How far lane ends stop short of a large crossing (five links or more): LineCount metres.
  static Engine::Vector3 CrossRoadShift(const RoadPoint& atPoint, Engine::Vector3 lineDirection);
  // The divider width between the two points: the mean of both links' widths where both exist.
  static float CalculateSpacerLineWidth(const RoadPoint& firsPoint, const RoadPoint& secondPoint);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  enum class CarKind { Civilian, Police, Transformer };

  Vehicle::DrivableVehicle* RandomTemplate(const std::vector<Engine::Ref<Vehicle::DrivableVehicle>>& templates) const;
  bool IsPlayersCar(const Vehicle::DrivableVehicle* car) const;
  void TrackSpawnedCar(Vehicle::DrivableVehicle* car);
  void AddDriverModel(Vehicle::DrivableVehicle* car, Vehicle::DrivableVehicle* carTemplate);
  void AddDriverRelease(Vehicle::DrivableVehicle* car, Engine::GameObject* driver);
  void ReleasePolice(Engine::GameObject* autopilot);
  void InitDistribution();
  Engine::GameObject* DrawPedestrian(Engine::Vector3 at) const;
  void CalcTarget(const RoadPoint& from, const RoadPoint& to, int line, float lineSize, float lift,
                  Engine::Vector3& startLine, Engine::Vector3& endLine) const;

  std::optional<GlobalComponent::SlowUpdateProc> slowUpdateProc;
  std::vector<int> currentActiveSectors;
  std::array<Engine::Collider*, 1> arrayForOverlapSphereNonAlloc{};
};

}  // namespace Game::Traffic
