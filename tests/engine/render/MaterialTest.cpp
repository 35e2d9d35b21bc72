/*
 * Checks the data a renderer draws with: shaders and their declared properties, materials, meshes,
 * textures and lights. Much of it is about ownership: shared materials and meshes are seen by each
 * of their users, while material(), materials() and mesh() swap in a private copy on first use and
 * return that same copy afterwards. The mesh tests check winding, bounds and the rejection of
 * arrays that do not fit. Tests that create game objects construct a TestWorld first, since the
 * objects are made without naming a world.
 */
#include <gtest/gtest.h>

#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using RenderTest::ExpectNear;

TEST(Shader, FindsBuiltInsAndRegisteredShadersByName) {
  EXPECT_NE(Shader::Find("Standard"), nullptr);
  EXPECT_EQ(Shader::Find("Sprites/Default")->RenderQueue(), RenderQueue::Transparent);
  EXPECT_EQ(Shader::Find("No/Such/Shader"), nullptr);
  // The registered float default reaches a new material without a setter call, and so does the
  // queue, until SetRenderQueue() overrides it for that material.
  auto hatch = Shader::Register("Test/Crosshatch", RenderQueue::Overlay, {{}, {{"_Distortion", 2}}, {}, {}});
  EXPECT_EQ(Shader::Find("Test/Crosshatch"), hatch);
  Material m(hatch);
  EXPECT_FLOAT_EQ(m.GetFloat("_Distortion"), 2);
  EXPECT_EQ(m.renderQueue(), RenderQueue::Overlay);
  m.SetRenderQueue(3100);
  EXPECT_EQ(m.renderQueue(), 3100);

  // A missing shader still leaves a usable material.
  Material orphan(nullptr);
  EXPECT_EQ(orphan.GetShader()->Name(), "Hidden/InternalError");
}

// Names and ids are two keys to one value, so each pair below writes through one and reads through
// the other. An id nobody handed out maps back to an empty name instead of failing.
TEST(Shader, PropertyIdsAreStableAndReachTheSameValueAsNames) {
  int id = Shader::PropertyToID("_Progress");
  EXPECT_EQ(Shader::PropertyToID("_Progress"), id);
  EXPECT_NE(Shader::PropertyToID("_Other"), id);
  EXPECT_EQ(Shader::IDToProperty(id), "_Progress");
  EXPECT_EQ(Shader::IDToProperty(-5), "");

  auto m = Material::Create("Unlit/Color");
  m->SetFloat(id, 0.75f);
  EXPECT_FLOAT_EQ(m->GetFloat("_Progress"), 0.75f);
  m->SetVector("_ScreenResolution", {1280, 720, 0, 0});
  EXPECT_EQ(m->GetVector(Shader::PropertyToID("_ScreenResolution")), Vector4(1280, 720, 0, 0));
  m->SetColor("_TintColor", Color::Red());
  EXPECT_EQ(m->GetColor("_TintColor"), Color::Red());
  auto tex = std::make_shared<Texture2D>(8, 8, "noise");
  m->SetTexture("_NoiseTex", tex);
  EXPECT_EQ(m->GetTexture("_NoiseTex"), tex);

  // Unset and undeclared: zero of the kind, and no property.
  EXPECT_FALSE(m->HasProperty("_Unset"));
  // Reading an unset property is harmless and gives 0, clear or null, so HasProperty() is the way
  // to tell "unset" from "set to zero".
  EXPECT_FLOAT_EQ(m->GetFloat("_Unset"), 0);
  EXPECT_EQ(m->GetColor("_Unset"), Color::Clear());
  EXPECT_EQ(m->GetTexture("_Unset"), nullptr);
  // Declared by the shader: there from the start.
  EXPECT_TRUE(m->HasProperty("_Color"));
  EXPECT_EQ(m->color(), Color::White());
}

TEST(Material, KeywordsAndCopies) {
  auto m = Material::Create("Standard");
  m->EnableKeyword("_EMISSION");
  // Keywords form a set: enabling one twice still counts once, which leaves _EMISSION and
  // FOG_LINEAR, two in total.
  m->EnableKeyword("_EMISSION");
  m->EnableKeyword("FOG_LINEAR");
  EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(m->ShaderKeywords().size(), 2u);
  m->DisableKeyword("_EMISSION");
  // Disabling a keyword that was not enabled changes nothing.
  m->DisableKeyword("NEVER_SET");
  EXPECT_FALSE(m->IsKeywordEnabled("_EMISSION"));

  m->SetColor(Color::Blue());
  // The copy takes over values and keywords as they are now; from here on a write to one does not
  // show in the other.
  Material copy(*m);
  copy.SetColor(Color::Green());
  EXPECT_EQ(m->color(), Color::Blue());
  EXPECT_TRUE(copy.IsKeywordEnabled("FOG_LINEAR"));
}

// Follows one shared material through two renderers of different kinds. The order matters, because
// a's first material() call detaches it from the shared material, and the later checks depend on
// that.
TEST(RendererMaterials, SharedChangesReachEveryUserAndCopiesStayPrivate) {
  TestWorld tw;
  auto shared = Material::Create("Standard");
  shared->SetName("Rope");
  auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>();
  auto* b = GameObject::Create("b")->AddComponent<LineRenderer>();
  a->SetSharedMaterial(shared);
  b->SetSharedMaterial(shared);

  // The write goes through b and is read through a, which proves that both hold the same object
  // rather than equal copies.
  b->sharedMaterial()->SetFloat("_Progress", 0.5f);
  EXPECT_FLOAT_EQ(a->sharedMaterial()->GetFloat("_Progress"), 0.5f);

  // material() copies once, then keeps handing out the same copy.
  auto own = a->material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->Name(), "Rope (Instance)");
  EXPECT_EQ(a->material(), own);
  // After the copy, sharedMaterial() on this renderer returns the copy too. Code that wants to
  // change the common material must therefore keep its own pointer to it, as this test does.
  EXPECT_EQ(a->sharedMaterial(), own);
  own->SetFloat("_Progress", 1);
  EXPECT_FLOAT_EQ(shared->GetFloat("_Progress"), 0.5f);
  EXPECT_FLOAT_EQ(b->sharedMaterial()->GetFloat("_Progress"), 0.5f);
  // Later changes to the shared material no longer reach the copy.
  shared->SetColor(Color::Red());
  // The copy was taken while the colour was still the shader's default white, so the red set on
  // the original does not show here.
  EXPECT_EQ(own->color(), Color::White());

  // Putting a shared material back makes the next material() copy again.
  a->SetSharedMaterial(shared);
  EXPECT_NE(a->material(), shared);

  // A material set as the renderer's own is not copied.
  auto mine = Material::Create("Unlit/Color");
  b->SetMaterial(mine);
  EXPECT_EQ(b->material(), mine);

  auto* empty = GameObject::Create("c")->AddComponent<MeshRenderer>();
  // With no material assigned, material() returns null and does not make one up, so callers have
  // to check.
  EXPECT_EQ(empty->material(), nullptr);
  EXPECT_EQ(empty->sharedMaterial(), nullptr);
}

TEST(RendererMaterials, MaterialArraysCopyEverySlot) {
  TestWorld tw;
  auto m0 = Material::Create("Standard"), m1 = Material::Create("Unlit/Color");
  auto* r = GameObject::Create("r")->AddComponent<MeshRenderer>();
  r->SetSharedMaterials({m0, m1, nullptr});
  // A null slot stays null and keeps its place, so indices still match those passed to
  // SetSharedMaterials().
  auto own = r->materials();
  ASSERT_EQ(own.size(), 3u);
  EXPECT_NE(own[0], m0);
  EXPECT_NE(own[1], m1);
  EXPECT_EQ(own[2], nullptr);
  // The second call hands back the same copies. Copying on each call would lose edits made through
  // an earlier result.
  EXPECT_EQ(r->materials(), own);
  EXPECT_EQ(r->sharedMaterials(), own);
}

TEST(RendererState, ShadowSwitchesAndBoundsFollowTheObject) {
  TestWorld tw;
  GameObject* cube = CreatePrimitive(PrimitiveType::Cube);
  auto* r = cube->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->ShadowCasting(), ShadowCastingMode::On);
  r->SetShadowCasting(ShadowCastingMode::Off);
  r->SetReceiveShadows(false);
  EXPECT_EQ(r->ShadowCasting(), ShadowCastingMode::Off);
  EXPECT_FALSE(r->ReceiveShadows());

  cube->transform()->SetPosition({10, 0, 0});
  cube->transform()->SetLocalScale({2, 4, 2});
  // The unit cube's box is moved and scaled by the transform: a scale of (2, 4, 2) gives exactly
  // that size.
  ExpectNear(r->bounds().center, {10, 0, 0});
  ExpectNear(r->bounds().Size(), {2, 4, 2});
  // Turned 45 degrees about y, the box around it widens to the diagonal.
  cube->transform()->SetLocalScale({1, 1, 1});
  cube->transform()->SetEulerAngles({0, 45, 0});
  // The box stays aligned to the world axes. A unit square turned by 45 degrees spans cos 45 + sin
  // 45 = 1.414 in x and z, while y keeps its 1.
  ExpectNear(r->bounds().Size(), {std::sqrt(2.0f), 1, std::sqrt(2.0f)});

  // Primitives share one default material per world.
  GameObject* sphere = CreatePrimitive(PrimitiveType::Sphere);
  EXPECT_EQ(sphere->GetComponent<MeshRenderer>()->sharedMaterial(), r->sharedMaterial());
  EXPECT_EQ(sphere->Name(), "Sphere");
}

TEST(RendererState, SpriteAndSkinnedBounds) {
  TestWorld tw;
  auto tex = std::make_shared<Texture2D>(256, 128, "atlas");
  // The rectangle is 200 by 100 pixels at 100 pixels per unit, so the sprite is 2 by 1 units. A
  // pivot of (0, 0) puts its lower left corner at the object's origin, and it has no depth.
  auto sprite = Sprite::Create(tex, {0, 0, 200, 100}, {0, 0}, 100);
  auto* sr = GameObject::Create("sprite")->AddComponent<SpriteRenderer>();
  sr->SetSprite(sprite);
  ExpectNear(sr->bounds().Min(), {0, 0, 0});
  ExpectNear(sr->bounds().Max(), {2, 1, 0});

  auto* body = GameObject::Create("body");
  auto* hips = GameObject::Create("hips", body->transform());
  hips->transform()->SetLocalPosition({0, 1, 0});
  auto* skin = body->AddComponent<SkinnedMeshRenderer>();
  skin->SetSharedMesh(Mesh::Primitive(PrimitiveType::Capsule));
  ExpectNear(skin->bounds().Size(), {1, 2, 1});
  // With a root bone set, the bounds are placed by the bone instead of the renderer's own
  // transform. The hips sit 1 above the body, so the centre moves from y = 0 to y = 1.
  skin->SetRootBone(hips->transform());
  ExpectNear(skin->bounds().center, {0, 1, 0});
  DestroyImmediate(hips);
  ExpectNear(skin->bounds().center, {0, 0, 0});  // a lost root bone falls back to the renderer
}

TEST(MeshFilterTest, MeshAccessCopiesSoSharedMeshesStayIntact) {
  TestWorld tw;
  GameObject* quad = CreatePrimitive(PrimitiveType::Quad);
  auto* filter = quad->GetComponent<MeshFilter>();
  auto shared = filter->sharedMesh();
  // Works like material() on a renderer: the first call replaces the filter's shared mesh with a
  // private copy, and later calls return it.
  auto own = filter->mesh();
  EXPECT_NE(own, shared);
  EXPECT_EQ(filter->mesh(), own);
  // Only the copy shrinks to three vertices. The built-in quad keeps its four, and the renderer's
  // bounds already follow the edited copy, whose far corner is (3, 3, 0).
  own->SetVertices({{0, 0, 0}, {0, 3, 0}, {3, 3, 0}});
  EXPECT_EQ(Mesh::Primitive(PrimitiveType::Quad)->VertexCount(), 4);
  ExpectNear(quad->GetComponent<MeshRenderer>()->bounds().Max(), {3, 3, 0});
}

TEST(MeshTest, PrimitivesHaveTheirSizesAndOutwardClockwiseFaces) {
  struct Case {
    PrimitiveType type;
    Vector3 size;
  } cases[] = {
      {PrimitiveType::Cube, {1, 1, 1}},    {PrimitiveType::Sphere, {1, 1, 1}}, {PrimitiveType::Capsule, {1, 2, 1}},
      {PrimitiveType::Plane, {10, 0, 10}}, {PrimitiveType::Quad, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    auto mesh = Mesh::Primitive(c.type);
    SCOPED_TRACE(mesh->Name());
    ExpectNear(mesh->bounds().center, {0, 0, 0}, 1e-5f);
    ExpectNear(mesh->bounds().Size(), c.size, 1e-4f);
    ASSERT_EQ(mesh->Normals().size(), mesh->Vertices().size());
    ASSERT_GT(mesh->TriangleCount(), 0);
    const auto& v = mesh->Vertices();
    const auto& t = mesh->Triangles();
    int facing = 0, degenerate = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) {
      Vector3 a = v[t[i]], b = v[t[i + 1]], cc = v[t[i + 2]];
      // For a triangle that is clockwise seen from outside, this product points outwards in the
      // engine's left-handed axes, so it must agree with the vertex normals. Reversing the index
      // order would flip its sign.
      Vector3 face = Vector3::Cross(b - a, cc - a);
      // A triangle with no area has no direction to compare. It is counted apart, so that the
      // total below still has to match the triangle count.
      if (face.SqrMagnitude() < 1e-12f) {
        ++degenerate;
        continue;
      }
      // The sum need not be normalised, because only the sign of the dot product is used.
      Vector3 n = mesh->Normals()[t[i]] + mesh->Normals()[t[i + 1]] + mesh->Normals()[t[i + 2]];
      facing += Vector3::Dot(face, n) > 0;
    }
    EXPECT_EQ(facing + degenerate, mesh->TriangleCount());
  }
  // Six faces with four corners each: corners are not shared between faces, so each face can have
  // its own flat normal. The plane's 121 is 11 times 11, the points of a 10 by 10 grid.
  EXPECT_EQ(Mesh::Primitive(PrimitiveType::Cube)->VertexCount(), 24);
  EXPECT_EQ(Mesh::Primitive(PrimitiveType::Plane)->VertexCount(), 121);
}

TEST(MeshTest, BuiltMeshesCheckTheirArraysAndKeepBounds) {
  LogCapture log;
  Mesh m("built");
  m.SetVertices({{0, 0, 0}, {0, 2, 0}, {4, 2, 1}, {4, 0, -1}});
  ExpectNear(m.bounds().Min(), {0, 0, -1});
  ExpectNear(m.bounds().Max(), {4, 2, 1});
  EXPECT_TRUE(m.SetTriangles({0, 1, 2, 0, 2, 3}));
  EXPECT_TRUE(m.SetColors({Color::Red(), Color::Red(), Color::Blue(), Color::Blue()}));
  EXPECT_EQ(m.TriangleCount(), 2);

  // Each of these four calls is refused whole and logs one error: a count that is not a multiple
  // of three, an index equal to the vertex count of 4, a negative index, and one colour for four
  // vertices. The arrays set earlier stay in force.
  EXPECT_FALSE(m.SetTriangles({0, 1}));
  EXPECT_FALSE(m.SetTriangles({0, 1, 4}));
  EXPECT_FALSE(m.SetTriangles({0, -1, 2}));
  EXPECT_FALSE(m.SetColors({Color::Red()}));
  EXPECT_EQ(m.TriangleCount(), 2);
  EXPECT_EQ(m.Colors().size(), 4u);
  EXPECT_EQ(log.Count(LogLevel::Error), 4);

  // Fewer vertices: per-vertex arrays and triangles that no longer fit are dropped.
  m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_TRUE(m.Colors().empty());
  EXPECT_EQ(m.TriangleCount(), 0);

  // The order 0, 2, 1 goes from the origin up to (0, 1, 0) and then to (1, 0, 0); the cross
  // product of those two edges is (0, 0, -1).
  m.SetTriangles({0, 2, 1});
  m.RecalculateNormals();
  ExpectNear(m.Normals()[0], {0, 0, -1});  // clockwise seen from -z
}

TEST(Material, TextureTilingAndOffsetArePerPropertyAndTravelWithCopies) {
  auto m = Material::Create("Standard");
  EXPECT_EQ(m->mainTextureScale(), Vector2(1, 1)) << "tiled once until set";
  EXPECT_EQ(m->mainTextureOffset(), Vector2(0, 0));
  m->SetMainTextureScale({4, 2});
  EXPECT_EQ(m->mainTextureOffset(), Vector2(0, 0)) << "setting the scale leaves the offset";
  m->SetTextureOffset("_MainTex", {0.25f, 0.5f});
  EXPECT_EQ(m->mainTextureScale(), Vector2(4, 2)) << "setting the offset leaves the scale";
  EXPECT_EQ(m->GetTextureOffset("_MainTex"), Vector2(0.25f, 0.5f));
  EXPECT_EQ(m->GetTextureScale("_BumpMap"), Vector2(1, 1)) << "each texture property has its own";

  Material copy(*m);
  copy.SetMainTextureScale({1, 1});
  EXPECT_EQ(m->mainTextureScale(), Vector2(4, 2));
  EXPECT_EQ(copy.mainTextureOffset(), Vector2(0.25f, 0.5f));
  auto other = Material::Create("Unlit/Texture");
  // Tiling and offset count as properties here, so they carry over even to a material with a
  // different shader.
  other->CopyPropertiesFrom(*m);
  EXPECT_EQ(other->mainTextureScale(), Vector2(4, 2));
}

TEST(TextureTest, WrapModeIsClampUntilSetAndLeavesThePixelsVersion) {
  Texture2D t(4, 4);
  EXPECT_EQ(t.WrapMode(), TextureWrapMode::Clamp);
  // The version stands for the pixel contents, so a change of sampling settings must leave it
  // alone.
  const auto version = t.Version();
  t.SetWrapMode(TextureWrapMode::Repeat);
  EXPECT_EQ(t.WrapMode(), TextureWrapMode::Repeat);
  EXPECT_EQ(t.Version(), version) << "the pixels did not change: no new upload";
}

TEST(LightTest, ShadowBiasesHaveDefaultsAndStayInRange) {
  TestWorld tw;
  auto* light = GameObject::Create("Sun")->AddComponent<Light>();
  EXPECT_EQ(light->Shadows(), LightShadows::None);
  EXPECT_FLOAT_EQ(light->ShadowBias(), 0.05f);
  EXPECT_FLOAT_EQ(light->ShadowNormalBias(), 1.5f);
  // Setters clamp instead of refusing: the bias stays within 0 to 2 and the normal bias within 0
  // to 4.
  light->SetShadowBias(-1);
  light->SetShadowNormalBias(-1);
  EXPECT_EQ(light->ShadowBias(), 0);
  EXPECT_EQ(light->ShadowNormalBias(), 0);
  light->SetShadowBias(100);
  light->SetShadowNormalBias(100);
  EXPECT_EQ(light->ShadowBias(), 2);
  EXPECT_EQ(light->ShadowNormalBias(), 4);
}
