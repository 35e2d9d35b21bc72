/*
 * Checks that faulty colliders do not break the navmesh bake. The first test adds one bad object
 * to an otherwise good Yard and expects a warning that names the scene, the object and the reason,
 * with the rest still walkable. The second builds scenes that end with no mesh, then calls the
 * static queries and an agent's methods, which must fail quietly.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/navigation/NavMeshAgent.h"
#include "tests/engine/navigation/Yard.h"

using namespace Engine;
using NavTest::Yard;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A static mesh collider named "Bad" with the given corners and triangles.
void MeshObject(std::vector<Vector3> vertices, std::vector<int> triangles) {
  auto mesh = std::make_shared<CollisionMesh>();
  mesh->vertices = std::move(vertices);
  mesh->triangles = std::move(triangles);
  GameObject* go = GameObject::Create("Bad");
  go->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
}

// Four corners give valid indices 0 to 3, so the 7 used below points past the end.
const std::vector<Vector3> kQuad{{30, 0, 30}, {32, 0, 30}, {32, 0, 32}, {30, 0, 32}};

}  // namespace

TEST(NavMeshBadGeometry, EachFaultIsNamedAndTheObjectLeftOut) {
  struct Case {
    const char* reason;
    std::function<void()> build;
  };
  const Case cases[] = {
      {"non-finite vertex",
       [] {
         MeshObject({{0, kNaN, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
       }},
      {"non-finite vertex",
       [] {
         MeshObject({{kInf, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
       }},
      {"degenerate triangle",
       [] {
         // The first triangle's corners lie on one line and span no area. The second does have
         // area, yet one fault is enough for the object to be reported.
         MeshObject({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 1, 2}}, {0, 1, 2, 0, 3, 1});
       }},
      {"degenerate triangle",
       [] {
         NavTest::Block("Bad", {0, 0, 0}, {0, 0, 0});
       }},
      {"triangle index out of range",
       [] {
         MeshObject(kQuad, {0, 1, 7});
       }},
      {"triangle index out of range",
       [] {
         // Two indices cannot make a triangle, and they are reported under the same reason as a
         // bad index.
         MeshObject(kQuad, {0, 1});
       }},
      {"bound beyond the tile limits",
       [] {
         NavTest::Block("Bad", {1e6f, 0, 0}, {2, 1, 2});
       }},
      {"bound beyond the tile limits",
       [] {
         NavTest::Block("Bad", {0, 9000, 0}, {2, 1, 2});
       }},
      {"bound beyond the tile limits",
       [] {
         // Only one vertex is far away; it is the bound of the whole mesh that counts.
         MeshObject({{0, 0, 0}, {1e9f, 0, 0}, {0, 0, 1}}, {0, 1, 2});
       }},
      {"unknown area \"Lava\"",
       [] {
         // The block's shape is ordinary; only the area name on its modifier is unknown.
         NavTest::Block("Bad", {15, 0.5f, -15}, {2, 1, 2})->AddComponent<NavMeshModifier>()->area = "Lava";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // A new Yard for each case keeps its log to one fault.
    Yard y([&](Scene&) { c.build(); });
    EXPECT_TRUE(y.tw.log().Contains(LogLevel::Warning, std::string("navmesh: Yard: Bad: ") + c.reason)) << y.LogText();
    // The rest of the yard is baked as ever.
    ASSERT_TRUE(y.Nav().HasMesh());
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);
  }
}

TEST(NavMeshBadGeometry, WithNothingLeftOrAFailedStepTheSceneHasNoMeshAndNothingBreaks) {
  struct Case {
    const char* name;
    std::function<void()> build;
    const char* message;  // logged at error level, or empty
  };
  const Case cases[] = {
      {"only bad geometry",
       [] {
         MeshObject({{0, kNaN, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
       },
       ""},
      {"no colliders", [] { GameObject::Create("Empty"); }, ""},
      {"a floor of too many tiles",
       [] {
         NavTest::Block("Huge", {0, -0.5f, 0}, {3000, 1, 3000});
       },
       "navmesh: Only: too many tiles failed; the scene has no mesh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::TestWorld tw;
    TestSupport::TempDir cache;
    NavigationSystem::SetCacheFolder(cache.Path());
    tw.world().RegisterScene("Only", 0, [&](Scene&) { c.build(); });
    auto& nav = tw.world().GetSystem<NavigationSystem>();
    SceneManager::LoadScene("Only");
    tw.Frames(1);
    EXPECT_FALSE(nav.HasMesh());
    if (*c.message) {
      EXPECT_TRUE(tw.log().Contains(LogLevel::Error, c.message));
    }
    NavMeshHit hit;
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathInvalid);
    // False is also what an unblocked agent ray gives, so without a mesh this result does not mean
    // that the way is clear.
    EXPECT_FALSE(NavMesh::Raycast({0, 0, 0}, {1, 0, 1}, hit, NavMesh::AllAreas));
    EXPECT_FALSE(NavMesh::FindClosestEdge({0, 0, 0}, hit, NavMesh::AllAreas));
    auto* agent = GameObject::Create("Agent")->AddComponent<NavMeshAgent>();
    tw.Frames(2);
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
    EXPECT_FALSE(agent->SamplePathPosition(NavMesh::AllAreas, 5, hit));
    EXPECT_FLOAT_EQ(agent->remainingDistance(), 0);
    // Nothing is checked after these two calls; they only have to run without a mesh.
    agent->Move({1, 0, 0});
    agent->ResetPath();
    // The cache folder is static and would outlast this pass, so it is set back before the
    // temporary folder's object goes out of scope.
    NavigationSystem::SetCacheFolder({});
  }
}
