/*
 * Checks a set of small helpers: blending curves, angle conversions, switches on scene objects, a
 * profiler, a ring mesh and cursor locking. The curve, angle and profiler tests call static
 * functions directly, while the others create a TestWorld first, since their objects live in it.
 * The profiler's records and the cursor's locked flag are static, so they are not tied to one
 * object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "game/foundation/helpers/ExtensionMethods.h"
#include "game/foundation/utils/CursorLocking.h"
#include "game/foundation/utils/Debug.h"
#include "game/foundation/utils/Interpolation.h"
#include "game/foundation/utils/Math.h"
#include "game/foundation/utils/Profiler.h"
#include "game/foundation/utils/RingPrimitive.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::Character::Utils::Interpolation;
namespace Kit = Game::Character::Utils;

// ---- curves -------------------------------------------------------------------------------------

TEST(Interpolation, CurvesWeighBByTheirShapeAtTheEndsAndTheMiddle) {
  struct Case {
    const char* name;
    // One plain function type for the whole table; the casts below pick the float overload where
    // vector ones exist as well.
    float (*f)(float, float, float);
    float at0, atHalf, at1;  // weight of b
  };
  // LerpS2 weighs b by t + t² - t³, so at one half 0.5 + 0.25 - 0.125 = 0.625. LerpS3 runs the
  // other way, from b back to a, and gives 0.375 there.
  const Case cases[] = {
      {"Lerp", &Interpolation::Lerp, 0, 0.5f, 1},
      {"LerpS", static_cast<float (*)(float, float, float)>(&Interpolation::LerpS), 0, 0.5f, 1},
      {"LerpS2", static_cast<float (*)(float, float, float)>(&Interpolation::LerpS2), 0, 0.625f, 1},
      {"LerpS3", static_cast<float (*)(float, float, float)>(&Interpolation::LerpS3), 1, 0.375f, 0},
  };
  for (const auto& c : cases) {
    // a = 0 and b = 1, so the result is the weight of b.
    EXPECT_FLOAT_EQ(c.f(0, 1, 0), c.at0) << c.name;
    EXPECT_FLOAT_EQ(c.f(0, 1, 0.5f), c.atHalf) << c.name;
    EXPECT_FLOAT_EQ(c.f(0, 1, 1), c.at1) << c.name;
    // With ends 10 and 20 the weight still applies to the difference: for LerpS2, 10 + 10 * 0.625
    // = 16.25.
    EXPECT_FLOAT_EQ(c.f(10, 20, 0.5f), 10 + 10 * c.atHalf) << c.name;
  }
  // Nothing clamps t.
  EXPECT_FLOAT_EQ(Interpolation::Lerp(0, 1, 2), 2);
  // The cubic term wins beyond 1, so the result is -2, outside the range from a to b.
  EXPECT_FLOAT_EQ(Interpolation::LerpS2(0, 1, 2), 2 + 4 - 8);
}

TEST(Interpolation, VectorFormsUseOneWeightForEveryComponent) {
  const Vector3 a{0, 10, -4}, b{2, 20, 4};
  const Vector3 r = Interpolation::LerpS2(a, b, 0.5f);
  EXPECT_FLOAT_EQ(r.x, 2 * 0.625f);
  EXPECT_FLOAT_EQ(r.y, 10 + 10 * 0.625f);
  EXPECT_FLOAT_EQ(r.z, -4 + 8 * 0.625f);
  const Vector2 q = Interpolation::LerpS3(Vector2{0, 0}, Vector2{8, -8}, 0.5f);
  EXPECT_FLOAT_EQ(q.x, 3);
  EXPECT_FLOAT_EQ(q.y, -3);
  const Vector2 s = Interpolation::LerpS(Vector2{0, 0}, Vector2{4, 4}, 0.25f);
  // The weight is 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 = 0.15625, and times 4 it gives
  // 0.625.
  EXPECT_FLOAT_EQ(s.x, 4 * (3 * 0.0625f - 2 * 0.015625f));
}

// ---- angles -------------------------------------------------------------------------------------

TEST(KitMath, SphericalAnglesRoundTripForUnitVectors) {
  // Covers the four horizontal axes, mixed directions and one almost straight down, where the
  // horizontal part that gives the heading is tiny.
  const Vector3 dirs[] = {{0, 0, 1},      {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0.3f, -0.8f, 0.52f}, {-0.6f, 0.7f, -0.2f},
                          {0, -1, 0.001f}};
  for (Vector3 d : dirs) {
    // The two angles carry no length, so only a unit vector can come back equal.
    d = d.Normalized();
    float rotX = 0, rotZ = 0;
    Kit::Math::ToSpherical(d, rotX, rotZ);
    const Vector3 back = Kit::Math::ToCartesian(rotX, rotZ);
    EXPECT_NEAR(back.x, d.x, 1e-5f) << d.x << "," << d.y << "," << d.z;
    EXPECT_NEAR(back.y, d.y, 1e-5f);
    EXPECT_NEAR(back.z, d.z, 1e-5f);
  }
}

TEST(KitMath, HeadingCountsFromForwardTowardRightAndStraightUpIsAQuarterTurnHigh) {
  // Both start at 1, so the zeros expected below must have been written. A vertical vector has no
  // heading of its own and gets 0.
  float rotX = 1, rotZ = 1;
  Kit::Math::ToSpherical({0, 1, 0}, rotX, rotZ);
  EXPECT_FLOAT_EQ(rotX, 0);
  EXPECT_FLOAT_EQ(rotZ, Mathf::PI / 2);
  Kit::Math::ToSpherical({1, 0, 0}, rotX, rotZ);
  EXPECT_FLOAT_EQ(rotX, Mathf::PI / 2);
  EXPECT_FLOAT_EQ(rotZ, 0);
}

TEST(KitMath, VectorXZFlattensAndNormalisesAndAVerticalVectorHasNoHorizontalDirection) {
  EXPECT_EQ(Kit::Math::VectorXZ({0, 5, 0}), Vector3::Zero());
  // The horizontal part is not exactly zero but too short to normalise, so it counts as none.
  EXPECT_EQ(Kit::Math::VectorXZ({0.000001f, -3, 0.000001f}), Vector3::Zero());
  // The height is dropped before normalising: (3, 4) has length 5, which gives 0.6 and 0.8. Had
  // the 7 counted, both would be smaller.
  const Vector3 v = Kit::Math::VectorXZ({3, 7, 4});
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST(KitMath, CorrectRotationUpDropsRollAndKeepsTheView) {
  Quaternion r = Quaternion::Euler(20, 70, 35);
  // Taken beforehand because CorrectRotationUp changes the rotation in place.
  const Vector3 forward = r * Vector3::Forward();
  Kit::Math::CorrectRotationUp(r);
  const Vector3 f = r * Vector3::Forward();
  EXPECT_NEAR(f.x, forward.x, 1e-5f);
  EXPECT_NEAR(f.y, forward.y, 1e-5f);
  EXPECT_NEAR(f.z, forward.z, 1e-5f);
  // No roll: the right axis stays horizontal.
  EXPECT_NEAR((r * Vector3::Right()).y, 0, 1e-5f);
}

// ---- scene-object switches ----------------------------------------------------------------------

TEST(KitDebug, SwitchesLeaveMissingObjectsAloneAndReadThemAsInactive) {
  TestWorld tw;
  // Null objects are accepted by these switches and simply ignored.
  Kit::Debug::SetActive(nullptr, true);
  Kit::Debug::SetActiveRecursively(nullptr, false);
  Kit::Debug::SetVisible(nullptr, false, true);
  Kit::Debug::Destroy(nullptr);
  EXPECT_FALSE(Kit::Debug::IsActive(nullptr));
  EXPECT_EQ(ExtensionMethods::MyGetComponent<MeshRenderer>(nullptr), nullptr);

  auto* parent = GameObject::Create("Parent");
  auto* child = GameObject::Create("Child", parent->transform());
  parent->SetActive(false);
  // The object's own flag, not its place in the hierarchy.
  EXPECT_TRUE(Kit::Debug::IsActive(child));
  EXPECT_FALSE(Kit::Debug::IsActive(parent));
  Kit::Debug::SetActiveRecursively(parent, true);
  EXPECT_TRUE(child->ActiveInHierarchy());
  // The child's own flag is cleared too; switching off the parent alone would have left it set.
  Kit::Debug::SetActiveRecursively(parent, false);
  EXPECT_FALSE(child->ActiveSelf());
}

TEST(KitDebug, SetVisibleReachesInactiveRenderersOnlyWhenAsked) {
  TestWorld tw;
  auto* root = CreatePrimitive(PrimitiveType::Cube);
  auto* hidden = CreatePrimitive(PrimitiveType::Sphere, root->transform());
  hidden->SetActive(false);
  Kit::Debug::SetVisible(root, false, false);
  EXPECT_FALSE(root->GetComponent<MeshRenderer>()->Enabled());
  // A renderer's enabled flag is separate from its object's active state, so it stays true on an
  // inactive object until the last argument asks for those as well.
  EXPECT_TRUE(hidden->GetComponent<MeshRenderer>()->Enabled());
  Kit::Debug::SetVisible(root, false, true);
  EXPECT_FALSE(hidden->GetComponent<MeshRenderer>()->Enabled());
}

TEST(KitDebug, EnableColliderSwitchesTheCollidersOfTheObjectAndItsActiveChildren) {
  TestWorld tw;
  Kit::Debug::EnableCollider(nullptr, false);
  auto* root = GameObject::Create("Crate");
  auto* box = root->AddComponent<BoxCollider>();
  auto* part = GameObject::Create("Lid", root->transform());
  auto* sphere = part->AddComponent<SphereCollider>();
  auto* stored = GameObject::Create("Stored", root->transform());
  auto* hidden = stored->AddComponent<SphereCollider>();
  stored->SetActive(false);
  Kit::Debug::EnableCollider(root, false);
  EXPECT_FALSE(box->Enabled());
  EXPECT_FALSE(sphere->Enabled());
  // Inactive children are passed over, so this collider keeps its setting.
  EXPECT_TRUE(hidden->Enabled());
  Kit::Debug::EnableCollider(root, true);
  EXPECT_TRUE(box->Enabled());
  EXPECT_TRUE(sphere->Enabled());
}

TEST(KitDebug, CentroidIsTheMeanOfMeshCentresElseTheObjectsPosition) {
  TestWorld tw;
  auto* root = GameObject::Create("Root");
  root->transform()->SetPosition({7, 7, 7});
  // With no mesh beneath it, the object's own position is the answer.
  EXPECT_EQ(Kit::Debug::GetCentroid(root), Vector3(7, 7, 7));
  auto* a = CreatePrimitive(PrimitiveType::Cube, root->transform());
  auto* b = CreatePrimitive(PrimitiveType::Cube, root->transform());
  // Positions are set after parenting and are world positions, so the root's (7, 7, 7) does not
  // shift them. The mean of (0, 0, 0) and (4, 2, 0) is (2, 1, 0).
  a->transform()->SetPosition({0, 0, 0});
  b->transform()->SetPosition({4, 2, 0});
  EXPECT_EQ(Kit::Debug::GetCentroid(root), Vector3(2, 1, 0));
}

TEST(KitDebug, AFailedAssertLogsAnErrorAndAPassingOneNothing) {
  TestWorld tw;
  Kit::Debug::Assert(true, "fine");
  EXPECT_EQ(tw.log().Count(LogLevel::Error), 0);
  // Braces in an assert message are kept as text, not read as a placeholder as they are in Log.
  Kit::Debug::Assert(false, "camera {lost}");
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "Assert! camera {lost}"));
  Kit::Debug::Log("{0} + {1}", 2, 3);
  Kit::Debug::Log(42);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Info, "2 + 3"));
  EXPECT_TRUE(tw.log().Contains(LogLevel::Info, "42"));
}

TEST(Profiler, ReportsEachKeyOnceInMillisecondsAndMicroseconds) {
  Kit::Profiler::Start("kit-test-a");
  // Never stopped, yet it still gets a line in the results.
  Kit::Profiler::Start("kit-test-b");
  Kit::Profiler::Stop("kit-test-a");
  Kit::Profiler::Start("kit-test-a");  // restarts: still one line
  Kit::Profiler::Stop("kit-test-a");
  // Stopping a key that was never started must not create an entry.
  Kit::Profiler::Stop("kit-test-unknown");
  // The text is searched for these keys and not compared whole, since the records are static and
  // may hold others.
  const std::string results = Kit::Profiler::GetResults();
  const std::regex line(R"(kit-test-a (\d+) \[ms\] \| (\d+) \[us\]\n)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(results, m, line)) << results;
  // Milliseconds are whole numbers rounded down, so a thousand times that figure cannot exceed the
  // microseconds.
  EXPECT_LE(std::stoll(m[1]) * 1000, std::stoll(m[2]));
  // Searching from one character past the first match finds a second line for the key, if there is
  // one.
  EXPECT_EQ(results.find("kit-test-a", m.position(0) + 1), std::string::npos);
  EXPECT_NE(results.find("kit-test-b "), std::string::npos);
  EXPECT_LT(results.find("kit-test-a "), results.find("kit-test-b "));
  EXPECT_EQ(results.find("kit-test-unknown"), std::string::npos);
}

TEST(RingPrimitive, ABandOfClampedSizeFacingUpOnceTurned) {
  TestWorld tw;
  GameObject* ring = Kit::RingPrimitive::Create(3, 500, 0.1f, 1, Color::Red());
  EXPECT_EQ(ring->Name(), "DebugRing");
  auto mesh = ring->GetComponent<MeshFilter>()->sharedMesh();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->TriangleCount(), 3 * 2);                                        // segments clamped up to 3
  // Three segments put the corners at 0, 120 and 240 degrees. The highest z is at 120, 100 *
  // sin(120°), about 86.6, and the highest x is at 0 degrees, the first radius of 3.
  EXPECT_NEAR(mesh->bounds().Max().z, 100 * std::sin(2 * Mathf::PI / 3), 1e-3f);  // radiusB clamped to 100
  EXPECT_NEAR(mesh->bounds().Max().x, 3, 1e-3f);
  // Wound to face down in its own space...
  auto copy = std::make_shared<Mesh>(*mesh);
  // Done on a copy, so the mesh the ring shares keeps its own normals.
  copy->RecalculateNormals();
  for (const Vector3& n : copy->Normals()) EXPECT_NEAR(n.y, -1, 1e-5f);
  // ...and the object is turned over, so the band faces up in the world.
  EXPECT_NEAR((ring->transform()->Rotation() * Vector3::Down()).y, 1, 1e-5f);
  EXPECT_EQ(ring->GetComponent<MeshRenderer>()->sharedMaterial()->color(), Color::Red());

  // Generating again on the same object replaces its mesh: 50 segments of two triangles make 100.
  Kit::RingPrimitive::Generate(ring, 3, 3, 0.1f, 50);
  EXPECT_EQ(ring->GetComponent<MeshFilter>()->sharedMesh()->TriangleCount(), 100);
}

TEST(CursorLocking, TheKeysLockAndFreeTheCursorAndAFreeCursorShows) {
  TestWorld tw;
  auto* locking = GameObject::Create("Cursor")->AddComponent<Kit::CursorLocking>();
  auto& in = tw.world().GetSystem<InputSystem>();
  // One frame without a key shows the starting state, free and visible.
  tw.Frames(1);
  EXPECT_FALSE(Kit::CursorLocking::IsLocked);
  EXPECT_TRUE(Input::CursorVisible());
  in.PressKey(locking->LockKey);
  tw.Frames(1);
  in.ReleaseKey(locking->LockKey);
  tw.Frames(1);
  // LockCursor belongs to this component while IsLocked is static; the key must bring both into
  // line with the engine's cursor state.
  EXPECT_TRUE(locking->LockCursor);
  EXPECT_TRUE(Kit::CursorLocking::IsLocked);
  EXPECT_EQ(Input::CursorLockState(), CursorLockMode::Locked);
  EXPECT_FALSE(Input::CursorVisible());
  in.PressKey(locking->UnlockKey);
  tw.Frames(1);
  EXPECT_FALSE(Kit::CursorLocking::IsLocked);
  EXPECT_EQ(Input::CursorLockState(), CursorLockMode::None);
  EXPECT_TRUE(Input::CursorVisible());
}
