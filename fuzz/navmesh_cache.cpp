// Arbitrary bytes as a navigation cache file. Most inputs would only meet the checksum, so half of
// them get a right checksum (and the hash the reader expects is the one they hold): then every count,
// size and index check behind it is what stands between the bytes and the tile data Detour trusts.
// A mesh that loads is queried, so anything the checks let through is walked.
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/navigation/detail/Internal.h"

using namespace Engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool fixChecksum = data[0] & 1;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::uint64_t hash = 0;
  if (bytes.size() >= 20) std::memcpy(&hash, bytes.data() + 12, 8);
  if (fixChecksum) {
    if (bytes.size() >= 8) bytes.resize(bytes.size() - 8);
    std::uint64_t sum = detail::CacheChecksum(bytes);
    bytes.append(reinterpret_cast<const char*>(&sum), 8);
  }
  NavMeshBakeSettings settings;
  settings.tileSize = 32;  // small tiles keep seed files short
  std::string error;
  auto mesh = detail::ReadCache(bytes, hash, settings, error);
  if (!mesh) return 0;
  dtQueryFilter filter;
  const float ext[3] = {50, 50, 50};
  for (float x : {0.0f, 5.0f, 11.0f}) {
    const float a[3] = {x, 0, x}, b[3] = {x + 7, 0, -x};
    dtPolyRef ra = 0, rb = 0;
    float pa[3], pb[3];
    mesh->query->findNearestPoly(a, ext, &filter, &ra, pa);
    mesh->query->findNearestPoly(b, ext, &filter, &rb, pb);
    if (!ra || !rb) continue;
    dtPolyRef path[64];
    int n = 0;
    mesh->query->findPath(ra, rb, pa, pb, &filter, path, &n, 64);
    float straight[64 * 3];
    int count = 0;
    if (n > 0) mesh->query->findStraightPath(pa, pb, path, n, straight, nullptr, nullptr, &count, 64);
    float t = 0, normal[3];
    mesh->query->raycast(ra, pa, pb, &filter, &t, normal, path, &n, 64);
    float dist = 0, pos[3];
    mesh->query->findDistanceToWall(ra, pa, 10, &filter, &dist, pos, normal);
  }
  // Rebuilding a layer's tiles runs the tile cache's own decoder over the layer data.
  mesh->cache->buildNavMeshTilesAt(0, 0, mesh->mesh.get());
  return 0;
}
