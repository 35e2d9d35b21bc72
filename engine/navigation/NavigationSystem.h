#pragma once
// The navigation service of a world: bakes the mesh of the loaded scenes when a scene loads (or reads
// it from the cache in the data folder), carves obstacles within a per-frame budget and steps the
// crowd of agents after the frame step.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/navigation/NavMeshBakeSettings.h"

namespace Engine {

class NavMeshAgent;
class NavMeshObstacle;

namespace detail {
struct NavData;
}

class NavigationSystem : public WorldSystem {
 public:
  explicit NavigationSystem(World& world);
  ~NavigationSystem() override;

  const NavMeshBakeSettings& Settings() const { return settings_; }
  // Used from the next bake on; area costs go back to the settings' values.
  void SetSettings(NavMeshBakeSettings settings);

  // Where caches are kept: the override, else $VANTAGE_NAVMESH_CACHE (a folder several programs
  // share, such as test runs reading one pre-baked cache), else navmesh/ in the data folder.
  // Process-wide; an empty path clears the override.
  static void SetCacheFolder(std::filesystem::path folder);
  static std::filesystem::path CacheFolder();
  // A cache bigger than this is refused unread and the mesh baked again; the demo city's is 6.7 MB.
  static constexpr std::uint64_t MaxCacheBytes = 64ull << 20;

  // Bakes (or reads from the cache) the mesh of the loaded scenes now; false when there is none.
  bool Bake();
  bool HasMesh() const;
  int TileCount() const;
  int PolygonCount() const;
  // The hash the cache file is named by; 0 without a mesh.
  std::uint64_t MeshHash() const { return hash_; }
  // Whether the last bake came from the cache file.
  bool LoadedFromCache() const { return fromCache_; }
  std::filesystem::path CacheFile() const { return cacheFile_; }

  // Milliseconds per frame that carving may spend rebuilding tiles.
  float carvingBudgetMs = 2;
  // True when every obstacle change has reached the mesh.
  bool CarvingUpToDate() const;
  // Rebuilds carved tiles until done (tests and tools).
  void FinishCarving();

  float GetAreaCost(int area) const;
  void SetAreaCost(int area, float cost);

  void Animate() override;
  void OnSceneUnloaded(Scene& scene) override;
  std::uint64_t StateHash() const override;

  // Plumbing for the components and the NavMesh facade.
  detail::NavData* Data() { return data_.get(); }
  void AddAgent(NavMeshAgent* agent);
  void RemoveAgent(NavMeshAgent* agent);
  void AddObstacle(NavMeshObstacle* obstacle);
  void RemoveObstacle(NavMeshObstacle* obstacle);
  // The query filter of an area mask with the world's costs.
  void FillFilter(int areaMask, void* dtFilter) const;

 private:
  friend class NavMeshAgent;
  void OnSceneLoaded(Scene& scene);
  void ConfigureCrowd();
  void GrowCrowd();
  void AttachAgent(NavMeshAgent* agent);
  void DetachAgent(NavMeshAgent* agent);
  // Puts an attached agent at a point the transform was moved to; false when it left the mesh.
  bool PlaceAgent(NavMeshAgent* agent, Vector3 position, bool keepPath);
  void UpdateAgentParams(NavMeshAgent* agent);
  void StepObstacles(float budgetMs);
  void StepCrowd(float dt);
  int FilterSlot(int areaMask);

  World& world_;
  NavMeshBakeSettings settings_;
  std::array<float, 32> costs_{};
  std::unique_ptr<detail::NavData> data_;
  std::uint64_t hash_ = 0;
  bool fromCache_ = false;
  std::filesystem::path cacheFile_;
  std::vector<Ref<NavMeshAgent>> agents_;
  std::vector<Ref<NavMeshObstacle>> obstacles_;
  std::vector<int> filterMasks_;  // the area mask of each crowd filter slot
  std::vector<int> warnedMasks_;  // masks beyond the crowd's filters, warned about once
  std::uint64_t listener_ = 0;
  bool unloaded_ = false;  // a scene left: the mesh is rebaked from the rest at the next step
  int pendingTiles_ = 0;   // obstacle changes not yet in the mesh
};

}  // namespace Engine
