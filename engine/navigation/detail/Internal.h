#pragma once
// The Detour side of the navigation module; included by its sources only.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Vector.h"
#include "engine/navigation/NavMeshBakeSettings.h"

namespace Engine::detail {

// Engine area a is Detour/Recast area a + 1; 0 is Recast's "no area" (and "Not Walkable").
inline constexpr unsigned char kFirstAreaId = 1;
inline unsigned char AreaId(int area) { return static_cast<unsigned char>(area == 1 ? 0 : area + kFirstAreaId); }
inline int AreaOfId(unsigned char id) { return id == 0 ? 1 : id - kFirstAreaId; }

// Tile layers' grids (heights, areas, connections) are long runs of one value: a run-length code
// shrinks them many times over and costs next to nothing to undo. Pairs of (count 1..255, byte).
struct RunLengthCompressor : dtTileCacheCompressor {
  int maxCompressedSize(const int bufferSize) override { return bufferSize * 2; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override;
  dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                      const int maxBufferSize, int* bufferSize) override;
};

// Polygon flags: Detour filters on 16 flag bits, so each area found in the mesh gets one (the 16th
// and later areas share the last bit).
struct FlagProcess : dtTileCacheMeshProcess {
  std::array<unsigned short, 64> flagOfId{};
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

struct MeshDeleter {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

// Everything a baked or loaded mesh needs at run time.
struct NavData {
  RunLengthCompressor compressor;
  dtTileCacheAlloc alloc;
  FlagProcess process;
  std::unique_ptr<dtTileCache, MeshDeleter> cache;
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, MeshDeleter> query;
  std::unique_ptr<dtCrowd, MeshDeleter> crowd;
  int crowdCapacity = 0;
  NavMeshBakeSettings settings;
  unsigned short AreaFlags(int areaMask) const;
};

// The input of a bake: world triangles with their area ids, and volumes that mark areas.
struct BakeVolume {
  std::vector<float> footprint;  // x, z pairs of a convex polygon
  float ymin = 0, ymax = 0;
  unsigned char areaId = 0;
};

struct BakeInput {
  std::vector<float> verts;  // x, y, z
  std::vector<int> tris;
  std::vector<unsigned char> triAreas;
  std::vector<BakeVolume> volumes;
  float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
  bool empty() const { return tris.empty(); }
};

inline constexpr int kMaxTileCoordinate = 1024;  // tiles from the origin along x or z
inline constexpr float kMaxHeight = 4000;        // metres from y = 0
inline constexpr int kMaxLayersPerTile = 16;
inline constexpr int kMaxTileLayers = 1 << 14;  // keeps at least 8 polygon bits in a polygon id
inline constexpr int kMaxObstacles = 1024;

// Walks a layer's code without unpacking it: true when it gives exactly the three grids of cells
// each and every area byte (the second grid) is at most maxArea; seen marks the areas met.
bool ScanRuns(const unsigned char* code, int codeSize, int cells, int maxArea, std::array<bool, 64>& seen);

// The tile grid of settings: the world size of a tile and the border of a layer.
float TileWorldSize(const NavMeshBakeSettings& s);
int LayerBorder(const NavMeshBakeSettings& s);

// Bakes the input into a fresh NavData; nothing (and error names the failed step) on failure.
std::unique_ptr<NavData> BakeTiles(const BakeInput& input, const NavMeshBakeSettings& settings, std::string& error);

// The hash the cache is named and checked by: triangles, areas, volumes, settings, format version.
std::uint64_t BakeHash(const BakeInput& input, const NavMeshBakeSettings& settings);

// The cache file of a mesh, and a mesh from one. Reading checks every count and size against the
// bytes; error says why a file was refused.
std::string WriteCache(const NavData& data, std::uint64_t hash);
// The checksum the last 8 bytes of a cache file hold, over the bytes before them.
std::uint64_t CacheChecksum(std::string_view bytes);
std::unique_ptr<NavData> ReadCache(std::string_view bytes, std::uint64_t hash, const NavMeshBakeSettings& settings,
                                   std::string& error);

// The tile cache and an empty mesh over tile-cache layers (dtAlloc'd, owned from here on).
std::unique_ptr<NavData> MakeMesh(std::vector<std::pair<unsigned char*, int>> layers,
                                  const NavMeshBakeSettings& settings, int polyBits, std::string& error);
bool InitQuery(NavData& data);

inline const float* V(const Vector3& v) { return &v.x; }

}  // namespace Engine::detail

namespace Engine {
class Scene;
}

namespace Engine::detail {

// The bake input of the scenes: every enabled static collider on the settings' layers, as world
// triangles, and the triggers a NavMeshModifier takes in, as volumes. Objects with bad geometry are
// left out with "navmesh: {scene}: {object}: {reason}".
BakeInput CollectGeometry(const std::vector<Scene*>& scenes, const NavMeshBakeSettings& settings);

}  // namespace Engine::detail
