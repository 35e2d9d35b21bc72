#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_TRUE(after[i] == before[i]) << i;
  NavMeshPath second;
  ASSERT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, second));
  EXPECT_EQ(second.corners().size(), first.corners().size());
  EXPECT_FLOAT_EQ(second.Length(), first.Length());
}

TEST(NavMeshCache, AMovedBoxChangesTheHashAndTheStaleFileGoes) {
  float boxX = 12;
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

TEST(NavMeshCache, AnUnwritableFolderStillGivesAMesh) {
  Yard y;
  TestSupport::TempDir other;
  const auto blocker = other / "file";
  std::ofstream(blocker) << "not a folder";
  NavigationSystem::SetCacheFolder(blocker);
  y.tw.log().Clear();
  y.Reload();
  EXPECT_TRUE(y.Nav().HasMesh());
  EXPECT_TRUE(y.tw.log().Contains(LogLevel::Warning, "could not write the cache")) << y.LogText();
}
