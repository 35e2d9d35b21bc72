// Static mesh renderers gathered into batches: who joins, who leaves and when, what a batch's
// mesh holds, and which batches a camera draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using RenderTest::ExpectNear;

namespace {

// The number of updates a new renderer must stand still before it joins a batch. The tests count
// against it exactly: one update fewer must leave the renderer out.
constexpr int kSettle = StaticBatcher::kSettleFrames;

// A world whose batcher runs as a backend runs it, without world steps.
struct BatchWorld {
  // The system is looked up in the world at each call, so no reference to it is held here.
  RenderSystem& Render() { return tw.world().GetSystem<RenderSystem>(); }
  StaticBatcher& Batcher() { return Render().StaticBatches(); }
  // One Update stands for one drawn frame. Changes to transforms, materials or meshes are noticed
  // only here, so a test that changes a member has to run a frame before it checks that the member
  // left.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Batcher().Update(Render().Renderers());
  }
  TestWorld tw;
};

// Makes a cube one unit wide, centred on the given point. Without a material it keeps the one
// CreatePrimitive gave it, which such boxes share, so two of them in one cell and layer can fall
// into one batch.
GameObject* Box(Vector3 at, std::shared_ptr<Material> material = nullptr) {
  GameObject* box = CreatePrimitive(PrimitiveType::Cube);
  box->transform()->SetPosition(at);
  if (material) box->GetComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
  return box;
}

MeshRenderer* RendererOf(GameObject* go) { return go->GetComponent<MeshRenderer>(); }

// BatchWorld is a base class, so its world already exists when a test body creates its first
// object and is still there when the body ends.
class StaticBatching : public ::testing::Test, protected BatchWorld {
 protected:
  bool Batched(GameObject* go) { return Batcher().IsBatched(*RendererOf(go)); }
};

TEST(StaticBatchJoin, BoxesThatStandStillJoinOneBatchPerCellLayerAndMaterial) {
  struct Case {
    const char* what;
    std::function<void(GameObject*)> makeOther;  // applied to the second of two boxes
    std::size_t batches;
  } cases[] = {
      {"same cell, layer and material", [](GameObject*) {}, 1},
      {"another cell",
       [](GameObject* go) {
         // Cells are 100 m wide: x 150 lies in the cell from 100 to 200, while the first box's x
         // 10 lies in the one from 0 to 100.
         go->transform()->SetPosition({150, 0, 10});
       },
       2},
      {"another cell along z",
       [](GameObject* go) {
         // The boxes are only 30 m apart, but the cell edge at 0 runs between them. Cutting z /
         // 100 toward zero instead of rounding down would put -20 and 10 into the same cell.
         go->transform()->SetPosition({10, 0, -20});
       },
       2},
      {"another layer", [](GameObject* go) { go->SetLayer(9); }, 2},
      {"another material",
       [](GameObject* go) { go->GetComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Standard")); }, 2},
      {"casts no shadow", [](GameObject* go) { RendererOf(go)->SetShadowCasting(ShadowCastingMode::Off); }, 2},
      {"casts only its shadow",
       [](GameObject* go) { RendererOf(go)->SetShadowCasting(ShadowCastingMode::ShadowsOnly); }, 2},
      {"takes no shadows", [](GameObject* go) { RendererOf(go)->SetReceiveShadows(false); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, so batch counts and standing times start from nothing.
    BatchWorld w;
    GameObject* a = Box({10, 0, 10});
    GameObject* b = Box({20, 0, 30});
    // The second box is changed before the first frame, so both boxes have stood equally long and
    // join in the same update.
    c.makeOther(b);
    w.Frames(kSettle - 1);
    EXPECT_EQ(w.Batcher().BatchCount(), 0u) << "joined before standing still long enough";
    w.Frames(1);
    EXPECT_TRUE(w.Batcher().IsBatched(*RendererOf(a)));
    EXPECT_TRUE(w.Batcher().IsBatched(*RendererOf(b)));
    EXPECT_EQ(w.Batcher().BatchCount(), c.batches);
    // Every batch keeps what its members do with shadows.
    for (GameObject* go : {a, b}) {
      const StaticBatch* batch = w.Batcher().BatchOf(*RendererOf(go));
      EXPECT_EQ(batch->shadowCasting, RendererOf(go)->ShadowCasting());
      EXPECT_EQ(batch->receiveShadows, RendererOf(go)->ReceiveShadows());
    }
  }
}

TEST_F(StaticBatching, WhatDoesNotStandStillOrIsNotAnOpaqueMeshDrawsOnItsOwn) {
  GameObject* still = Box({0, 0, 0});
  GameObject* moving = Box({1, 0, 0});
  auto glass = Material::Create("Standard");
  // The shader is the same as for opaque boxes; the render queue alone keeps this one out.
  glass->SetRenderQueue(RenderQueue::Transparent);
  GameObject* transparent = Box({2, 0, 0}, glass);
  GameObject* noMesh = Box({3, 0, 0});
  noMesh->GetComponent<MeshFilter>()->SetSharedMesh(nullptr);
  GameObject* emptyMesh = Box({4, 0, 0});
  // A mesh that exists but has no vertices is a different case from the null mesh above, and
  // neither may join.
  emptyMesh->GetComponent<MeshFilter>()->SetSharedMesh(std::make_shared<Mesh>());
  GameObject* noMaterial = Box({5, 0, 0});
  RendererOf(noMaterial)->SetSharedMaterials({});
  GameObject* lineObject = GameObject::Create("Line");
  auto* line = lineObject->AddComponent<LineRenderer>();
  // The line has a material and stands still, so what keeps it out is that it is no mesh renderer.
  line->SetSharedMaterial(RenderSystem::Globals().defaultMaterial);
  line->SetPositions({{0, 0, 0}, {1, 0, 0}});
  GameObject* carrier = GameObject::Create("Carrier");
  GameObject* carried = Box({6, 0, 0});
  // The carried box is never moved itself. Only its world matrix changes with the parent, so a
  // check of the local position alone would miss it.
  carried->transform()->SetParent(carrier->transform());
  // Twice the settling time, so whatever could join has had ample time to do so. Each pass moves
  // both objects before the update, which therefore never sees them at rest.
  for (int i = 0; i < kSettle * 2; ++i) {
    moving->transform()->Translate({0.01f, 0, 0});
    carrier->transform()->Translate({0, 0.01f, 0});
    Frames(1);
  }
  EXPECT_FALSE(Batched(carried)) << "its parent moves";
  EXPECT_TRUE(Batched(still));
  EXPECT_FALSE(Batched(moving));
  EXPECT_FALSE(Batched(transparent));
  EXPECT_FALSE(Batched(noMesh));
  EXPECT_FALSE(Batched(emptyMesh));
  EXPECT_FALSE(Batched(noMaterial));
  EXPECT_FALSE(Batcher().IsBatched(*line));
  // The one batch is that of the box standing still.
  EXPECT_EQ(Batcher().BatchCount(), 1u);
}

TEST(StaticBatchLeave, AChangedOrGoneRendererLeavesItsBatchAndTheRestStay) {
  struct Case {
    const char* what;
    std::function<void(GameObject*)> change;
    bool leavesWithoutAFrame;  // disabling or destroying takes it out at once
  } cases[] = {
      {"moved",
       [](GameObject* go) {
         // The new place is in the same cell, so it is the move itself that takes the box out and
         // not a change of cell.
         go->transform()->SetPosition({40, 0, 40});
       },
       false},
      {"given a parent",
       [](GameObject* go) {
         // Nothing moves the parent afterwards; being given one is enough to leave.
         GameObject* parent = GameObject::Create("Parent");
         go->transform()->SetParent(parent->transform());
       },
       false},
      {"scaled",
       [](GameObject* go) {
         // The position stays, but the vertices already placed in the batch's mesh would have the
         // wrong size.
         go->transform()->SetLocalScale({2, 2, 2});
       },
       false},
      {"another material", [](GameObject* go) { RendererOf(go)->SetSharedMaterial(Material::Create("Standard")); },
       false},
      {"own copy of the material", [](GameObject* go) { RendererOf(go)->material()->SetColor(Color::Red()); }, false},
      {"material turned transparent",
       [](GameObject* go) { RendererOf(go)->sharedMaterial()->SetRenderQueue(RenderQueue::Transparent); }, false},
      {"another mesh",
       [](GameObject* go) { go->GetComponent<MeshFilter>()->SetSharedMesh(Mesh::Primitive(PrimitiveType::Sphere)); },
       false},
      {"mesh edited", [](GameObject* go) { go->GetComponent<MeshFilter>()->mesh()->SetUV({}); }, false},
      {"another layer", [](GameObject* go) { go->SetLayer(12); }, false},
      {"shadow casting turned off", [](GameObject* go) { RendererOf(go)->SetShadowCasting(ShadowCastingMode::Off); },
       false},
      {"shadows no longer taken", [](GameObject* go) { RendererOf(go)->SetReceiveShadows(false); }, false},
      {"mesh filter destroyed", [](GameObject* go) { DestroyImmediate(go->GetComponent<MeshFilter>()); }, false},
      {"renderer disabled", [](GameObject* go) { RendererOf(go)->SetEnabled(false); }, true},
      {"object deactivated", [](GameObject* go) { go->SetActive(false); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BatchWorld w;
    StaticBatcher& batcher = w.Batcher();
    // Their own material, so turning it transparent touches only this batch.
    auto shared = Material::Create("Standard");
    GameObject* a = Box({10, 0, 10}, shared);
    GameObject* b = Box({12, 0, 10}, shared);
    GameObject* changed = Box({14, 0, 10}, shared);
    w.Frames(kSettle);
    StaticBatch* batch = batcher.BatchOf(*RendererOf(a));
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->members.size(), 3u);
    // Prepare makes the batch's mesh and clears the stale mark. Without it the batch would still
    // be stale from its making, and the check for staleness after the change would prove nothing.
    batcher.Prepare(*batch);
    ASSERT_FALSE(batch->stale);

    MeshRenderer* r = RendererOf(changed);
    c.change(changed);
    // No frame has run since the change. Only disabling and deactivating act at once; for the
    // other cases the renderer still counts as batched until the next update.
    EXPECT_EQ(batcher.IsBatched(*r), !c.leavesWithoutAFrame);
    w.Frames(1);
    EXPECT_FALSE(batcher.IsBatched(*r));
    if (std::string_view(c.what) == "material turned transparent") {
      // Every member shares the material: they all leave.
      EXPECT_FALSE(batcher.IsBatched(*RendererOf(a)));
      EXPECT_EQ(batcher.BatchCount(), 0u);
      // There is no batch left to examine, so the checks on the remaining members are passed over.
      continue;
    }
    batch = batcher.BatchOf(*RendererOf(a));
    ASSERT_TRUE(batch);
    EXPECT_EQ(batcher.BatchOf(*RendererOf(b)), batch);
    EXPECT_EQ(batch->members.size(), 2u);
    EXPECT_TRUE(batch->stale) << "the batch's mesh is made again";
    batcher.Prepare(*batch);
    EXPECT_EQ(batch->mesh->VertexCount(), 2 * Mesh::Primitive(PrimitiveType::Cube)->VertexCount());
    // The boxes reach x 10.5, 12.5 and 14.5, so a limit of 13.5 holds only when the third is gone
    // from the mesh.
    EXPECT_LT(batch->mesh->bounds().Max().x, 13.5f) << "the third box's vertices are gone";
  }
}

TEST_F(StaticBatching, ADestroyedMemberLeavesAtOnce) {
  GameObject* a = Box({0, 0, 0});
  GameObject* b = Box({2, 0, 0});
  Frames(kSettle);
  StaticBatch* batch = Batcher().BatchOf(*RendererOf(a));
  ASSERT_TRUE(batch);
  DestroyImmediate(b);
  // No frame runs in between: destruction itself takes the member out, so the list holds no
  // pointer to a dead renderer. The batch pointer stays usable because one member remains.
  ASSERT_EQ(batch->members.size(), 1u);
  EXPECT_EQ(batch->members[0], RendererOf(a));
  DestroyImmediate(a);
  // The last member takes the batch with it, so the pointer fetched above is not read from here
  // on.
  EXPECT_EQ(Batcher().BatchCount(), 0u);
}

TEST_F(StaticBatching, ARendererThatMovedWaitsLongerEachTimeBeforeItJoinsAgain) {
  GameObject* box = Box({0, 0, 0});
  Frames(kSettle);
  ASSERT_TRUE(Batched(box));
  box->transform()->Translate({1, 0, 0});
  // This update sees the move and takes the box out; the longer wait is counted from here.
  Frames(1);
  ASSERT_FALSE(Batched(box));
  // The first join took one settling time. After one move it takes more than one and at most two,
  // so something that moves now and then does not have its batch's mesh remade each time it
  // pauses.
  Frames(kSettle);
  EXPECT_FALSE(Batched(box)) << "back after one wait";
  Frames(kSettle);
  EXPECT_TRUE(Batched(box)) << "back after two";
  // A renderer disabled and enabled again waits as one that never joined.
  RendererOf(box)->SetEnabled(false);
  // No frame runs between the two calls, so an update could not notice the gap. The box is out
  // only because disabling removes it at once.
  RendererOf(box)->SetEnabled(true);
  Frames(kSettle - 1);
  EXPECT_FALSE(Batched(box));
}

TEST_F(StaticBatching, TheBatchMeshHoldsTheMembersInWorldSpaceWithFacesOutward) {
  GameObject* plain = Box({10, 0, 10});
  GameObject* mirrored = Box({20, 5, 10});
  // The negative x scale mirrors the cube, which turns the winding of its triangles round. The
  // batch has to swap it back when it places the vertices, or these faces would point inward.
  mirrored->transform()->SetLocalScale({-2, 1, 1});
  mirrored->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
  Frames(kSettle);
  StaticBatch* batch = Batcher().BatchOf(*RendererOf(plain));
  ASSERT_TRUE(batch);
  ASSERT_EQ(batch->members.size(), 2u);
  Batcher().Prepare(*batch);
  const Mesh& m = *batch->mesh;
  const Mesh& cube = *Mesh::Primitive(PrimitiveType::Cube);
  ASSERT_EQ(m.VertexCount(), 2 * cube.VertexCount());
  ASSERT_EQ(m.TriangleCount(), 2 * cube.TriangleCount());
  ExpectNear(m.bounds().center, batch->bounds.center, 1e-3f);
  ExpectNear(m.bounds().extents, batch->bounds.extents, 1e-3f);
  // Each member's part: the cube's vertices placed as the member is, and every face's winding
  // (clockwise seen from the front) agreeing with the normals, mirrored or not.
  for (GameObject* go : {plain, mirrored}) {
    const Matrix4x4 model = go->transform()->LocalToWorldMatrix();
    // The order of members in a batch is not assumed: the first member's vertices start at 0 and
    // the second's right after one cube's worth.
    const int base = RendererOf(go) == batch->members[0] ? 0 : cube.VertexCount();
    for (int i = 0; i < cube.VertexCount(); ++i)
      ExpectNear(m.Vertices()[static_cast<std::size_t>(base + i)],
                 model.MultiplyPoint3x4(cube.Vertices()[static_cast<std::size_t>(i)]));
  }
  const auto& t = m.Triangles();
  for (std::size_t i = 0; i < t.size(); i += 3) {
    const Vector3 a = m.Vertices()[static_cast<std::size_t>(t[i])];
    const Vector3 b = m.Vertices()[static_cast<std::size_t>(t[i + 1])];
    const Vector3 c = m.Vertices()[static_cast<std::size_t>(t[i + 2])];
    // A cube's faces are flat, so the normal at one corner serves for the whole triangle.
    const Vector3 n = m.Normals()[static_cast<std::size_t>(t[i])];
    // The cross product must point the way the normal does. With a (0,0,0), b (0,1,0) and c
    // (1,0,0) it is (0,0,-1), toward a viewer who looks along +z with x to the right and sees the
    // corners run clockwise.
    EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), n), 0) << "triangle " << i / 3;
  }
  // The vertices are already in world space, so the batch's matrix must add no offset, or the
  // boxes would be shifted twice. Row 0, column 3 is the x offset.
  EXPECT_EQ(batch->model.At(0, 3), 0);
}

TEST_F(StaticBatching, ABatchOfOneDrawsItsRenderersOwnMeshWhereItStands) {
  GameObject* box = Box({30, 2, 40});
  Frames(kSettle);
  StaticBatch* batch = Batcher().BatchOf(*RendererOf(box));
  ASSERT_TRUE(batch);
  Batcher().Prepare(*batch);
  // The pointers are equal: a single member needs no mesh of its own, so nothing is copied. Its
  // place then has to come from the batch's matrix, the reverse of a batch with several members.
  EXPECT_EQ(batch->mesh, box->GetComponent<MeshFilter>()->sharedMesh());
  EXPECT_EQ(batch->model.At(0, 3), 30);
  EXPECT_EQ(batch->model.At(2, 3), 40);
}

TEST_F(StaticBatching, ACameraDrawsTheBatchesInItsFrustumAndRangeOnly) {
  // The camera at the origin looks along +z with a far clip of 200; one box per case, each in its
  // own cell (100 m).
  GameObject* cam = GameObject::Create("Camera");
  auto* camera = cam->AddComponent<Camera>();
  camera->SetFarClipPlane(200);
  // Braces set every entry to 0, which means no distance of the layer's own: layer 0 is still
  // drawn at 150, up to the far clip. Only layer 10 gets a nearer limit.
  std::array<float, kLayerCount> distances{};
  distances[10] = 50;
  camera->SetLayerCullDistances(distances);
  // All layers but 11: the mask has every bit set except that one.
  camera->SetCullingMask(LayerMask::Everything() & LayerMask(~LayerMask::Of(11).value));
  struct Case {
    const char* what;
    Vector3 at;
    int layer;
    bool drawn;
  } cases[] = {
      {"in front", {0, 0, 150}, 0, true},
      {"behind the camera", {0, 0, -150}, 0, false},
      {"past the far clip", {0, 0, 350}, 0, false},
      {"far to the side", {450, 0, 150}, 0, false},
      {"within its layer's cull distance", {0, 0, 40}, 10, true},
      {"past its layer's cull distance", {0, 0, 150}, 10, false},
      {"on a layer the camera does not draw", {0, 0, 60}, 11, false},
  };
  // Kept in the order of the cases, so that boxes[i] belongs to cases[i] in the checks below.
  std::vector<GameObject*> boxes;
  for (const Case& c : cases) {
    boxes.push_back(Box(c.at));
    boxes.back()->SetLayer(c.layer);
  }
  Frames(kSettle);
  std::vector<StaticBatch*> visible;
  std::vector<Renderer*> loose;
  Batcher().CollectVisible(*camera, visible, loose);
  EXPECT_TRUE(loose.empty()) << "every batch lies wholly within its layer's distance or past it";
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    StaticBatch* batch = Batcher().BatchOf(*RendererOf(boxes[i]));
    ASSERT_TRUE(batch);
    // Two boxes stand at z 150 in the same cell, but on layers 0 and 10, so each still has a batch
    // to itself.
    ASSERT_EQ(batch->members.size(), 1u);
    // An exact count, so a batch listed twice fails as well as one that is missing.
    EXPECT_EQ(std::count(visible.begin(), visible.end(), batch), cases[i].drawn ? 1 : 0);
  }
  // Turned round, the camera sees what was behind it.
  cam->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
  // Emptied first, so the counts below speak of the second call alone. Only the camera turned, so
  // the batches need no further frame.
  visible.clear();
  Batcher().CollectVisible(*camera, visible, loose);
  EXPECT_EQ(std::count(visible.begin(), visible.end(), Batcher().BatchOf(*RendererOf(boxes[1]))), 1);
  EXPECT_EQ(std::count(visible.begin(), visible.end(), Batcher().BatchOf(*RendererOf(boxes[0]))), 0);
}

TEST_F(StaticBatching, ABatchReachingPastANearerCullDistanceGivesItsMembersToCullOneByOne) {
  GameObject* cam = GameObject::Create("Camera");
  auto* camera = cam->AddComponent<Camera>();
  camera->SetFarClipPlane(250);
  std::array<float, kLayerCount> distances{};
  distances[10] = 50;
  camera->SetLayerCullDistances(distances);
  // One cell, one layer, one material: a batch from z 39.5 to 70.5.
  GameObject* nearer = Box({0, 0, 40});
  GameObject* farther = Box({0, 0, 70});
  nearer->SetLayer(10);
  farther->SetLayer(10);
  // The far clip cuts what it reaches past, so a batch across it is drawn whole.
  GameObject* acrossFar = Box({0, 0, 230});
  GameObject* acrossFar2 = Box({0, 0, 270});
  Frames(kSettle);
  StaticBatch* straddling = Batcher().BatchOf(*RendererOf(nearer));
  ASSERT_TRUE(straddling);
  ASSERT_EQ(Batcher().BatchOf(*RendererOf(farther)), straddling);
  ASSERT_EQ(Batcher().BatchOf(*RendererOf(acrossFar)), Batcher().BatchOf(*RendererOf(acrossFar2)));
  std::vector<StaticBatch*> visible;
  std::vector<Renderer*> loose;
  // The limit of 50 falls inside the batch's 39.5 to 70.5. Drawing it whole would show the box at
  // 70, and dropping it would lose the one at 40, so its members go to the loose list instead.
  Batcher().CollectVisible(*camera, visible, loose);
  EXPECT_EQ(std::count(visible.begin(), visible.end(), straddling), 0);
  EXPECT_EQ(std::count(visible.begin(), visible.end(), Batcher().BatchOf(*RendererOf(acrossFar))), 1);
  // Both members are handed over, even the one past the limit. The list is not culled yet: the
  // caller still has to ask IsVisible for each, as the checks below do.
  ASSERT_EQ(loose.size(), 2u);
  EXPECT_EQ(std::count(loose.begin(), loose.end(), RendererOf(nearer)), 1);
  EXPECT_EQ(std::count(loose.begin(), loose.end(), RendererOf(farther)), 1);
  EXPECT_TRUE(camera->IsVisible(*RendererOf(nearer)));
  EXPECT_FALSE(camera->IsVisible(*RendererOf(farther)));
  // Measured from the camera rather than along its view, the far clip is a cull distance too.
  camera->SetLayerCullSpherical(true);
  visible.clear();
  loose.clear();
  Batcher().CollectVisible(*camera, visible, loose);
  EXPECT_EQ(std::count(visible.begin(), visible.end(), Batcher().BatchOf(*RendererOf(acrossFar))), 0);
  EXPECT_EQ(std::count(loose.begin(), loose.end(), RendererOf(acrossFar2)), 1);
  // The box at 270 starts at 269.5, beyond the 250 now measured from the camera, so it drops out
  // once it is tested by itself.
  EXPECT_FALSE(camera->IsVisible(*RendererOf(acrossFar2)));
}

TEST_F(StaticBatching, ShadowCastersAreTheCastingBatchesOnTheLayersThatTheBoxTestTakes) {
  GameObject* near = Box({10, 0, 10});
  GameObject* far = Box({250, 0, 10});
  GameObject* noShadow = Box({20, 0, 10});
  RendererOf(noShadow)->SetShadowCasting(ShadowCastingMode::Off);
  GameObject* twoSided = Box({30, 0, 10});
  // Another casting mode keeps this box out of the first one's batch, though cell, layer and
  // material match; it still casts and must be collected.
  RendererOf(twoSided)->SetShadowCasting(ShadowCastingMode::TwoSided);
  GameObject* hidden = Box({40, 0, 10});
  hidden->SetLayer(9);
  Frames(kSettle);
  // One batch per box: they differ in cell, shadow casting mode or layer, so each can be looked
  // for separately.
  ASSERT_EQ(Batcher().BatchCount(), 5u);
  // Boxes seen by the test are the batches' own, up to date.
  std::vector<Bounds> seen;
  std::vector<StaticBatch*> casters;
  Batcher().CollectCasters(
      ~LayerMask::Of(9),
      [&](const Bounds& b) {
        seen.push_back(b);
        // Stands in for the test against a light's box: the boxes at x 10 and 30 pass, the one at
        // 250 does not.
        return b.center.x < 100;
      },
      casters);
  // The three are the boxes at x 10, 30 and 250. Layer and casting mode are checked before the box
  // test is called.
  EXPECT_EQ(seen.size(), 3u) << "neither the one that casts none nor the one on a layer left out is tested";
  std::vector<StaticBatch*> want{Batcher().BatchOf(*RendererOf(near)), Batcher().BatchOf(*RendererOf(twoSided))};
  // Both lists are sorted by address, because the order in which casters are collected is not part
  // of what is checked.
  std::sort(casters.begin(), casters.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(casters, want);
  // Each batch tested holds one unit cube, so its bounds are 1 wide. They are right although
  // Prepare was never called, so a caller can cull before any mesh is made.
  for (const Bounds& b : seen) EXPECT_NEAR(b.Size().x, 1, 1e-4f);
  EXPECT_TRUE(Batcher().IsBatched(*RendererOf(far))) << "batched, only outside the box";
}

TEST_F(StaticBatching, TheHeadlessStateStaysAsItWas) {
  GameObject* cam = GameObject::Create("Camera");
  auto* camera = cam->AddComponent<Camera>();
  GameObject* a = Box({0, 0, 10});
  GameObject* b = Box({2, 0, 10});
  // A copy, not a reference, so a renderer dropped from or moved within the system's list would
  // show in the comparison.
  const std::vector<Renderer*> before = Render().Renderers();
  const std::uint64_t hash = Render().StateHash();
  Frames(kSettle);
  ASSERT_TRUE(Batched(a));
  EXPECT_EQ(Render().Renderers(), before) << "batched renderers stay registered";
  // Batching only changes how things are drawn. If batches entered the hash, a run with a window
  // and one without would no longer agree.
  EXPECT_EQ(Render().StateHash(), hash);
  EXPECT_TRUE(camera->IsVisible(*RendererOf(a)));
  // The renderer's own bounds stay in place too, so culling and queries on a batched renderer
  // answer as before.
  ExpectNear(RendererOf(b)->bounds().center, {2, 0, 10});
}

}  // namespace
