/*
 * Runs small scenes through the engine's colliders and checks their bounds, nearest points,
 * attachment to bodies, materials and mesh handling. The tests each build their own world first,
 * place objects with the shared builders, then either ask the collider or the static Physics
 * queries at once, or step the world and look at where bodies ended up. A step is 0.02 s, so step
 * counts double as fall times. Whether a test steps before it asks matters: some changes reach
 * queries immediately, while moved transforms wait for a step or a sync.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/physics/PhysicsTestSupport.h"
#include "tests/support/MathAsserts.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// Two triangles making a 10 x 10 floor facing up, and the same floor facing down.
std::shared_ptr<CollisionMesh> Floor(bool up) {
  auto m = std::make_shared<CollisionMesh>();
  m->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  // The winding decides which way a triangle faces. For 0, 3, 2 the edges from vertex 0 are (0, 0,
  // 10) and (10, 0, 10), whose cross product is (0, 100, 0), so the face looks up. Swapping the
  // last two indices of a triangle turns it over.
  m->triangles = up ? std::vector<int>{0, 3, 2, 0, 2, 1} : std::vector<int>{0, 1, 2, 0, 2, 3};
  return m;
}

}  // namespace

TEST(ColliderGeometry, BoundsFollowShapeRotationAndScale) {
  PhysicsTestWorld w;
  GameObject* box = MakeBox({1, 2, 3}, {2, 1, 2});
  box->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
  Bounds b = box->GetComponent<BoxCollider>()->bounds();
  ExpectNear(b.center, {1, 2, 3});
  // The half sizes are 1, 0.5 and 1. Turned 45 degrees about y, both horizontal halves add to each
  // axis: 1 * cos 45 + 1 * sin 45 = sqrt(2). The height is untouched.
  ExpectNear(b.extents, {std::sqrt(2.0f), 0.5f, std::sqrt(2.0f)});

  GameObject* ball = MakeSphere({0, 0, 0}, 0.5f);
  ball->transform()->SetLocalScale({1, 3, 1});
  // A sphere cannot stretch, so the largest axis scale applies to the whole radius: 0.5 * 3 = 1.5
  // on every axis.
  ExpectNear(ball->GetComponent<SphereCollider>()->bounds().extents, {1.5f, 1.5f, 1.5f});

  auto* cap = GameObject::Create("Cap")->AddComponent<CapsuleCollider>();
  cap->SetRadius(0.5f);
  cap->SetHeight(3);
  // Direction 0 lays the capsule along x. Its height includes the caps, so it reaches 3 / 2 = 1.5
  // along x and only the radius, 0.5, along y and z.
  cap->SetDirection(0);
  cap->SetCenter({0, 1, 0});
  Bounds cb = cap->bounds();
  ExpectNear(cb.center, {0, 1, 0});
  ExpectNear(cb.extents, {1.5f, 0.5f, 0.5f});

  cap->SetEnabled(false);
  // A disabled collider answers with zero extents rather than its last bounds.
  EXPECT_EQ(cap->bounds().extents, Vector3());
}

TEST(ColliderGeometry, ClosestPointOnEachShape) {
  PhysicsTestWorld w;
  auto* box = MakeBox({0, 0, 0}, {2, 2, 2})->GetComponent<BoxCollider>();
  ExpectNear(box->ClosestPoint({5, 0.5f, 0}), {1, 0.5f, 0});
  ExpectNear(box->ClosestPoint({0.2f, 0.3f, 0}), {0.2f, 0.3f, 0});  // inside: the point itself
  auto* ball = MakeSphere({10, 0, 0}, 1)->GetComponent<SphereCollider>();
  ExpectNear(ball->ClosestPoint({10, 5, 0}), {10, 1, 0});
  GameObject* capObject = GameObject::Create("Cap");
  capObject->transform()->SetPosition({0, 0, 10});
  auto* cap = capObject->AddComponent<CapsuleCollider>();
  cap->SetRadius(0.5f);
  cap->SetHeight(3);
  // With no direction set, the capsule stands along y, so its top is 3 / 2 = 1.5 above its centre.
  ExpectNear(cap->ClosestPoint({0, 5, 10}), {0, 1.5f, 10});
  // The core segment runs from y = -1 to 1, which is half the height less the radius. The point
  // projects onto it at y = 0.5, and the answer lies one radius out from there toward x = 3.
  ExpectNear(cap->ClosestPoint({3, 0.5f, 10}), {0.5f, 0.5f, 10});
  ExpectNear(box->ClosestPointOnBounds({0, 9, 0}), {0, 1, 0});

  GameObject* hullObject = GameObject::Create("Hull");
  hullObject->transform()->SetPosition({0, 0, -10});
  auto* hull = hullObject->AddComponent<MeshCollider>();
  hull->SetSharedMesh(CollisionMesh::Box({2, 2, 2}));
  hull->SetConvex(true);
  // The hull's answer gets a looser tolerance than the box, sphere and capsule above.
  ExpectNear(hull->ClosestPoint({0, 4, -10}), {0, 1, -10}, 0.02f);
}

TEST(ColliderCompound, ChildCollidersJoinTheParentsBodyAndFallAsOne) {
  PhysicsTestWorld w;
  MakeGround();
  GameObject* root = GameObject::Create("Car");
  root->transform()->SetPosition({0, 3, 0});
  auto* rb = root->AddComponent<Rigidbody>();
  rb->SetMass(10);
  GameObject* left = GameObject::Create("Left", root->transform());
  left->transform()->SetLocalPosition({-1, 0, 0});
  auto* lc = left->AddComponent<BoxCollider>();
  GameObject* right = GameObject::Create("Right", root->transform());
  right->transform()->SetLocalPosition({1, 0, 0});
  // The sphere sits two levels below the body, so finding the body takes more than a look at the
  // direct parent.
  GameObject* deeper = GameObject::Create("Deeper", right->transform());
  auto* dc = deeper->AddComponent<SphereCollider>();
  w.Steps(1);
  EXPECT_EQ(lc->attachedRigidbody(), rb);
  EXPECT_EQ(dc->attachedRigidbody(), rb);
  // The ground is in the world too but has no Rigidbody, so the count covers the car alone, and
  // its child colliders add no bodies of their own.
  EXPECT_EQ(w.physics().BodyCount(), 1u);
  w.Steps(150);
  // The box side rests on its face, the sphere side on the sphere: both parts stay where the body
  // put them.
  EXPECT_NEAR(left->transform()->Position().x - deeper->transform()->Position().x, -2, 0.05f);
  EXPECT_LT(root->transform()->Position().y, 1.0f);
  EXPECT_GT(root->transform()->Position().y, 0.3f);
}

TEST(ColliderCompound, CollidersTurnStaticWhenTheirBodyGoesAndJoinOneThatArrives) {
  PhysicsTestWorld w;
  GameObject* go = MakeBox({0, 0, 0}, {1, 1, 1}, 1);
  auto* box = go->GetComponent<BoxCollider>();
  auto* rb = go->GetComponent<Rigidbody>();
  // Without gravity the box stays at the origin, where the ray cast further down expects it.
  rb->SetUseGravity(false);
  EXPECT_EQ(box->attachedRigidbody(), rb);
  DestroyImmediate(rb);
  w.Steps(1);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  // Losing the body does not remove the collider: it stays in the world as a static one.
  EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::Down()));
  auto* again = go->AddComponent<Rigidbody>();
  w.Steps(1);
  EXPECT_EQ(box->attachedRigidbody(), again);
  w.Steps(10);
  // The new body has its gravity left on. After 11 steps, 0.22 s, free fall covers about 0.24,
  // which clears the 0.1 asked for.
  EXPECT_LT(go->transform()->Position().y, -0.1f);
}

TEST(ColliderPlacement, StaticCollidersMovedByCodeAreWhereQueriesAndBodiesLook) {
  PhysicsTestWorld w;
  GameObject* wall = MakeBox({0, 0, 5}, {4, 4, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::Forward(), hit));
  // The wall is 1 thick, so its near face is half a unit before its centre: 5 - 0.5 = 4.5. The
  // later distances follow the same way, 7.5 from z = 8 and 2.5 from z = 3.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  wall->transform()->SetPosition({0, 0, 8});
  // Until the next step (or an explicit sync) queries see the wall where it stood.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::Forward(), hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::Forward(), hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
  // With automatic sync on, the next query picks up the move by itself, with neither a step nor an
  // explicit sync.
  Physics::SetAutoSyncTransforms(true);
  wall->transform()->SetPosition({0, 0, 3});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::Forward(), hit));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
}

TEST(ColliderPlacement, ScaleAndCentreShapeTheCollider) {
  PhysicsTestWorld w;
  GameObject* go = MakeBox({0, 0, 0}, {1, 1, 1});
  go->transform()->SetLocalScale({2, 2, 2});
  go->GetComponent<BoxCollider>()->SetCenter({0, 1, 0});
  w.Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::Down(), hit));
  EXPECT_NEAR(hit.point.y, 3, 1e-4f);  // centre 1 * 2 up, half size 0.5 * 2
}

TEST(ColliderPlacement, DisabledColliderLeavesTheWorldAndComesBack) {
  PhysicsTestWorld w;
  auto* box = MakeBox({0, 0, 0}, {1, 1, 1})->GetComponent<BoxCollider>();
  box->SetEnabled(false);
  // No step runs between the switch and the ray, so enabling, disabling and deactivating the
  // object must all reach queries at once, unlike a moved transform.
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::Down()));
  box->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::Down()));
  box->gameObject()->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::Down()));
}

TEST(ColliderTrigger, TriggersLetBodiesThrough) {
  PhysicsTestWorld w;
  GameObject* zone = MakeBox({0, 0, 0}, {4, 1, 4});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  Rigidbody* ball = MakeSphere({0, 3, 0}, 0.5f, 1)->GetComponent<Rigidbody>();
  w.Steps(60);
  // 60 steps are 1.2 s, in which free fall covers about 7 units. A zone that held the ball would
  // have stopped it near y = 1.
  EXPECT_LT(ball->Position().y, -3);
  zone->GetComponent<BoxCollider>()->SetIsTrigger(false);
  ball->SetPosition({0, 3, 0});
  // The ball still carries the speed of its first fall, nearly 12 units per second. Clearing it
  // makes the second drop start from rest.
  ball->SetVelocity({});
  w.Steps(60);
  // The zone's top face is at 0.5 and the ball's radius is 0.5, so it rests at 1.
  EXPECT_NEAR(ball->Position().y, 1.0f, 0.02f);
}

TEST(ColliderMaterial, BouncinessDecidesTheRebound) {
  PhysicsTestWorld w;
  auto bouncy = std::make_shared<PhysicMaterial>("Bouncy", 0.6f, 0.6f, 1.0f);
  // Maximum takes the larger bounciness of the two surfaces, so the ball's 1.0 wins whatever the
  // ground has.
  bouncy->SetBounceCombine(PhysicMaterialCombine::Maximum);
  MakeGround();
  GameObject* lively = MakeSphere({0, 3.5f, 0}, 0.5f, 1, "Lively");
  lively->GetComponent<SphereCollider>()->SetSharedMaterial(bouncy);
  GameObject* dull = MakeSphere({5, 3.5f, 0}, 0.5f, 1, "Dull");
  float peakLively = 0, peakDull = 0;
  w.Steps(50);  // both land about step 39
  // Peaks are gathered only after the first landing. Otherwise the starting height of 3.5 would
  // count as a rebound and the dull ball would fail. The lively ball tops out about 39 steps after
  // its bounce, inside this window.
  for (int i = 0; i < 60; ++i) {
    w.Steps(1);
    peakLively = std::max(peakLively, lively->transform()->Position().y);
    peakDull = std::max(peakDull, dull->transform()->Position().y);
  }
  EXPECT_GT(peakLively, 2.5f);
  EXPECT_LT(peakDull, 0.6f);
}

TEST(ColliderMaterial, FrictionHoldsOnASlopeAndASwappedMaterialLetsGo) {
  PhysicsTestWorld w;
  GameObject* slope = MakeBox({0, 0, 0}, {20, 1, 20}, 0, "Slope");
  slope->transform()->SetRotation(Quaternion::Euler(0, 0, 20));
  auto grippy = std::make_shared<PhysicMaterial>("Grippy", 1.0f, 1.0f);
  auto ice = std::make_shared<PhysicMaterial>("Ice", 0.0f, 0.0f);
  // Minimum makes the pair's friction zero whatever the slope's own friction is.
  ice->SetFrictionCombine(PhysicMaterialCombine::Minimum);
  Vector3 up = slope->transform()->Up();
  // Half the slab plus half the crate is 0.5 + 0.5 = 1 along the slope's normal, so the crate
  // starts in contact and does not drop.
  GameObject* crate = MakeBox(up * 1.0f, {1, 1, 1}, 1, "Crate");
  crate->transform()->SetRotation(slope->transform()->Rotation());
  auto* cc = crate->GetComponent<BoxCollider>();
  cc->SetSharedMaterial(grippy);
  w.Steps(100);
  Vector3 held = crate->transform()->Position();
  // A 20 degree slope needs a friction of about tan 20 = 0.36 to hold a crate.
  EXPECT_LT(Vector3::Distance(held, up * 1.0f), 0.1f);
  cc->SetSharedMaterial(ice);
  // A crate at rest for this long may have gone to sleep, and a sleeping body would not slide, so
  // it is woken explicitly.
  crate->GetComponent<Rigidbody>()->WakeUp();
  w.Steps(50);
  // Without friction the pull along the slope is 9.81 * sin 20, about 3.4, which gives roughly 1.7
  // units in one second.
  EXPECT_GT(Vector3::Distance(crate->transform()->Position(), held), 1.0f);
}

TEST(ColliderMaterial, OwnMaterialIsACopyAndCombineModesRank) {
  PhysicsTestWorld w;
  auto shared = std::make_shared<PhysicMaterial>("Rubber", 0.9f, 1.0f, 0.5f);
  auto* a = MakeBox({}, {1, 1, 1})->GetComponent<BoxCollider>();
  a->SetSharedMaterial(shared);
  // Asking for the own material puts a private copy in the collider's slot, so the edit below
  // leaves the shared one, and whoever else uses it, alone.
  auto own = a->material();
  own->SetDynamicFriction(0.1f);
  EXPECT_FLOAT_EQ(shared->DynamicFriction(), 0.9f);
  EXPECT_EQ(a->sharedMaterial(), own);
  EXPECT_EQ(a->material(), own);  // made once

  using C = PhysicMaterialCombine;
  // When the two modes differ the higher-ranked one decides. These four lines fix the order
  // Average, Minimum, Multiply, Maximum, from lowest to highest: Minimum with Multiply gives 0.2 *
  // 0.6 = 0.12, not 0.2.
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, 0.6f, C::Average, C::Average), 0.4f);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, 0.6f, C::Minimum, C::Average), 0.2f);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, 0.6f, C::Minimum, C::Multiply), 0.12f);
  EXPECT_FLOAT_EQ(PhysicMaterial::Combine(0.2f, 0.6f, C::Maximum, C::Multiply), 0.6f);
  shared->SetBounciness(4);
  // Out-of-range values are treated in two ways: a bounciness above 1 is clamped, while a negative
  // static friction is refused with an error and the old value stays.
  EXPECT_FLOAT_EQ(shared->Bounciness(), 1);
  shared->SetStaticFriction(-1);
  EXPECT_FLOAT_EQ(shared->StaticFriction(), 1.0f);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "refusing a static friction"));
}

TEST(ColliderMesh, ConcaveMeshIsHitFromItsFrontAndHoldsBodies) {
  PhysicsTestWorld w;
  auto* floor = GameObject::Create("Floor")->AddComponent<MeshCollider>();
  floor->SetSharedMesh(Floor(true));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 3, 1}, Vector3::Down(), hit));
  EXPECT_NEAR(hit.point.y, 0, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  EXPECT_GE(hit.triangleIndex, 0);
  EXPECT_FALSE(Physics::Raycast({1, -3, 1}, Vector3::Up()));  // the back face lets rays through
  Rigidbody* ball = MakeSphere({0, 2, 0}, 0.5f, 1)->GetComponent<Rigidbody>();
  w.Steps(80);
  EXPECT_NEAR(ball->Position().y, 0.5f, 0.03f);
  floor->SetSharedMesh(Floor(false));
  // The new mesh faces down, so the same upward ray now meets a front face. No step runs in
  // between, so replacing the mesh must reach queries at once.
  EXPECT_TRUE(Physics::Raycast({1, -3, 1}, Vector3::Up()));
}

TEST(ColliderMesh, ConvexMeshMovesWithABodyAndBadMeshesAreRefused) {
  PhysicsTestWorld w;
  MakeGround();
  GameObject* go = GameObject::Create("Crate");
  go->transform()->SetPosition({0, 3, 0});
  auto* mc = go->AddComponent<MeshCollider>();
  mc->SetSharedMesh(CollisionMesh::Box({1, 1, 1}));
  mc->SetConvex(true);
  go->AddComponent<Rigidbody>();
  w.Steps(120);
  EXPECT_NEAR(go->transform()->Position().y, 0.5f, 0.03f);

  auto broken = std::make_shared<CollisionMesh>();
  broken->vertices = {{0, 0, 0}, {1, 0, 0}};
  // Index 7 points past the two vertices. The mesh is refused with a logged error instead of being
  // read out of range.
  broken->triangles = {0, 1, 7};
  auto* bad = GameObject::Create("Bad")->AddComponent<MeshCollider>();
  bad->SetSharedMesh(broken);
  w.Steps(1);
  EXPECT_TRUE(w.log().Contains(LogLevel::Error, "triangle index 7"));
  // A concave mesh on a body falls back to its hull, with a warning.
  GameObject* moving = GameObject::Create("Moving");
  // Five units to the side keeps this crate from landing on the first one.
  moving->transform()->SetPosition({5, 3, 0});
  moving->AddComponent<MeshCollider>()->SetSharedMesh(CollisionMesh::Box({1, 1, 1}));
  moving->AddComponent<Rigidbody>();
  w.Steps(120);
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "concave mesh cannot move with a body"));
  EXPECT_NEAR(moving->transform()->Position().y, 0.5f, 0.03f);
}
