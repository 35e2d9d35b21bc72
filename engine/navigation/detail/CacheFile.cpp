/*
 * Turns a baked navmesh into one byte string and back. The string holds a magic, the format
 * version, the bake hash, two counts, size-prefixed tile-cache layers, size-prefixed Detour tiles
 * and a closing checksum. Reading goes through it in that order, except that the checksum is
 * compared before any field is parsed. Each blob is then checked against its own size before
 * Detour gets it, because Detour follows the counts and indices inside. Layers have to come first:
 * they build the tile cache and the empty mesh that the tiles are added to.
 */
#include <cmath>
#include <cstring>

#include "engine/navigation/detail/Internal.h"

namespace Engine::detail {

namespace {

// Eight characters with no terminating zero, so it is copied and compared with sizeof, not as a C
// string.
constexpr char kMagic[8] = {'V', 'N', 'A', 'V', 'M', 'E', 'S', 'H'};
// Raise when the file layout, the bake steps or their fixed parameters change.
constexpr std::uint32_t kFormatVersion = 1;

// A running 64-bit FNV-1a hash. Value feeds an object's raw bytes, so a type with padding would
// make the result vary between equal values.
struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  template <class T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
};

// Integers are written in the machine's own byte order, and Reader copies them back the same way.
void Put32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void Put64(std::string& out, std::uint64_t v) { out.append(reinterpret_cast<const char*>(&v), 8); }

// A cursor that never passes the end, so bytes.size() - at cannot wrap. A failed Take leaves both
// the cursor and the output as they were.
struct Reader {
  std::string_view bytes;
  std::size_t at = 0;
  bool Take(void* out, std::size_t n) {
    if (bytes.size() - at < n) return false;
    std::memcpy(out, bytes.data() + at, n);
    at += n;
    return true;
  }
  bool U32(std::uint32_t& v) { return Take(&v, 4); }
  bool U64(std::uint64_t& v) { return Take(&v, 8); }
};

// Finite and small enough that Detour's squared distances stay finite.
bool Finite(const float* v, int n) {
  // The test is a negated <= so that NaN fails too: every comparison with NaN is false, and a
  // plain > would let it through.
  for (int i = 0; i < n; ++i)
    if (!(std::abs(v[i]) <= 1e6f)) return false;
  return true;
}

bool TileInLimits(int x, int y, int layer) {
  return x >= -kMaxTileCoordinate && x <= kMaxTileCoordinate && y >= -kMaxTileCoordinate && y <= kMaxTileCoordinate &&
         layer >= 0 && layer < kMaxLayersPerTile;
}

// A tile-cache layer as BakeTiles writes it: a known header, and a code that gives exactly its grids.
bool ValidLayer(const unsigned char* data, int size, const NavMeshBakeSettings& s) {
  // The code starts after the header rounded up to 4 bytes, so a layer must hold at least that
  // much.
  const int headerSize = dtAlign4(sizeof(dtTileCacheLayerHeader));
  if (size < headerSize) return false;
  dtTileCacheLayerHeader h;
  std::memcpy(&h, data, sizeof h);
  if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION) return false;
  if (!TileInLimits(h.tx, h.ty, h.tlayer)) return false;
  if (h.width != s.tileSize || h.height != s.tileSize) return false;
  if (h.minx > h.maxx || h.maxx >= h.width || h.miny > h.maxy || h.maxy >= h.height) return false;
  if (!Finite(h.bmin, 3) || !Finite(h.bmax, 3) || h.hmin > h.hmax) return false;
  const int cells = h.width * h.height;
  std::array<bool, 64> seen{};
  // With a tileSize of 48, cells is 2304 and the runs must unpack to three grids, 6912 bytes. The
  // highest area byte allowed is 32, which is engine area 31. The areas seen are not needed here.
  return ScanRuns(data + headerSize, size - headerSize, cells, kFirstAreaId + 31, seen);
}

// A Detour tile whose counts match its size and whose indices stay inside it, so adding it and
// querying it reads only its own bytes.
bool ValidMeshTile(const unsigned char* data, int size, int maxPolys) {
  if (size < static_cast<int>(sizeof(dtMeshHeader))) return false;
  const auto* h = reinterpret_cast<const dtMeshHeader*>(data);
  if (h->magic != DT_NAVMESH_MAGIC || h->version != DT_NAVMESH_VERSION) return false;
  if (!TileInLimits(h->x, h->y, h->layer)) return false;
  // Polygons store vertex indices as unsigned shorts, hence the 0xffff limit on vertices.
  if (h->polyCount <= 0 || h->polyCount > maxPolys || h->vertCount <= 0 || h->vertCount > 0xffff) return false;
  // The loop below looks up details[i] by polygon number, so there must be exactly one detail mesh
  // per polygon.
  if (h->maxLinkCount <= 0 || h->detailMeshCount != h->polyCount || h->detailVertCount < 0 || h->detailTriCount < 0 ||
      h->bvNodeCount < 0 || h->offMeshConCount != 0 || h->offMeshBase != h->polyCount)
    return false;
  // These caps keep the int products below from overflowing: 1 << 20 detail vertices at 12 bytes
  // each make 12,582,912 bytes.
  if (h->maxLinkCount > 1 << 20 || h->detailVertCount > 1 << 20 || h->detailTriCount > 1 << 20 ||
      h->bvNodeCount > 1 << 20)
    return false;
  if (!Finite(h->bmin, 3) || !Finite(h->bmax, 3) || !std::isfinite(h->bvQuantFactor) ||
      !std::isfinite(h->walkableHeight) || !std::isfinite(h->walkableRadius) || !std::isfinite(h->walkableClimb))
    return false;
  // The sections follow in the order Detour's addTile expects them, each rounded up to 4 bytes.
  // Their sum must equal the size exactly, which keeps the pointers taken below inside the blob.
  const long long headerSize = dtAlign4(sizeof(dtMeshHeader));
  const long long vertsSize = dtAlign4(static_cast<int>(sizeof(float)) * 3 * h->vertCount);
  const long long polysSize = dtAlign4(static_cast<int>(sizeof(dtPoly)) * h->polyCount);
  const long long linksSize = dtAlign4(static_cast<int>(sizeof(dtLink)) * h->maxLinkCount);
  const long long detailMeshesSize = dtAlign4(static_cast<int>(sizeof(dtPolyDetail)) * h->detailMeshCount);
  const long long detailVertsSize = dtAlign4(static_cast<int>(sizeof(float)) * 3 * h->detailVertCount);
  const long long detailTrisSize = dtAlign4(4 * h->detailTriCount);
  const long long bvSize = dtAlign4(static_cast<int>(sizeof(dtBVNode)) * h->bvNodeCount);
  const long long total =
      headerSize + vertsSize + polysSize + linksSize + detailMeshesSize + detailVertsSize + detailTrisSize + bvSize;
  if (total != size) return false;
  const unsigned char* p = data + headerSize;
  const auto* verts = reinterpret_cast<const float*>(p);
  p += vertsSize;
  const auto* polys = reinterpret_cast<const dtPoly*>(p);
  // The link section is stepped over unchecked, since addTile fills it anew.
  p += polysSize + linksSize;
  const auto* details = reinterpret_cast<const dtPolyDetail*>(p);
  p += detailMeshesSize;
  const auto* detailVerts = reinterpret_cast<const float*>(p);
  p += detailVertsSize;
  const unsigned char* detailTris = p;
  p += detailTrisSize;
  const auto* nodes = reinterpret_cast<const dtBVNode*>(p);
  if (!Finite(verts, 3 * h->vertCount) || !Finite(detailVerts, 3 * h->detailVertCount)) return false;
  for (int i = 0; i < h->polyCount; ++i) {
    const dtPoly& poly = polys[i];
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON) return false;
    if (poly.getType() != DT_POLYTYPE_GROUND) return false;
    for (int k = 0; k < poly.vertCount; ++k) {
      if (poly.verts[k] >= h->vertCount) return false;
      // A neighbour value is 0 for none, an index plus one inside this tile, or DT_EXT_LINK with a
      // side in the low byte. So n equal to polyCount is still valid and names the last polygon.
      const unsigned short n = poly.neis[k];
      if (n & DT_EXT_LINK) {
        if ((n & 0xff) > 7 && (n & 0xff) != 0xff) return false;
      } else if (n != 0 && n > h->polyCount) {
        return false;
      }
    }
    // Detour's height and edge lookups need at least one detail triangle per polygon.
    const dtPolyDetail& dm = details[i];
    if (dm.triCount == 0) return false;
    // The bases are 32-bit unsigned, so the sums are widened first: 0xffffffff + 1 would otherwise
    // wrap to 0 and pass.
    if (static_cast<long long>(dm.vertBase) + dm.vertCount > h->detailVertCount ||
        static_cast<long long>(dm.triBase) + dm.triCount > h->detailTriCount)
      return false;
    // ...and at least one of their edges on the polygon's boundary, or its nearest-edge search
    // finds no edge at all.
    bool boundary = false;
    for (unsigned t = 0; t < dm.triCount; ++t) {
      const unsigned char* tri = detailTris + (dm.triBase + t) * 4;
      // Indices below the polygon's vertCount name its own corners, and the rest its detail
      // vertices. A quad with 2 detail vertices allows 0 to 5.
      for (int k = 0; k < 3; ++k)
        if (tri[k] >= poly.vertCount + dm.vertCount) return false;
      // The fourth byte packs two flag bits per edge. A value of 16 marks only edge 2, since 16 >>
      // 4 is 1.
      for (int e = 0; e < 3; ++e) boundary = boundary || ((tri[3] >> (e * 2)) & DT_DETAIL_EDGE_BOUNDARY);
    }
    if (!boundary) return false;
  }
  // A leaf's i is a polygon index. An inner node's is negative, a distance to skip, and so passes
  // this upper bound.
  for (int i = 0; i < h->bvNodeCount; ++i)
    if (nodes[i].i >= h->polyCount) return false;
  // Detour's ray walk trusts that polygons are convex and that a neighbour shares the edge that
  // names it: crafted tiles that break this send it back and forth between two polygons forever.
  for (int i = 0; i < h->polyCount; ++i) {
    // This needs its own pass because it reads neighbours' vertices, and by now the loop above has
    // checked the indices of every polygon.
    const dtPoly& poly = polys[i];
    const int vc = poly.vertCount;
    bool turnsLeft = false, turnsRight = false;
    for (int k = 0; k < vc; ++k) {
      const float* a = verts + 3 * poly.verts[k];
      const float* b = verts + 3 * poly.verts[(k + 1) % vc];
      const float* c = verts + 3 * poly.verts[(k + 2) % vc];
      // The sign of this cross product in the xz plane tells which way the outline turns at b.
      // Points in a line give 0 and set neither flag.
      const float cross = (b[0] - a[0]) * (c[2] - b[2]) - (b[2] - a[2]) * (c[0] - b[0]);
      turnsLeft = turnsLeft || cross > 0;
      turnsRight = turnsRight || cross < 0;
    }
    // Turns both ways mean a concave outline, and no turn at all means a polygon without area.
    if ((turnsLeft && turnsRight) || (!turnsLeft && !turnsRight)) return false;
    for (int k = 0; k < vc; ++k) {
      const unsigned short n = poly.neis[k];
      if (n == 0 || (n & DT_EXT_LINK)) continue;
      const int j = n - 1;
      if (j == i) return false;
      const dtPoly& other = polys[j];
      const unsigned short a = poly.verts[k], b = poly.verts[(k + 1) % vc];
      bool shared = false;
      // Neighbours wind the same way, so the shared edge runs backwards in the other one. If
      // polygon 0 has edge 5 to 6 with neighbour value 2, polygon 1 must have edge 6 to 5 with
      // neighbour value 1.
      for (int m = 0; m < other.vertCount && !shared; ++m)
        shared = other.verts[m] == b && other.verts[(m + 1) % other.vertCount] == a && other.neis[m] == i + 1;
      if (!shared) return false;
    }
  }
  return true;
}

}  // namespace

// Anything that changes the baked result has to be fed in here, or ReadCache would accept a stale
// file. Array lengths go in ahead of their data, so that values moving from one array to the next
// change the hash.
std::uint64_t BakeHash(const BakeInput& in, const NavMeshBakeSettings& s) {
  Fnv f;
  f.Value(kFormatVersion);
  f.Value(DT_NAVMESH_VERSION);
  f.Value(DT_TILECACHE_VERSION);
  f.Value(s.layers.value);
  for (float v : {s.agentRadius, s.agentHeight, s.agentClimb, s.agentSlope, s.cellSize, s.cellHeight}) f.Value(v);
  f.Value(s.tileSize);
  // The extra byte takes in the name's terminator, so "ab", "c" and "a", "bc" hash differently.
  for (const auto& a : s.areas) f.Bytes(a.name.data(), a.name.size() + 1);
  f.Value(in.verts.size());
  f.Bytes(in.verts.data(), in.verts.size() * sizeof(float));
  f.Value(in.tris.size());
  f.Bytes(in.tris.data(), in.tris.size() * sizeof(int));
  f.Bytes(in.triAreas.data(), in.triAreas.size());
  f.Value(in.volumes.size());
  for (const auto& v : in.volumes) {
    f.Value(v.footprint.size());
    f.Bytes(v.footprint.data(), v.footprint.size() * sizeof(float));
    f.Value(v.ymin);
    f.Value(v.ymax);
    f.Value(v.areaId);
  }
  return f.h;
}

// The length is mixed into the seed. For 20 bytes the first loop takes two words and the second
// the last 4 bytes.
std::uint64_t CacheChecksum(std::string_view bytes) {
  // FNV-1a over 8-byte words (and the tail bytes), with a final mix: files are megabytes.
  std::uint64_t h = 1469598103934665603ull ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    h = (h ^ w) * 1099511628211ull;
    // Multiplying carries changes only towards the high bits, so the shift brings them back down
    // for the next word.
    h ^= h >> 29;
  }
  for (; i < bytes.size(); ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  h ^= h >> 32;
  return h * 0x9e3779b97f4a7c15ull;
}

std::string WriteCache(const NavData& d, std::uint64_t hash) {
  std::string out(kMagic, sizeof kMagic);
  Put32(out, kFormatVersion);
  Put64(out, hash);
  // Both lists are gathered first because their counts are written ahead of the blobs. Slots
  // without a header are empty.
  std::vector<const dtCompressedTile*> layers;
  for (int i = 0; i < d.cache->getTileCount(); ++i)
    if (const dtCompressedTile* t = d.cache->getTile(i); t->header) layers.push_back(t);
  const dtNavMesh& mesh = *d.mesh;
  std::vector<const dtMeshTile*> tiles;
  for (int i = 0; i < mesh.getMaxTiles(); ++i)
    if (const dtMeshTile* t = mesh.getTile(i); t->header && t->dataSize > 0) tiles.push_back(t);
  Put32(out, static_cast<std::uint32_t>(layers.size()));
  Put32(out, static_cast<std::uint32_t>(tiles.size()));
  for (const dtCompressedTile* t : layers) {
    Put32(out, static_cast<std::uint32_t>(t->dataSize));
    out.append(reinterpret_cast<const char*>(t->data), static_cast<std::size_t>(t->dataSize));
  }
  for (const dtMeshTile* t : tiles) {
    // Links are rebuilt on load; only the tile's own data is kept.
    Put32(out, static_cast<std::uint32_t>(t->dataSize));
    out.append(reinterpret_cast<const char*>(t->data), static_cast<std::size_t>(t->dataSize));
  }
  // The checksum is computed before Put64 appends it, so it covers everything but itself.
  Put64(out, CacheChecksum(out));
  return out;
}

std::unique_ptr<NavData> ReadCache(std::string_view bytes, std::uint64_t hash, const NavMeshBakeSettings& s,
                                   std::string& error) {
  // The smallest file is 36 bytes: magic 8, version 4, hash 8, two counts 8, checksum 8. This also
  // keeps the size() - 8 below from wrapping.
  if (bytes.size() < sizeof kMagic + 4 + 8 + 8 + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a navmesh cache";
    return nullptr;
  }
  std::uint64_t stored = 0;
  std::memcpy(&stored, bytes.data() + bytes.size() - 8, 8);
  if (CacheChecksum(bytes.substr(0, bytes.size() - 8)) != stored) {
    error = "checksum mismatch";
    return nullptr;
  }
  // The view leaves out the checksum, so no blob can run into it, and reading starts just past the
  // magic.
  Reader r{bytes.substr(0, bytes.size() - 8), sizeof kMagic};
  std::uint32_t version = 0, layerCount = 0, tileCount = 0;
  std::uint64_t fileHash = 0;
  if (!r.U32(version) || !r.U64(fileHash) || !r.U32(layerCount) || !r.U32(tileCount)) {
    error = "truncated header";
    return nullptr;
  }
  if (version != kFormatVersion) {
    error = "format version " + std::to_string(version);
    return nullptr;
  }
  if (fileHash != hash) {
    error = "stale (made from other geometry or settings)";
    return nullptr;
  }
  // A mesh tile is built from one layer, so there cannot be more tiles than layers. There may be
  // fewer, even none.
  if (layerCount == 0 || layerCount > static_cast<std::uint32_t>(kMaxTileLayers) || tileCount > layerCount) {
    error = "bad tile counts";
    return nullptr;
  }
  // These buffers are raw and owned here until MakeMesh takes them, so each early return before
  // that must call freeAll.
  std::vector<std::pair<unsigned char*, int>> layers;
  auto freeAll = [&] {
    for (auto& l : layers) dtFree(l.first);
  };
  auto readBlob = [&](std::pair<unsigned char*, int>& blob) {
    std::uint32_t size = 0;
    // The size is held against the bytes left before allocating, so a bad count cannot ask for a
    // huge block. On false the blob is untouched and there is nothing to free.
    if (!r.U32(size) || size == 0 || size > r.bytes.size() - r.at) return false;
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!data) return false;
    r.Take(data, size);
    blob = {data, static_cast<int>(size)};
    return true;
  };
  for (std::uint32_t i = 0; i < layerCount; ++i) {
    std::pair<unsigned char*, int> blob{nullptr, 0};
    if (!readBlob(blob)) {
      error = "truncated layer";
      freeAll();
      return nullptr;
    }
    // Stored before it is checked, so that freeAll also releases a layer that is refused.
    layers.push_back(blob);
    if (!ValidLayer(blob.first, blob.second, s)) {
      error = "bad layer " + std::to_string(i);
      freeAll();
      return nullptr;
    }
  }
  // MakeMesh owns the layers from this call on, even when it fails, so freeAll must not run after
  // it.
  auto d = MakeMesh(std::move(layers), s, 10, error);
  if (!d) return nullptr;
  // Tile and polygon indices share 22 bits of a polygon id. With 4096 tiles b is 12, which leaves
  // 10 bits, or 1024 polygons per tile.
  const int maxPolys = 1 << (22 - [&] {
                         int b = 0;
                         while ((1 << b) < d->mesh->getMaxTiles()) ++b;
                         return b;
                       }());
  for (std::uint32_t i = 0; i < tileCount; ++i) {
    std::pair<unsigned char*, int> blob{nullptr, 0};
    if (!readBlob(blob)) {
      error = "truncated tile";
      return nullptr;
    }
    // The check must come first, as addTile trusts the data. With DT_TILE_FREE_DATA the mesh owns
    // the blob only once addTile succeeds, so either failure frees it here, while tiles already
    // added go with d.
    if (!ValidMeshTile(blob.first, blob.second, std::min(maxPolys, d->mesh->getParams()->maxPolys)) ||
        dtStatusFailed(d->mesh->addTile(blob.first, blob.second, DT_TILE_FREE_DATA, 0, nullptr))) {
      dtFree(blob.first);
      error = "bad tile " + std::to_string(i);
      return nullptr;
    }
  }
  // The counts must use up the bytes exactly; anything left over means they do not describe this
  // file.
  if (r.at != r.bytes.size()) {
    error = "trailing bytes";
    return nullptr;
  }
  return d;
}

}  // namespace Engine::detail
