/*
 * Keeps one navigation mesh for the scenes loaded in a world. A scene load bakes at once; an
 * unload marks the mesh for the next Animate. Bake detaches the agents, drops the old data, hashes
 * the collected geometry with the settings, and takes the mesh from the cache file of that hash or
 * builds and stores it; a new crowd then takes the agents back. The index of a mask in
 * filterMasks_ is also its filter number in the crowd, so the two must change together.
 */
#include "engine/navigation/NavigationSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/detail/Internal.h"
#include "engine/storage/DataFolder.h"

namespace Engine {

namespace {

std::filesystem::path& CacheOverride() {
  static std::filesystem::path folder;
  return folder;
}

// Scene names as file names: letters, digits, '-' and '_' kept, the rest '_'.
std::string FileStem(const std::string& name) {
  std::string out;
  // isalnum is undefined for a negative char, hence the cast. The '+' that Bake puts between scene
  // names becomes '_', so "City+Docks" gives "City_Docks".
  for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return out.empty() ? "scene" : out;
}

constexpr int kFirstCrowdCapacity = 64;

}  // namespace

NavigationSystem::NavigationSystem(World& world) : world_(world), settings_(NavMeshBakeSettings::LoadDefault()) {
  // Run again on the loaded settings to fill costs_. The parameter is a copy, so passing the
  // member itself does no harm.
  SetSettings(settings_);
  listener_ = world_.sceneLoaded.Add([this](Scene& s, LoadSceneMode) { OnSceneLoaded(s); }, this);
}

// The listener's lambda holds this, so it must go before the object does.
NavigationSystem::~NavigationSystem() { world_.sceneLoaded.RemoveAll(this); }

void NavigationSystem::SetSettings(NavMeshBakeSettings settings) {
  settings_ = std::move(settings);
  costs_.fill(1);
  costs_[2] = 2;  // "Jump"
  // areas[0] lands in slot 3, after the built-in ones, and 29 areas end at slot 31. The second
  // bound covers longer lists in settings that did not come through Parse.
  for (std::size_t i = 0; i < settings_.areas.size() && i + 3 < costs_.size(); ++i)
    costs_[i + 3] = settings_.areas[i].cost;
  filterMasks_.clear();
}

void NavigationSystem::SetCacheFolder(std::filesystem::path folder) { CacheOverride() = std::move(folder); }

namespace {

// Null unless the environment names the folder and no override hides it. Bake also asks this
// before deleting old caches.
const char* SharedCacheFolder() {
  const char* env = std::getenv("VANTAGE_NAVMESH_CACHE");
  return CacheOverride().empty() && env && *env ? env : nullptr;
}

}  // namespace

std::filesystem::path NavigationSystem::CacheFolder() {
  if (!CacheOverride().empty()) return CacheOverride();
  if (const char* shared = SharedCacheFolder()) return shared;
  return DataFolder::Path() / "navmesh";
}

bool NavigationSystem::HasMesh() const { return data_ && data_->mesh; }

int NavigationSystem::TileCount() const {
  if (!HasMesh()) return 0;
  int n = 0;
  const dtNavMesh& m = *data_->mesh;
  for (int i = 0; i < m.getMaxTiles(); ++i)
    if (m.getTile(i)->header) ++n;
  return n;
}

int NavigationSystem::PolygonCount() const {
  if (!HasMesh()) return 0;
  int n = 0;
  const dtNavMesh& m = *data_->mesh;
  for (int i = 0; i < m.getMaxTiles(); ++i)
    if (const dtMeshTile* t = m.getTile(i); t->header) n += t->header->polyCount;
  return n;
}

float NavigationSystem::GetAreaCost(int area) const {
  if (area < 0 || area >= kNavMeshAreaCount) return 1;
  return costs_[static_cast<std::size_t>(area)];
}

void NavigationSystem::SetAreaCost(int area, float cost) {
  if (area < 0 || area >= kNavMeshAreaCount) {
    Log::Error("NavMesh.SetAreaCost: no area {0}; areas are 0 to 31", area);
    return;
  }
  // NaN compares false with everything, so cost < 1 alone would let it through. Below 1, Detour's
  // distance estimate could exceed the true cost, and its paths might no longer be the cheapest.
  if (!std::isfinite(cost) || cost < 1) {
    Log::Error("NavMesh.SetAreaCost: refusing cost {0} for area {1}; a cost is at least 1", cost, area);
    return;
  }
  costs_[static_cast<std::size_t>(area)] = cost;
  // Crowd filters carry the costs too.
  if (data_ && data_->crowd)
    for (std::size_t i = 0; i < filterMasks_.size(); ++i)
      FillFilter(filterMasks_[i], data_->crowd->getEditableFilter(static_cast<int>(i)));
}

// out must point to a dtQueryFilter. Without a mesh the include flags are 0, which lets no polygon
// pass.
void NavigationSystem::FillFilter(int areaMask, void* out) const {
  auto& f = *static_cast<dtQueryFilter*>(out);
  f.setIncludeFlags(data_ ? data_->AreaFlags(areaMask) : 0);
  f.setExcludeFlags(0);
  for (int a = 0; a < kNavMeshAreaCount; ++a) f.setAreaCost(detail::AreaId(a), costs_[static_cast<std::size_t>(a)]);
  f.setAreaCost(0, 1);
}

// Finds or claims the crowd filter for a mask. A new mask takes the next slot, and its filter is
// filled at once because the crowd keeps its own copy of flags and costs.
int NavigationSystem::FilterSlot(int areaMask) {
  for (std::size_t i = 0; i < filterMasks_.size(); ++i)
    if (filterMasks_[i] == areaMask) return static_cast<int>(i);
  if (filterMasks_.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) {
    // Detour's crowd has this many filters; further masks share the first one.
    if (std::find(warnedMasks_.begin(), warnedMasks_.end(), areaMask) == warnedMasks_.end()) {
      warnedMasks_.push_back(areaMask);
      Log::Warning("navmesh: more than {0} agent area masks; agents of mask {1:#x} use mask {2:#x}",
                   DT_CROWD_MAX_QUERY_FILTER_TYPE, static_cast<unsigned>(areaMask),
                   static_cast<unsigned>(filterMasks_.front()));
    }
    return 0;
  }
  filterMasks_.push_back(areaMask);
  const int slot = static_cast<int>(filterMasks_.size() - 1);
  if (data_ && data_->crowd) FillFilter(areaMask, data_->crowd->getEditableFilter(slot));
  return slot;
}

void NavigationSystem::OnSceneLoaded(Scene&) { Bake(); }

void NavigationSystem::OnSceneUnloaded(Scene& scene) {
  (void)scene;
  // Several unloads before the next Animate cost a single bake, and a bake started by a load in
  // between clears the flag.
  unloaded_ = true;
}

bool NavigationSystem::Bake() {
  unloaded_ = false;
  // Detached while the old crowd still exists, as their indices mean nothing in another one.
  for (auto& a : agents_)
    if (a) DetachAgent(a.Get());
  for (auto& o : obstacles_)
    if (o) {
      // No removal is requested, since the whole tile cache goes; with the marks cleared,
      // StepObstacles carves the obstacle anew when it is due.
      o->carved_ = false;
      o->ref_ = 0;
    }
  data_.reset();
  hash_ = 0;
  fromCache_ = false;
  cacheFile_.clear();
  filterMasks_.clear();

  std::vector<Scene*> scenes;
  std::string name;
  for (Scene* s : world_.LoadedScenes()) {
    if (s == world_.PersistentScene()) continue;
    scenes.push_back(s);
    name += (name.empty() ? "" : "+") + s->Name();
  }
  if (scenes.empty()) return false;
  detail::BakeInput input = detail::CollectGeometry(scenes, settings_);
  if (input.empty()) {
    Log::Debug("navmesh: {0}: no static geometry on the bake layers; the scene has no mesh", name);
    return false;
  }
  hash_ = detail::BakeHash(input, settings_);
  const std::filesystem::path folder = CacheFolder();
  const std::string stem = FileStem(name);
  // The hash is in the name, so changed geometry or settings look for another file. It is padded
  // to 16 digits: 0x1f is written 000000000000001f.
  cacheFile_ = folder / fmt::format("{0}-{1:016x}.bin", stem, hash_);

  const auto start = std::chrono::steady_clock::now();
  auto ms = [&] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(); };
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as present and is reported by
  // the read below instead of passing for a missing cache.
  if (std::filesystem::exists(std::filesystem::symlink_status(cacheFile_, ec))) {
    std::string error;
    auto bytes = ReadWholeFile(cacheFile_, &error, MaxCacheBytes);
    if (!bytes) {
      // Something that is no cache file stands in its place (a FIFO, a folder, a huge file).
      Log::Error("navmesh: {0}: cannot read the cache {1}: {2}; baking again", name, cacheFile_.string(),
                 error.empty() ? std::string("it is gone") : error);
    } else if ((data_ = detail::ReadCache(*bytes, hash_, settings_, error))) {
      fromCache_ = true;
      Log::Debug("navmesh: {0}: read {1} tiles from the cache {2} in {3:.1f} ms", name, TileCount(),
                 cacheFile_.string(), ms());
    } else {
      Log::Warning("navmesh: {0}: the cache {1} is damaged ({2}); baking again", name, cacheFile_.string(), error);
    }
  } else {
    bool stale = false;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
      const std::string f = e.path().filename().string();
      // The 21 characters are '-', 16 hash digits and ".bin". The length keeps a cache of
      // "City-East" (30 characters) from passing for one of "City" (25).
      if (f.rfind(stem + "-", 0) == 0 && f.size() == stem.size() + 21 && e.path().extension() == ".bin") stale = true;
    }
    Log::Warning(stale ? "navmesh: {0}: the cache is stale (the scene or the settings changed); baking again"
                       : "navmesh: {0}: no cache yet; baking",
                 name);
  }
  // data_ is null here when the cache file was absent, unreadable or refused.
  if (!data_) {
    std::string error;
    data_ = detail::BakeTiles(input, settings_, error);
    if (!data_) {
      Log::Error("navmesh: {0}: {1} failed; the scene has no mesh", name, error);
      hash_ = 0;
      return false;
    }
    const double bakeMs = ms();
    std::string writeError;
    std::filesystem::create_directories(folder, ec);
    if (WriteFileAtomically(cacheFile_, detail::WriteCache(*data_, hash_), &writeError)) {
      // Caches of this scene made from other geometry are of no more use, unless the folder is one
      // that several programs share (test runs), where another program may still want its own.
      for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string f = e.path().filename().string();
        if (!SharedCacheFolder() && e.path() != cacheFile_ && f.rfind(stem + "-", 0) == 0 &&
            f.size() == stem.size() + 21 && e.path().extension() == ".bin")
          std::filesystem::remove(e.path(), ec);
      }
    } else {
      Log::Warning("navmesh: {0}: could not write the cache {1}: {2}", name, cacheFile_.string(), writeError);
    }
    Log::Debug("navmesh: {0}: baked {1} tiles, {2} polygons in {3:.1f} ms; cached as {4}", name, TileCount(),
               PolygonCount(), bakeMs, cacheFile_.string());
  }
  data_->crowd.reset(dtAllocCrowd());
  data_->crowdCapacity = kFirstCrowdCapacity;
  // 4 is the largest agent radius the crowd is laid out for. A crowd that fails to start leaves
  // the mesh in place, and Bake still returns true.
  if (!data_->crowd || !data_->crowd->init(data_->crowdCapacity, 4.0f, data_->mesh.get())) {
    Log::Error("navmesh: {0}: the crowd failed to start; agents stay off the mesh", name);
    data_->crowd.reset();
  } else {
    ConfigureCrowd();
  }
  for (auto& a : agents_)
    if (a) AttachAgent(a.Get());
  return true;
}

void NavigationSystem::ConfigureCrowd() {
  // A copy of the crowd's initial values; the loop sets the bias and the sampling. Level 0 samples
  // least (5 directions, 2 rings, 1 pass) and level 3 most (7, 3, 3).
  dtObstacleAvoidanceParams p = *data_->crowd->getObstacleAvoidanceParams(0);
  const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
  for (int q = 0; q < 4; ++q) {
    p.velBias = 0.5f;
    p.adaptiveDivs = divs[q];
    p.adaptiveRings = rings[q];
    p.adaptiveDepth = depth[q];
    data_->crowd->setObstacleAvoidanceParams(q, &p);
  }
  // After GrowCrowd the masks are still listed, so the filters return to the same slots; during
  // Bake the list is empty.
  for (std::size_t i = 0; i < filterMasks_.size(); ++i)
    FillFilter(filterMasks_[i], data_->crowd->getEditableFilter(static_cast<int>(i)));
}

// A bigger crowd with the same agents: Detour's crowd has a fixed size.
void NavigationSystem::GrowCrowd() {
  std::vector<NavMeshAgent*> attached;
  for (auto& a : agents_)
    if (a && a->index_ >= 0) {
      attached.push_back(a.Get());
      DetachAgent(a.Get());
    }
  data_->crowd.reset(dtAllocCrowd());
  data_->crowdCapacity *= 2;
  if (!data_->crowd || !data_->crowd->init(data_->crowdCapacity, 4.0f, data_->mesh.get())) {
    Log::Error("navmesh: the crowd of {0} agents failed to start; agents stay off the mesh", data_->crowdCapacity);
    data_->crowd.reset();
    return;
  }
  ConfigureCrowd();
  for (NavMeshAgent* a : attached) AttachAgent(a);
}

bool NavigationSystem::CarvingUpToDate() const {
  if (!data_ || !data_->cache) return true;
  bool upToDate = true;
  // Obstacles that carve only when still are not waited for here, as they may be moving or not yet
  // due.
  for (const auto& o : obstacles_)
    if (o && o->IsActiveAndEnabled() && o->carving && !o->carveOnlyStationary && !o->carved_) upToDate = false;
  return upToDate && pendingTiles_ == 0;
}

// 1e9 ms is over eleven days: in effect the loop ends when the cache is up to date or an update
// fails.
void NavigationSystem::FinishCarving() { StepObstacles(1e9f); }

void NavigationSystem::AddAgent(NavMeshAgent* agent) {
  for (auto& a : agents_)
    if (a == agent) return;
  agents_.push_back(agent);
  AttachAgent(agent);
}

void NavigationSystem::RemoveAgent(NavMeshAgent* agent) {
  DetachAgent(agent);
  std::erase_if(agents_, [agent](const Ref<NavMeshAgent>& a) { return !a || a == agent; });
}

void NavigationSystem::AddObstacle(NavMeshObstacle* obstacle) {
  for (auto& o : obstacles_)
    if (o == obstacle) return;
  obstacles_.push_back(obstacle);
}

void NavigationSystem::RemoveObstacle(NavMeshObstacle* obstacle) {
  // Only asks for the removal; the tiles are rebuilt by a later StepObstacles.
  if (obstacle->ref_ && data_ && data_->cache) {
    data_->cache->removeObstacle(obstacle->ref_);
    pendingTiles_ = 1;
  }
  obstacle->ref_ = 0;
  obstacle->carved_ = false;
  std::erase_if(obstacles_, [obstacle](const Ref<NavMeshObstacle>& o) { return !o || o == obstacle; });
}

void NavigationSystem::Animate() {
  // A pending bake comes first, then the holes, so that the crowd steps on the mesh as this frame
  // leaves it.
  if (unloaded_) Bake();
  StepObstacles(carvingBudgetMs);
  StepCrowd(Time::DeltaTime());
}

std::uint64_t NavigationSystem::StateHash() const { return hash_; }

}  // namespace Engine
