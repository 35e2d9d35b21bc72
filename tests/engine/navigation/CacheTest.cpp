/*
 * Tests the navmesh cache from the outside: a Yard bakes its scene into a temporary folder, the
 * test changes the scene or the cache file, and Reload loads the scene again. LoadedFromCache and
 * the log then tell whether the file was used or refused, and the polygon count or sampled
 * positions tell whether the mesh is still right. The log is cleared before a Reload so that
 * messages of the first bake do not count. The last part edits fields inside a stored Detour tile,
 * which ties its offsets to the layout of the cache file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <cstring>

#include "engine/navigation/detail/Internal.h"
#include "engine/storage/DataFolder.h"
#include "tests/engine/navigation/Yard.h"

using namespace Engine;
using NavTest::Yard;

namespace {

std::vector<std::filesystem::path> CacheFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(folder)) files.push_back(e.path());
  return files;
}

// The polygons of the mesh as their centres, to compare two meshes.
std::vector<Vector3> Probe() {
  // Asks for the nearest mesh point at 13 x 13 = 169 grid points on the ground, from -18 to 18 in
  // steps of 3. A point with no mesh within 1 m is left out, so two results must be compared by
  // size before they are compared by index.
  std::vector<Vector3> out;
  for (float x = -18; x <= 18; x += 3)
    for (float z = -18; z <= 18; z += 3) {
      NavMeshHit hit;
      if (NavMesh::SamplePosition({x, 0, z}, hit, 1, NavMesh::AllAreas)) out.push_back(hit.position);
    }
  return out;
}

}  // namespace

TEST(NavMeshCache, ASecondLoadReadsTheFileAndGivesTheSameMesh) {
  Yard y;
  ASSERT_TRUE(y.Nav().HasMesh());
  EXPECT_FALSE(y.Nav().LoadedFromCache());
  EXPECT_TRUE(y.tw.log().Contains(LogLevel::Warning, "navmesh: Yard: no cache yet; baking"));
  const auto file = y.Nav().CacheFile();
  EXPECT_EQ(file.parent_path(), y.cache.Path());
  // rfind with a start of 0 can match only at the front, so this says that the name begins with
  // "Yard-".
  EXPECT_EQ(file.filename().string().rfind("Yard-", 0), 0u);
  ASSERT_TRUE(std::filesystem::exists(file));
  const int polys = y.Nav().PolygonCount(), tiles = y.Nav().TileCount();
  const auto hash = y.Nav().MeshHash();
  const auto before = Probe();
  NavMeshPath first;
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, first));

  y.tw.log().Clear();
  y.Reload();
  EXPECT_TRUE(y.Nav().LoadedFromCache());
  EXPECT_EQ(y.tw.log().Count(LogLevel::Warning), 0);
  EXPECT_TRUE(y.tw.log().Contains(LogLevel::Debug, "read"));
  EXPECT_EQ(y.Nav().MeshHash(), hash);
  EXPECT_EQ(y.Nav().PolygonCount(), polys);
  EXPECT_EQ(y.Nav().TileCount(), tiles);
  const auto after = Probe();
  ASSERT_EQ(after.size(), before.size());
  // Positions are compared exactly, not within a tolerance: the mesh read from the file must be
  // the baked one, not merely one close to it.
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(after[i] == before[i]) << i;
  NavMeshPath second;
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, second));
  EXPECT_EQ(second.corners().size(), first.corners().size());
  EXPECT_FLOAT_EQ(second.Length(), first.Length());
}

TEST(NavMeshCache, AMovedBoxChangesTheHashAndTheStaleFileGoes) {
  float boxX = 12;
  // The callback holds boxX by reference and Yard runs it on every load, after the yard is built.
  // Changing boxX alone does nothing; the box moves at the next Reload.
  Yard y([&](Scene&) { GameObject::Find("Box")->transform()->SetPosition({boxX, 0.5f, 12}); });
  const auto firstHash = y.Nav().MeshHash();
  const auto firstFile = y.Nav().CacheFile();
  boxX = 13;
  y.tw.log().Clear();
  y.Reload();
  EXPECT_NE(y.Nav().MeshHash(), firstHash);
  EXPECT_FALSE(y.Nav().LoadedFromCache());
  EXPECT_TRUE(y.tw.log().Contains(LogLevel::Warning, "the cache is stale")) << y.LogText();
  EXPECT_FALSE(std::filesystem::exists(firstFile));
  // The folder holds the new file and nothing else, so stale caches do not pile up as a scene
  // changes.
  EXPECT_EQ(CacheFiles(y.cache.Path()), std::vector<std::filesystem::path>{y.Nav().CacheFile()});
  NavMeshHit hit;
  ASSERT_TRUE(NavMesh::SamplePosition({13, 1.3f, 12}, hit, 0.5f, NavMesh::AllAreas));
  EXPECT_NEAR(hit.position.y, 1, 0.25f);
}

// Damage of every kind is found and the mesh baked again, the same as before.
TEST(NavMeshCache, ATruncatedOrBitFlippedFileIsBakedAgain) {
  Yard y;
  const auto file = y.Nav().CacheFile();
  const std::string good = *ReadWholeFile(file);
  const int polys = y.Nav().PolygonCount();
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;
  };
  // The damage covers the length (shorter, empty, longer) and the content. Byte 9 lies in the
  // four-byte header field that starts at offset 8; the middle byte stands for the tile data.
  const Case cases[] = {
      {"truncated by half", [](std::string s) { return s.substr(0, s.size() / 2); }},
      {"one byte short", [](std::string s) { return s.substr(0, s.size() - 1); }},
      {"empty", [](std::string) { return std::string(); }},
      {"a bit flipped in a tile",
       [](std::string s) {
         s[s.size() / 2] ^= 0x10;
         return s;
       }},
      {"a bit flipped in the header",
       [](std::string s) {
         s[9] ^= 0x01;
         return s;
       }},
      {"a byte added", [](std::string s) { return s + "x"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scene has not changed, so Reload looks for its cache under this same name and meets the
    // damaged bytes.
    ASSERT_TRUE(WriteFileAtomically(file, c.damage(good)));
    y.tw.log().Clear();
    y.Reload();
    EXPECT_FALSE(y.Nav().LoadedFromCache());
    EXPECT_TRUE(y.tw.log().Contains(LogLevel::Warning, "is damaged")) << y.LogText();
    EXPECT_TRUE(y.Nav().HasMesh());
    EXPECT_EQ(y.Nav().PolygonCount(), polys);
    // The file is whole again.
    EXPECT_EQ(*ReadWholeFile(file), good);
  }
}

// What is no cache file in the cache's place is refused unread, at once, with one error, and the
// mesh is baked again; a FIFO or an oversized file is then replaced by a whole cache.
TEST(NavMeshCache, AFileThatCannotBeReadIsBakedAgainWithOneError) {
  Yard y;
  const auto file = y.Nav().CacheFile();
  const std::string good = *ReadWholeFile(file);
  const int polys = y.Nav().PolygonCount();
  struct Case {
    const char* name;
    // Must return void, since ASSERT_EQ inside a maker returns without a value. A failure there
    // leaves the maker only, not the test.
    void (*make)(const std::filesystem::path& file);
    const char* reason;
    bool replaced;
  };
  // Opening a FIFO for reading normally blocks until a writer comes, so a loader that did so would
  // hang this test. The cap is 64 * 1024 * 1024 = 67108864 bytes, and the oversized file is one
  // byte longer.
  const Case cases[] = {
      {"a FIFO", [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       "it is not a regular file", true},
      {"a file over the cap",
       [](const std::filesystem::path& f) {
         std::ofstream(f, std::ios::binary) << "";
         // Growing the file by resizing sets its length without writing 64 MB of data from here.
         std::filesystem::resize_file(f, NavigationSystem::MaxCacheBytes + 1);
       },
       "it is larger than the 67108864-byte cap for such a file", true},
      {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); },
       "it is not a regular file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the last case left under the name, because mkfifo fails if the path exists.
    // remove_all also copes with a folder.
    std::filesystem::remove_all(file);
    c.make(file);
    y.tw.log().Clear();
    y.Reload();
    EXPECT_FALSE(y.Nav().LoadedFromCache());
    EXPECT_EQ(y.tw.log().Count(LogLevel::Error), 1) << y.LogText();
    EXPECT_TRUE(y.tw.log().Contains(LogLevel::Error,
                                    "cannot read the cache " + file.string() + ": " + c.reason + "; baking again"))
        << y.LogText();
    EXPECT_TRUE(y.Nav().HasMesh());
    EXPECT_EQ(y.Nav().PolygonCount(), polys);
    if (c.replaced) {
      // value_or turns a failed read into a plain mismatch instead of reading an empty optional.
      EXPECT_EQ(ReadWholeFile(file).value_or(""), good);
    }
  }
  std::filesystem::remove_all(file);
}

TEST(NavMeshCache, AnUnwritableFolderStillGivesAMesh) {
  Yard y;
  TestSupport::TempDir other;
  // A regular file takes the place of the cache folder, so no file can be created below it. The
  // write fails whatever the user's rights are, which a read-only folder would not ensure for
  // root.
  const auto blocker = other / "file";
  std::ofstream(blocker) << "not a folder";
  NavigationSystem::SetCacheFolder(blocker);
  y.tw.log().Clear();
  y.Reload();
  EXPECT_TRUE(y.Nav().HasMesh());
  EXPECT_TRUE(y.tw.log().Contains(LogLevel::Warning, "could not write the cache")) << y.LogText();
}

namespace {

// Offsets into a cache file: the first Detour tile's data, after the header and the layers.
std::size_t FirstMeshTile(const std::string& file) {
  // Walks the variable part of the file: the count sits at byte 20, the records start at 28, and
  // each is a four-byte length followed by that many bytes. Two records of 10 and 6 bytes end at
  // 28 + 14 + 10 = 52, and four more bytes lead to the tile at 56. Lengths are not checked, so the
  // file must be a good one.
  std::size_t at = 8 + 4 + 8;
  std::uint32_t layers = 0;
  std::memcpy(&layers, file.data() + at, 4);
  at += 8;
  for (std::uint32_t i = 0; i < layers; ++i) {
    std::uint32_t n = 0;
    std::memcpy(&n, file.data() + at, 4);
    at += 4 + n;
  }
  return at + 4;
}

// Changes a T stored at an offset of the file's bytes (which need not be aligned for it).
template <class T, class F>
void Edit(std::string& s, std::size_t at, F change) {
  // The value goes out and back through memcpy, so T must be trivially copyable and its bytes must
  // lie wholly inside the string.
  T value;
  std::memcpy(&value, s.data() + at, sizeof value);
  change(value);
  std::memcpy(s.data() + at, &value, sizeof value);
}

std::string WithChecksum(std::string body) {
  // The last 8 bytes are the checksum of everything before them. They are cut off first, so the
  // new sum covers the same range; body is a copy, so the caller's string stays as it was.
  body.resize(body.size() - 8);
  std::uint64_t sum = detail::CacheChecksum(body);
  body.append(reinterpret_cast<const char*>(&sum), 8);
  return body;
}

}  // namespace

// Damage that keeps the checksum right (a writer's fault, or a crafted file) is caught by the checks
// of counts and indices behind it.
TEST(NavMeshCache, ATileWhoseCountsOrIndicesLieIsRefusedEvenWithARightChecksum) {
  Yard y;
  const auto file = y.Nav().CacheFile();
  const std::string good = *ReadWholeFile(file);
  const std::size_t tile = FirstMeshTile(good);
  dtMeshHeader h;
  std::memcpy(&h, good.data() + tile, sizeof h);
  const dtMeshHeader* header = &h;
  // From here the offsets follow Detour's order inside a tile: header, vertices, polygons, links,
  // detail meshes, detail vertices, detail triangles. Each part is padded to a multiple of 4, and
  // a vertex is three floats, 12 bytes. Leaving out one part would make the edits below hit the
  // wrong field.
  const std::size_t verts = tile + dtAlign4(sizeof(dtMeshHeader));
  const std::size_t polys = verts + dtAlign4(12 * header->vertCount);
  const std::size_t details =
      polys + dtAlign4(sizeof(dtPoly) * header->polyCount) + dtAlign4(sizeof(dtLink) * header->maxLinkCount);
  const std::size_t tris =
      details + dtAlign4(sizeof(dtPolyDetail) * header->detailMeshCount) + dtAlign4(12 * header->detailVertCount);
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  // The bad indices still fit their 16-bit fields. The neighbour 4000 stays below 0x8000, the flag
  // for a link to another tile, so it is taken as a polygon of this tile.
  const Case cases[] = {
      {"one polygon more than the data holds",
       [&](std::string& s) { Edit<dtMeshHeader>(s, tile, [](dtMeshHeader& m) { m.polyCount += 1; }); }},
      {"a polygon corner past the vertices",
       [&](std::string& s) { Edit<dtPoly>(s, polys, [](dtPoly& p) { p.verts[0] = 60000; }); }},
      {"a neighbour past the polygons",
       [&](std::string& s) { Edit<dtPoly>(s, polys, [](dtPoly& p) { p.neis[0] = 4000; }); }},
      {"a vertex far out", [&](std::string& s) { Edit<float>(s, verts, [](float& v) { v = 1e30f; }); }},
      {"a polygon without detail triangles",
       [&](std::string& s) { Edit<dtPolyDetail>(s, details, [](dtPolyDetail& d) { d.triCount = 0; }); }},
      {"detail triangles with no boundary edge",
       [&](std::string& s) {
         dtPolyDetail d;
         std::memcpy(&d, s.data() + details, sizeof d);
         // A detail triangle is four bytes, three corners and then its edge flags, so the flags of
         // triangle 2 with triBase 0 are at byte 2 * 4 + 3 = 11. Zero flags mark no edge as a
         // boundary.
         for (unsigned t = 0; t < d.triCount; ++t) s[tris + (d.triBase + t) * 4 + 3] = 0;
       }},
      {"the layer count raised", [](std::string& s) { s[20] = static_cast<char>(s[20] + 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the good bytes, so faults do not add up.
    std::string bad = good;
    c.damage(bad);
    // Without a fresh checksum the file would be refused for its sum, and the checks of counts and
    // indices would never be reached.
    ASSERT_TRUE(WriteFileAtomically(file, WithChecksum(bad)));
    y.tw.log().Clear();
    y.Reload();
    EXPECT_FALSE(y.Nav().LoadedFromCache());
    EXPECT_TRUE(y.tw.log().Contains(LogLevel::Warning, "is damaged")) << y.LogText();
    EXPECT_TRUE(y.Nav().HasMesh());
  }
}
