/*
 * Turns collected geometry into a Detour tile cache and navigation mesh with Recast. BakeTiles
 * sorts the triangles into a grid of tiles, BuildTile voxelises the non-empty ones into compressed
 * layers, on several threads when there are enough, and MakeMesh puts the layers into a cache,
 * from which the mesh tiles are then built. Layer data is raw dtAlloc memory, freed by hand until
 * the cache takes it over. Area ids become polygon flags through a table that AssignFlags fills
 * from the layers themselves.
 */
#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "engine/navigation/detail/Internal.h"

namespace Engine::detail {

namespace {

// Nothing here frees the layers; BakeTiles gathers them and either frees them or passes them to
// MakeMesh.
struct TileLayers {
  std::vector<std::pair<unsigned char*, int>> layers;  // dtAlloc'd layer data and its size
  std::string error;
};

struct Grid {
  int minX = 0, minZ = 0, maxX = -1, maxZ = -1;
  int Width() const { return maxX - minX + 1; }
  int Count() const { return maxX < minX ? 0 : Width() * (maxZ - minZ + 1); }
};

struct Prepared {
  rcConfig cfg{};
  float tileWorld = 0;
  Grid grid;
  std::vector<std::vector<int>> trisOfTile;
};

// One tile: rasterise its triangles, filter, erode, mark volumes and cut the walkable spans into
// layers stored as tile-cache tiles.
void BuildTile(const BakeInput& in, const Prepared& p, int tx, int tz, const std::vector<int>& tris,
               RunLengthCompressor& comp, TileLayers& out) {
  rcContext ctx(false);
  rcConfig cfg = p.cfg;
  // The tile is widened by the border so that erosion at its edge sees the neighbour's ground.
  // With the defaults a tile is 19.2 m and the border 5 cells or 1.5 m, so tile 1 covers 17.7 to
  // 39.9 on x.
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  cfg.bmin[0] = static_cast<float>(tx) * p.tileWorld - border;
  cfg.bmin[1] = in.bmin[1];
  cfg.bmin[2] = static_cast<float>(tz) * p.tileWorld - border;
  cfg.bmax[0] = static_cast<float>(tx + 1) * p.tileWorld + border;
  cfg.bmax[1] = in.bmax[1];
  cfg.bmax[2] = static_cast<float>(tz + 1) * p.tileWorld + border;

  // Frees the buffers on each return. An early one leaves the later pointers null, which Recast's
  // free functions accept.
  struct Owned {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcHeightfieldLayerSet* lset = nullptr;
    ~Owned() {
      rcFreeHeightField(hf);
      rcFreeCompactHeightfield(chf);
      rcFreeHeightfieldLayerSet(lset);
    }
  } o;
  o.hf = rcAllocHeightfield();
  if (!o.hf || !rcCreateHeightfield(&ctx, *o.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    out.error = "heightfield";
    return;
  }
  for (int t : tris) {
    const float* a = &in.verts[static_cast<std::size_t>(in.tris[3 * t]) * 3];
    const float* b = &in.verts[static_cast<std::size_t>(in.tris[3 * t + 1]) * 3];
    const float* c = &in.verts[static_cast<std::size_t>(in.tris[3 * t + 2]) * 3];
    if (!rcRasterizeTriangle(&ctx, a, b, c, in.triAreas[static_cast<std::size_t>(t)], *o.hf, cfg.walkableClimb)) {
      out.error = "rasterize";
      return;
    }
  }
  // The order matters: the first filter makes low steps within the climb walkable again, the
  // second drops spans beside too deep a fall, the third those with too little headroom. Run
  // later, the first could restore spans the others had dropped.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *o.hf);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.hf);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *o.hf);
  o.chf = rcAllocCompactHeightfield();
  if (!o.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *o.hf, *o.chf)) {
    out.error = "compact heightfield";
    return;
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *o.chf)) {
    out.error = "erode";
    return;
  }
  // Marked after erosion, so a volume changes the area inside its footprint without being widened
  // by the agent's radius. Spans already unwalkable stay so, and where volumes overlap the later
  // one wins.
  for (const BakeVolume& v : in.volumes) {
    if (v.ymax < cfg.bmin[1] || v.ymin > cfg.bmax[1]) continue;
    std::vector<float> pts;
    for (std::size_t i = 0; i + 1 < v.footprint.size(); i += 2) {
      pts.push_back(v.footprint[i]);
      pts.push_back(v.ymin);
      pts.push_back(v.footprint[i + 1]);
    }
    rcMarkConvexPolyArea(&ctx, pts.data(), static_cast<int>(pts.size() / 3), v.ymin, v.ymax, v.areaId, *o.chf);
  }
  o.lset = rcAllocHeightfieldLayerSet();
  if (!o.lset || !rcBuildHeightfieldLayers(&ctx, *o.chf, cfg.borderSize, cfg.walkableHeight, *o.lset)) {
    out.error = "layers";
    return;
  }
  for (int i = 0; i < std::min(o.lset->nlayers, kMaxLayersPerTile); ++i) {
    const rcHeightfieldLayer& layer = o.lset->layers[i];
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    header.ty = tz;
    header.tlayer = i;
    dtVcopy(header.bmin, layer.bmin);
    dtVcopy(header.bmax, layer.bmax);
    // A layer's side without its border is the tile size, at most 200 from Parse, so it fits a
    // byte.
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    unsigned char* data = nullptr;
    int size = 0;
    if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons, &data, &size))) {
      out.error = "tile cache layer";
      return;
    }
    out.layers.emplace_back(data, size);
  }
}

int NextPow2(int v) {
  int p = 1;
  while (p < v) p <<= 1;
  return p;
}
int Log2(int v) {
  int r = 0;
  while ((1 << (r + 1)) <= v) ++r;
  return r;
}

}  // namespace

// Writes pairs of run length and value, with runs capped at 255 to fit a byte: 300 zeros become
// 255, 0, 45, 0. Data without repeats doubles in size, so the room is checked before each pair.
dtStatus RunLengthCompressor::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                                       const int maxCompressedSize, int* compressedSize) {
  int out = 0;
  for (int i = 0; i < bufferSize;) {
    int run = 1;
    while (run < 255 && i + run < bufferSize && buffer[i + run] == buffer[i]) ++run;
    if (out + 2 > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    compressed[out++] = static_cast<unsigned char>(run);
    compressed[out++] = buffer[i];
    i += run;
  }
  *compressedSize = out;
  return DT_SUCCESS;
}

// Walks the runs without unpacking them and notes the areas met. The code must cover exactly three
// grids of cells bytes, the second being the areas. With cells = 4, a first run of six 7s spans
// bytes 0 to 5 and so reaches into the area grid at 4 to 7: area 7 is seen. seen may be partly
// filled when the answer is false.
bool ScanRuns(const unsigned char* code, int codeSize, int cells, int maxArea, std::array<bool, 64>& seen) {
  if (codeSize % 2 != 0) return false;
  long long at = 0;
  for (int i = 0; i < codeSize; i += 2) {
    const int run = code[i];
    if (run == 0 || at + run > 3LL * cells) return false;
    // Any overlap with the area grid.
    if (at + run > cells && at < 2LL * cells) {
      if (code[i + 1] > maxArea) return false;
      seen[code[i + 1] & 63] = true;
    }
    at += run;
  }
  return at == 3LL * cells;
}

dtStatus RunLengthCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                         unsigned char* buffer, const int maxBufferSize, int* bufferSize) {
  // Decode what fits; a short code leaves zeros rather than stale memory. The cache reader has
  // already checked each layer decodes to exactly its grids.
  std::memset(buffer, 0, static_cast<std::size_t>(maxBufferSize));
  int at = 0;
  for (int i = 0; i + 1 < compressedSize; i += 2) {
    // Clipped to the room left, so a run that is too long cannot write past the buffer.
    const int run = std::min<int>(compressed[i], maxBufferSize - at);
    std::memset(buffer + at, compressed[i + 1], static_cast<std::size_t>(run));
    at += run;
  }
  *bufferSize = at;
  return DT_SUCCESS;
}

// Detour calls this for each mesh tile it builds, after carving too, so rebuilt polygons get their
// flags again.
void FlagProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
  for (int i = 0; i < params->polyCount; ++i) polyFlags[i] = flagOfId[polyAreas[i] & 63];
}

unsigned short NavData::AreaFlags(int areaMask) const {
  unsigned short flags = 0;
  for (int a = 0; a < 32; ++a)
    if (areaMask & (1 << a)) flags |= process.flagOfId[AreaId(a)];
  return flags;
}

float TileWorldSize(const NavMeshBakeSettings& s) { return static_cast<float>(s.tileSize) * s.cellSize; }
// Three cells beyond the agent's radius in cells: 0.4 / 0.3 rounds up to 2, so 5 with the
// defaults.
int LayerBorder(const NavMeshBakeSettings& s) { return static_cast<int>(std::ceil(s.agentRadius / s.cellSize)) + 3; }

bool InitQuery(NavData& d) {
  d.query.reset(dtAllocNavMeshQuery());
  return d.query && dtStatusSucceed(d.query->init(d.mesh.get(), 4096));
}

// Gives each area id met in the layers a flag bit, in id order, from the layers' area grids.
void AssignFlags(NavData& d, const std::vector<std::pair<unsigned char*, int>>& layers) {
  std::array<bool, 64> seen{};
  const int headerSize = dtAlign4(sizeof(dtTileCacheLayerHeader));
  for (auto [data, size] : layers) {
    auto* h = reinterpret_cast<const dtTileCacheLayerHeader*>(data);
    if (size >= headerSize) ScanRuns(data + headerSize, size - headerSize, h->width * h->height, 255, seen);
  }
  int bit = 0;
  d.process.flagOfId.fill(0);
  // Id 0 is Detour's null area and gets no flag. Ids 1, 5 and 63 would get flags 1, 2 and 4; a
  // short holds 16 bits, so from the sixteenth id on they share the last.
  for (int id = 1; id < 64; ++id)
    if (seen[static_cast<std::size_t>(id)]) {
      d.process.flagOfId[static_cast<std::size_t>(id)] = static_cast<unsigned short>(1u << std::min(bit, 15));
      ++bit;
    }
}

// The tile cache and mesh for a set of layers; takes ownership of the layer data.
std::unique_ptr<NavData> MakeMesh(std::vector<std::pair<unsigned char*, int>> layers, const NavMeshBakeSettings& s,
                                  int polyBitsNeeded, std::string& error) {
  auto d = std::make_unique<NavData>();
  d->settings = s;
  auto freeRest = [&](std::size_t from) {
    for (std::size_t i = from; i < layers.size(); ++i) dtFree(layers[i].first);
  };
  if (layers.size() > static_cast<std::size_t>(kMaxTileLayers)) {
    error = "too many tiles";
    freeRest(0);
    return nullptr;
  }
  AssignFlags(*d, layers);
  const int count = std::max<int>(1, static_cast<int>(layers.size()));
  const int maxTiles = NextPow2(count);
  const int tileBits = Log2(maxTiles);
  // Tile and polygon numbers share 22 bits, which leaves 10 of a 32-bit reference for Detour's
  // salt. 300 layers round up to 512 tiles or 9 bits; 13 are left, and the 10 asked for allow 1024
  // polygons a tile.
  const int polyBits = std::min(22 - tileBits, std::max(polyBitsNeeded, 10));

  dtTileCacheParams tcp{};
  tcp.orig[0] = tcp.orig[1] = tcp.orig[2] = 0;
  tcp.cs = s.cellSize;
  tcp.ch = s.cellHeight;
  tcp.width = s.tileSize;
  tcp.height = s.tileSize;
  tcp.walkableHeight = s.agentHeight;
  tcp.walkableRadius = s.agentRadius;
  tcp.walkableClimb = s.agentClimb;
  tcp.maxSimplificationError = 1.3f;
  tcp.maxTiles = maxTiles;
  tcp.maxObstacles = kMaxObstacles;
  d->cache.reset(dtAllocTileCache());
  // The cache keeps these pointers. They are members of the heap-held NavData, which stays put
  // when its unique_ptr moves.
  if (!d->cache || dtStatusFailed(d->cache->init(&tcp, &d->alloc, &d->compressor, &d->process))) {
    error = "tile cache init";
    freeRest(0);
    return nullptr;
  }
  dtNavMeshParams np{};
  np.orig[0] = np.orig[1] = np.orig[2] = 0;
  // Origin and tile size must match the cache's, or its tiles would land elsewhere in the mesh.
  np.tileWidth = TileWorldSize(s);
  np.tileHeight = TileWorldSize(s);
  np.maxTiles = maxTiles;
  np.maxPolys = 1 << polyBits;
  d->mesh.reset(dtAllocNavMesh());
  if (!d->mesh || dtStatusFailed(d->mesh->init(&np))) {
    error = "navmesh init";
    freeRest(0);
    return nullptr;
  }
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // The flag hands the data to the cache, so after a failure at i only that layer and those
    // behind it are freed here.
    if (dtStatusFailed(d->cache->addTile(layers[i].first, layers[i].second, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
      error = "tile cache tile";
      freeRest(i);
      return nullptr;
    }
  }
  if (!InitQuery(*d)) {
    error = "query init";
    return nullptr;
  }
  return d;
}

// error must come in empty: the gathering loop keeps a text already there, and any text counts as
// a failure.
std::unique_ptr<NavData> BakeTiles(const BakeInput& in, const NavMeshBakeSettings& s, std::string& error) {
  if (in.empty()) {
    error = "no geometry";
    return nullptr;
  }
  Prepared p;
  rcConfig& cfg = p.cfg;
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentSlope;
  // The roundings go to the cautious side: more headroom, less climb, more clearance. The defaults
  // give 9, 2 and 2 cells.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(12 / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.tileSize = s.tileSize;
  cfg.borderSize = LayerBorder(s);
  cfg.width = cfg.height = s.tileSize + cfg.borderSize * 2;
  p.tileWorld = TileWorldSize(s);
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  // floor, not a cast alone, puts negative coordinates right: -5 / 19.2 is -0.26 and belongs to
  // tile -1, not 0.
  p.grid.minX = static_cast<int>(std::floor(in.bmin[0] / p.tileWorld));
  p.grid.maxX = static_cast<int>(std::floor(in.bmax[0] / p.tileWorld));
  p.grid.minZ = static_cast<int>(std::floor(in.bmin[2] / p.tileWorld));
  p.grid.maxZ = static_cast<int>(std::floor(in.bmax[2] / p.tileWorld));
  if (p.grid.Count() > kMaxTileLayers) {
    error = "too many tiles";
    return nullptr;
  }
  p.trisOfTile.resize(static_cast<std::size_t>(p.grid.Count()));
  const std::size_t triCount = in.tris.size() / 3;
  for (std::size_t t = 0; t < triCount; ++t) {
    float mn[2] = {INFINITY, INFINITY}, mx[2] = {-INFINITY, -INFINITY};
    for (int k = 0; k < 3; ++k) {
      const float* v = &in.verts[static_cast<std::size_t>(in.tris[3 * t + static_cast<std::size_t>(k)]) * 3];
      mn[0] = std::min(mn[0], v[0]);
      mx[0] = std::max(mx[0], v[0]);
      mn[1] = std::min(mn[1], v[2]);
      mx[1] = std::max(mx[1], v[2]);
    }
    // A triangle goes to the tiles whose widened bounds its box touches. Between x = 18 and 19,
    // with a 1.5 m border and 19.2 m tiles, it reaches from 16.5 to 20.5 and so joins tiles 0 and
    // 1.
    int x0 = std::max(p.grid.minX, static_cast<int>(std::floor((mn[0] - border) / p.tileWorld)));
    int x1 = std::min(p.grid.maxX, static_cast<int>(std::floor((mx[0] + border) / p.tileWorld)));
    int z0 = std::max(p.grid.minZ, static_cast<int>(std::floor((mn[1] - border) / p.tileWorld)));
    int z1 = std::min(p.grid.maxZ, static_cast<int>(std::floor((mx[1] + border) / p.tileWorld)));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x)
        p.trisOfTile[static_cast<std::size_t>((z - p.grid.minZ) * p.grid.Width() + (x - p.grid.minX))].push_back(
            static_cast<int>(t));
  }

  // Tiles are independent until they join the cache, so they are built on a few threads and then
  // added in grid order, which keeps the result the same on every run.
  const int tiles = p.grid.Count();
  std::vector<TileLayers> built(static_cast<std::size_t>(tiles));
  // hardware_concurrency may return 0 when it cannot tell; the clamp makes that one.
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  // Worker 1 of 4 takes tiles 1, 5, 9 and so on. Each writes its own entries of built and has its
  // own compressor, so no lock is needed.
  auto work = [&](int first, int stride) {
    RunLengthCompressor comp;
    for (int i = first; i < tiles; i += stride) {
      const auto& list = p.trisOfTile[static_cast<std::size_t>(i)];
      if (list.empty()) continue;
      BuildTile(in, p, p.grid.minX + i % p.grid.Width(), p.grid.minZ + i / p.grid.Width(), list, comp,
                built[static_cast<std::size_t>(i)]);
    }
  };
  if (threads == 1 || tiles < 8) {
    work(0, 1);
  } else {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work, t, threads);
    for (auto& t : pool) t.join();
  }
  std::vector<std::pair<unsigned char*, int>> layers;
  // Layers of tiles that failed are gathered too, so that one place frees them. The error kept is
  // the first in grid order, whichever thread finished first.
  for (auto& b : built) {
    if (!b.error.empty() && error.empty()) error = b.error;
    layers.insert(layers.end(), b.layers.begin(), b.layers.end());
  }
  if (!error.empty()) {
    for (auto& l : layers) dtFree(l.first);
    return nullptr;
  }
  if (layers.empty()) {
    error = "no walkable surface";
    return nullptr;
  }
  auto d = MakeMesh(std::move(layers), s, 10, error);
  if (!d) return nullptr;
  // The cache holds just compressed layers until now; this makes mesh polygons of them. A position
  // without layers succeeds and adds nothing.
  for (int z = p.grid.minZ; z <= p.grid.maxZ; ++z)
    for (int x = p.grid.minX; x <= p.grid.maxX; ++x)
      if (dtStatus st = d->cache->buildNavMeshTilesAt(x, z, d->mesh.get()); dtStatusFailed(st)) {
        error = fmt::format("navmesh tile ({0:#x})", st);
        return nullptr;
      }
  return d;
}

}  // namespace Engine::detail
