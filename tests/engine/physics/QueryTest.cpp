/*
 * Checks the static Physics queries (rays, lines, shape casts and overlaps) against shapes whose
 * surfaces are easy to work out by hand. Many tests share one row of static shapes along +z, query
 * it straight after building it, and compare the names found, which checks the order as well as
 * the set. Others look at bodies made of several colliders, refused input and camera rays. The
 * last test compares the nearest-hit query with the full sorted one over a large random scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "tests/engine/physics/PhysicsTestSupport.h"
#include "tests/support/MathAsserts.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// Keeps the order of the results, so comparing the names also checks how the query sorted them.
std::vector<std::string> Names(const std::vector<Collider*>& cs) {
  std::vector<std::string> out;
  for (Collider* c : cs) out.push_back(c->Name());
  return out;
}

std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> out;
  for (const RaycastHit& h : hits) out.push_back(h.collider->Name());
  return out;
}

// Height is the full length including the caps, and axis 0 lies along x. No Rigidbody is added, so
// the capsule is static.
GameObject* MakeCapsule(Vector3 position, float radius, float height, int axis, std::string name) {
  GameObject* go = GameObject::Create(std::move(name));
  go->transform()->SetPosition(position);
  auto* c = go->AddComponent<CapsuleCollider>();
  c->SetRadius(radius);
  c->SetHeight(height);
  c->SetDirection(axis);
  return go;
}

// A row of hand-placed shapes along +z: a box at 5, a sphere at 10, a capsule lying across at 15, a
// trigger box at 20 and a box on layer 8 at 25.
struct Row {
  // Along z the shapes fill 4 to 6, 9 to 11, 14.5 to 15.5, 19 to 21 and 24 to 26. The distances in
  // the tests come from these faces. The pointers do not own the objects, and a world has to exist
  // before a Row is built.
  GameObject *box, *sphere, *capsule, *trigger, *layered;
  Row() {
    box = MakeBox({0, 0, 5}, {2, 2, 2}, 0, "Box");
    sphere = MakeSphere({0, 0, 10}, 1, 0, "Sphere");
    capsule = MakeCapsule({0, 0, 15}, 0.5f, 4, 0, "Capsule");
    trigger = MakeBox({0, 0, 20}, {2, 2, 2}, 0, "Trigger");
    // The trigger flag here and the layer below are set after the colliders exist, and the tests
    // query without stepping, so both changes must count at once.
    trigger->GetComponent<BoxCollider>()->SetIsTrigger(true);
    layered = MakeBox({0, 0, 25}, {2, 2, 2}, 0, "Layered");
    layered->SetLayer(8);
  }
};

}  // namespace

TEST(Raycast, HitsEachShapeAtItsSurfaceWithItsNormal) {
  PhysicsTestWorld w;
  Row row;
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::Forward(), hit));
  EXPECT_EQ(hit.collider->Name(), "Box");
  ExpectNear(hit.point, {0, 0, 4});
  ExpectNear(hit.normal, {0, 0, -1});
  EXPECT_NEAR(hit.distance, 4, 1e-4f);
  // The box has no Rigidbody, so the hit carries none and its transform is the collider's own.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.transform(), row.box->transform());

  // Past the box: the sphere, hit off-centre so the normal tilts.
  ASSERT_TRUE(Physics::Raycast({0, 0.6f, 7}, Vector3::Forward(), hit));
  EXPECT_EQ(hit.collider->Name(), "Sphere");
  // At height 0.6 a sphere of radius 1 is sqrt(1 - 0.36) = 0.8 deep, so the ray meets it at z =
  // 9.2. The normal is the same offset from the centre, (0, 0.6, -0.8).
  EXPECT_NEAR(hit.point.z, 10 - 0.8f, 1e-4f);
  ExpectNear(hit.normal, {0, 0.6f, -0.8f});
  // The capsule across the path: its side from the front, its end cap from the side.
  ASSERT_TRUE(Physics::Raycast({1, 0, 12}, Vector3::Forward(), hit));
  EXPECT_EQ(hit.collider->Name(), "Capsule");
  EXPECT_NEAR(hit.point.z, 14.5f, 1e-4f);
  ASSERT_TRUE(Physics::Raycast({5, 0, 15}, Vector3::Left(), hit));
  EXPECT_EQ(hit.collider->Name(), "Capsule");
  // The capsule is 4 long, so its end is 2 from the centre.
  EXPECT_NEAR(hit.point.x, 2, 1e-4f);
  ExpectNear(hit.normal, {1, 0, 0});
}

TEST(Raycast, DistanceMaskAndDirectionLimitTheHit) {
  PhysicsTestWorld w;
  Row row;
  // The box's front face is at 4: a reach of 3.9 falls short of it and 4.1 gets there.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::Forward(), 3.9f));
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::Forward(), 4.1f));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::Back()));
  RaycastHit hit;
  // The mask lets through layer 8 alone, so the four nearer shapes do not block the ray.
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, Physics::Infinity, LayerMask::Of(8)));
  EXPECT_EQ(hit.collider->Name(), "Layered");
  // A ray starting inside a collider does not report it.
  ASSERT_TRUE(Physics::Raycast({0, 0, 5}, Vector3::Forward(), hit));
  EXPECT_EQ(hit.collider->Name(), "Sphere");
  // Unnormalised directions are fine; a zero direction hits nothing.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 7}, hit));
  // Distance is measured in world units, not in multiples of the direction's length, which would
  // have given 4 / 7.
  EXPECT_NEAR(hit.distance, 4, 1e-4f);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::Zero()));
}

TEST(Raycast, IgnoreRaycastLayerIsLeftOutByDefault) {
  PhysicsTestWorld w;
  GameObject* hidden = MakeBox({0, 0, 5}, {2, 2, 2}, 0, "Hidden");
  hidden->SetLayer(Layers::NameToLayer("Ignore Raycast"));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::Forward()));
  // Passing every layer explicitly brings the box back, so it was the default mask that hid it.
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::Forward(), Physics::Infinity, Physics::AllLayers));
}

TEST(RaycastAll, ReturnsEveryHitSortedByDistanceWithTriggersAsAsked) {
  PhysicsTestWorld w;
  Row row;
  Ray ray({0, 0, 0}, Vector3::Forward());
  // With no options given, triggers are among the hits.
  auto all = Physics::RaycastAll(ray);
  EXPECT_EQ(Names(all), (std::vector<std::string>{"Box", "Sphere", "Capsule", "Trigger", "Layered"}));
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].distance, all[i].distance);
  auto noTriggers =
      Physics::RaycastAll(ray, Physics::Infinity, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore);
  EXPECT_EQ(Names(noTriggers), (std::vector<std::string>{"Box", "Sphere", "Capsule", "Layered"}));
  // This switch changes what a query does when it says nothing about triggers. An explicit choice
  // in the call still wins, which is why the next two counts are 4 and 5.
  Physics::SetQueriesHitTriggers(false);
  EXPECT_EQ(Physics::RaycastAll(ray).size(), 4u);
  EXPECT_EQ(Physics::RaycastAll(ray, Physics::Infinity, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Collide)
                .size(),
            5u);
  // A reach of 12 covers the sphere's face at 9 but not the capsule's at 14.5.
  auto nearOnly = Physics::RaycastAll(ray, 12);
  EXPECT_EQ(Names(nearOnly), (std::vector<std::string>{"Box", "Sphere"}));
}

TEST(RaycastAll, NonAllocFillsTheNearestThatFit) {
  PhysicsTestWorld w;
  Row row;
  std::array<RaycastHit, 3> buffer;
  // Five shapes lie on the ray but only three fit. The buffer must hold the nearest three in
  // order, not whichever were met first.
  int n = Physics::RaycastNonAlloc(Ray({0, 0, 0}, Vector3::Forward()), buffer);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(buffer[0].collider->Name(), "Box");
  EXPECT_EQ(buffer[2].collider->Name(), "Capsule");
  std::array<RaycastHit, 8> big;
  // The return value is the number of hits written, not the size of the buffer.
  EXPECT_EQ(Physics::RaycastNonAlloc(Ray({0, 0, 0}, Vector3::Forward()), big), 5);
}

TEST(RaycastAll, BodiesAreHitThroughTheirCompoundParts) {
  PhysicsTestWorld w;
  GameObject* root = GameObject::Create("Truck");
  root->transform()->SetPosition({0, 0, 10});
  auto* rb = root->AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  GameObject* cab = GameObject::Create("Cab", root->transform());
  cab->transform()->SetLocalPosition({0, 0, -2});
  cab->AddComponent<BoxCollider>();
  GameObject* bed = GameObject::Create("Bed", root->transform());
  bed->transform()->SetLocalPosition({0, 0, 2});
  bed->AddComponent<BoxCollider>();
  auto hits = Physics::RaycastAll(Ray({0, 0, 0}, Vector3::Forward()));
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"Cab", "Bed"}));
  // A hit on a part names the part as its collider, but its rigidbody and transform are those of
  // the body at the root.
  EXPECT_EQ(hits[0].rigidbody, rb);
  EXPECT_EQ(hits[0].transform(), root->transform());
  // The bed's centre is at 10 + 2 = 12, and half a unit off for its near face gives 11.5.
  EXPECT_NEAR(hits[1].distance, 11.5f, 1e-4f);
}

TEST(Linecast, ReportsTheFirstColliderBetweenTwoPoints) {
  PhysicsTestWorld w;
  Row row;
  RaycastHit hit;
  // The segment ends at 3.5, short of the box's face at 4.
  EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 3.5f}));
  // Walking the row backwards, the first shape met is the one farthest from the origin.
  ASSERT_TRUE(Physics::Linecast({0, 0, 30}, {0, 0, 0}, hit));
  EXPECT_EQ(hit.collider->Name(), "Layered");
  // A segment with no length has no direction and hits nothing.
  EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 0}));
}

TEST(ShapeCasts, SphereBoxAndCapsuleStopAtTheirFirstTouch) {
  PhysicsTestWorld w;
  MakeGround(0, "Ground");
  MakeBox({0, 1, 10}, {2, 2, 2}, 0, "Wall");
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0, 1, 0}, 0.5f, Vector3::Forward(), hit));
  EXPECT_EQ(hit.collider->Name(), "Wall");
  // The distance is how far the sphere's centre travels: the wall's face at 9 less the radius 0.5.
  // The hit point, in contrast, lies on the wall itself.
  EXPECT_NEAR(hit.distance, 8.5f, 0.01f);
  EXPECT_NEAR(hit.point.z, 9, 0.01f);
  ExpectNear(hit.normal, {0, 0, -1}, 0.01f);
  ASSERT_TRUE(Physics::SphereCast(Ray({0, 5, 0}, Vector3::Down()), 0.5f, hit));
  EXPECT_EQ(hit.collider->Name(), "Ground");
  EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
  ExpectNear(hit.normal, {0, 1, 0}, 0.01f);
  // Starting inside the ground: the cast leaves it unreported.
  EXPECT_FALSE(Physics::SphereCast({0, -0.5f, 0}, 0.25f, Vector3::Back(), hit, 10));

  // The box is given by half sizes, so it reaches 0.5 ahead of its centre and stops after 8.5. Its
  // underside is at y = 1, clear of the ground.
  ASSERT_TRUE(Physics::BoxCast({0, 1.5f, 0}, {0.5f, 0.5f, 0.5f}, Vector3::Forward(), hit, Quaternion::Identity(), 20));
  EXPECT_EQ(hit.collider->Name(), "Wall");
  EXPECT_NEAR(hit.distance, 8.5f, 0.01f);
  // Turned 45 degrees, the box reaches the wall with its edge, 0.5 * sqrt(2) ahead of its centre.
  ASSERT_TRUE(
      Physics::BoxCast({0, 1.5f, 0}, {0.5f, 0.5f, 0.5f}, Vector3::Forward(), hit, Quaternion::Euler(0, 45, 0), 20));
  EXPECT_NEAR(hit.distance, 9 - 0.5f * std::sqrt(2.0f), 0.02f);

  // The two points are the ends of the capsule's core. It lies across the path, so only its radius
  // counts toward the wall.
  ASSERT_TRUE(Physics::CapsuleCast({-2, 1.5f, 0}, {2, 1.5f, 0}, 0.5f, Vector3::Forward(), hit, 20));
  EXPECT_EQ(hit.collider->Name(), "Wall");
  EXPECT_NEAR(hit.distance, 8.5f, 0.01f);
  // A reach of 8 is half a unit too short for the same cast.
  EXPECT_FALSE(Physics::CapsuleCast({-2, 1.5f, 0}, {2, 1.5f, 0}, 0.5f, Vector3::Forward(), hit, 8));
}

TEST(ShapeCasts, AllHitsAreSortedAndFiltered) {
  PhysicsTestWorld w;
  Row row;
  auto hits = Physics::SphereCastAll(Ray({0, 0, 0}, Vector3::Forward()), 0.5f);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Box", "Sphere", "Capsule", "Trigger", "Layered"}));
  // Layer 0 leaves out the box on layer 8, and ignoring triggers leaves out the trigger, so three
  // of the five remain.
  auto masked = Physics::SphereCastAll(Ray({0, 0, 0}, Vector3::Forward()), 0.5f, Physics::Infinity, LayerMask::Of(0),
                                       QueryTriggerInteraction::Ignore);
  EXPECT_EQ(Names(masked), (std::vector<std::string>{"Box", "Sphere", "Capsule"}));
  // The moving box would touch the capsule after 14.5 - 0.2 = 14.3, beyond the reach of 12.
  auto boxes = Physics::BoxCastAll({0, 0, 0}, {0.2f, 0.2f, 0.2f}, Vector3::Forward(), Quaternion::Identity(), 12);
  EXPECT_EQ(Names(boxes), (std::vector<std::string>{"Box", "Sphere"}));
  // A reach of 16 is enough for the capsule at 14.3 but not for the trigger at 19 - 0.2 = 18.8.
  auto caps = Physics::CapsuleCastAll({0, -0.5f, 0}, {0, 0.5f, 0}, 0.2f, Vector3::Forward(), 16);
  EXPECT_EQ(Names(caps), (std::vector<std::string>{"Box", "Sphere", "Capsule"}));
}

TEST(Overlaps, SphereBoxAndCapsuleFindWhatTheyTouch) {
  PhysicsTestWorld w;
  Row row;
  // The centre is midway across the gap from 6 to 9, 1.5 from either shape, so a radius of 1
  // touches neither and 1.6 touches both.
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 7.5f}, 1)), (std::vector<std::string>{}));
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 7.5f}, 1.6f)), (std::vector<std::string>{"Box", "Sphere"}));
  // The sphere covers z from 14 to 26. The names come back in the order of the row, not nearest
  // first: the trigger surrounds the centre yet is listed second.
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 20}, 6)), (std::vector<std::string>{"Capsule", "Trigger", "Layered"}));
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 20}, 6, Physics::AllLayers, QueryTriggerInteraction::Ignore)),
            (std::vector<std::string>{"Capsule", "Layered"}));
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 20}, 6, LayerMask::Of(8))), (std::vector<std::string>{"Layered"}));

  // A thin box between the box and the sphere touches neither until it turns to reach along z.
  EXPECT_TRUE(Physics::OverlapBox({0, 0, 7.5f}, {0.1f, 0.1f, 1.4f}).empty());
  // A half length of 1.6 spans 5.9 to 9.1 and reaches into both neighbours, while 1.4 stops at 6.1
  // and 8.9. Turned 90 degrees, the long side lies along x and only 0.1 is left along z.
  EXPECT_EQ(Names(Physics::OverlapBox({0, 0, 7.5f}, {0.1f, 0.1f, 1.6f})), (std::vector<std::string>{"Box", "Sphere"}));
  EXPECT_TRUE(Physics::OverlapBox({0, 0, 7.5f}, {0.1f, 0.1f, 1.6f}, Quaternion::Euler(0, 90, 0)).empty());
  EXPECT_FALSE(Physics::CheckBox({0, 0, 7.5f}, {0.1f, 0.1f, 1.6f}, Quaternion::Euler(0, 90, 0)));

  // The radius extends past both end points: 6.5 - 0.6 = 5.9 and 8.5 + 0.6 = 9.1.
  EXPECT_EQ(Names(Physics::OverlapCapsule({0, 0, 6.5f}, {0, 0, 8.5f}, 0.6f)),
            (std::vector<std::string>{"Box", "Sphere"}));
  // A small sphere wholly inside the box counts as an overlap, unlike a ray that starts inside a
  // collider.
  EXPECT_TRUE(Physics::CheckSphere({0, 0, 5}, 0.1f));
  EXPECT_FALSE(Physics::CheckSphere({0, 5, 5}, 0.1f));
  EXPECT_TRUE(Physics::CheckCapsule({0, 3, 5}, {0, 0.5f, 5}, 0.1f));

  std::array<Collider*, 1> one{};
  // Two shapes overlap, but the count returned stops at what the buffer holds.
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 7.5f}, 1.6f, one), 1);
  EXPECT_EQ(one[0]->Name(), "Box");
}

TEST(Overlaps, BodiesAreFoundThroughTheirParts) {
  PhysicsTestWorld w;
  GameObject* root = GameObject::Create("Body");
  root->AddComponent<Rigidbody>()->SetUseGravity(false);
  GameObject* part = GameObject::Create("Part", root->transform());
  part->transform()->SetLocalPosition({3, 0, 0});
  part->AddComponent<SphereCollider>();
  root->AddComponent<BoxCollider>();
  // Overlaps report the colliders themselves, so a body's child is found under its own name.
  EXPECT_EQ(Names(Physics::OverlapSphere({3, 0, 0}, 0.2f)), (std::vector<std::string>{"Part"}));
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 0.2f)), (std::vector<std::string>{"Body"}));
  // One body with two parts in range gives two results, not one for the body.
  EXPECT_EQ(Physics::OverlapSphere({1.5f, 0, 0}, 2.5f).size(), 2u);
}

TEST(QueryInput, NonFiniteInputIsRefusedWithALogLine) {
  PhysicsTestWorld w;
  Row row;
  float nan = std::nanf("");
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({nan, 0, 0}, Vector3::Forward(), hit));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::Forward(), hit, nan));
  EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, -1, Vector3::Forward(), hit));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, nan).empty());
  EXPECT_FALSE(Physics::CheckBox({0, 0, 5}, {-1, 1, 1}));
  // The five refused calls log one error each. Negative sizes are turned away just like NaN,
  // whether the query returns a flag or a list.
  EXPECT_EQ(w.log().Count(LogLevel::Error), 5);
  // A negative distance is an empty query, not an error.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::Forward(), -5));
  EXPECT_EQ(w.log().Count(LogLevel::Error), 5);
}

TEST(ColliderRaycast, TestsOneColliderAlone) {
  PhysicsTestWorld w;
  Row row;
  RaycastHit hit;
  auto* sphere = row.sphere->GetComponent<SphereCollider>();
  // The box stands in front of the sphere on this ray but plays no part, because only the sphere's
  // own collider is tested.
  ASSERT_TRUE(sphere->Raycast(Ray({0, 0, 0}, Vector3::Forward()), hit, 100));
  EXPECT_EQ(hit.collider, sphere);
  EXPECT_NEAR(hit.distance, 9, 1e-4f);
  // The sphere's near face is at 9, out of reach for a length of 8.
  EXPECT_FALSE(sphere->Raycast(Ray({0, 0, 0}, Vector3::Forward()), hit, 8));
}

TEST(Raycast, ACameraRayThroughTheScreenFindsWhatIsDrawnThere) {
  PhysicsTestWorld w;
  // The resolution is fixed first because the pixel positions below depend on it: (640, 360) is
  // the middle of the screen only at 1280 x 720.
  Screen::SetResolution(1280, 720, false);
  GameObject* eye = GameObject::Create("Eye");
  eye->transform()->SetPosition({0, 2, 0});
  auto* camera = eye->AddComponent<Camera>();
  GameObject* target = MakeBox({3, 2, 10}, {1, 1, 1}, 0, "Target");
  RaycastHit hit;
  // The target's centre goes to a screen point and back to a ray. The two conversions must undo
  // each other for the ray to find it.
  ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay(camera->WorldToScreenPoint({3, 2, 10})), hit));
  EXPECT_EQ(hit.collider->gameObject(), target);
  // The middle of the screen looks straight along +z from x = 0 and passes the target, which
  // begins at x = 2.5.
  EXPECT_FALSE(Physics::Raycast(camera->ScreenPointToRay({640, 360, 0}), hit));
}

TEST(Queries, TheNearestHitOfARayIsTheFirstOfAllItsHitsAmongManyColliders) {
  // The nearest-hit walk stops early; it must still find exactly what the full walk finds first.
  Engine::Testing::TestWorld tw;
  // A fixed seed repeats the same scene and rays on each run with the same standard library, so a
  // failing index can be looked up again.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> pos(-60, 60), size(0.5f, 12), angle(0, 360);
  for (int i = 0; i < 400; ++i) {
    GameObject* go = GameObject::Create("Box" + std::to_string(i));
    // Heights are divided by 4, to within 15 of zero. This packs the shapes into a flat layer
    // where many rays cross several of them.
    go->transform()->SetPosition({pos(rng), pos(rng) / 4, pos(rng)});
    go->transform()->SetRotation(Quaternion::Euler(0, angle(rng), 0));
    if (i % 3 == 0)
      go->AddComponent<SphereCollider>()->SetRadius(size(rng) / 2);
    else
      go->AddComponent<BoxCollider>()->SetSize({size(rng), size(rng), size(rng)});
  }
  tw.Frames(1);
  int hits = 0;
  for (int i = 0; i < 2000; ++i) {
    Ray ray{{pos(rng), pos(rng) / 4, pos(rng)}, Vector3{pos(rng), pos(rng) / 3, pos(rng)}.Normalized()};
    RaycastHit nearest;
    // Both queries get the same reach of 150. With different limits they could rightly disagree
    // near the end of the ray.
    const bool hit = Physics::Raycast(ray, nearest, 150);
    auto all = Physics::RaycastAll(ray, 150);
    // The two must agree on a miss as well. Stopping here on a mismatch also keeps front() from
    // being called on an empty list below.
    ASSERT_EQ(hit, !all.empty()) << i;
    if (!hit) continue;
    ++hits;
    EXPECT_EQ(nearest.collider, all.front().collider) << i;
    EXPECT_FLOAT_EQ(nearest.distance, all.front().distance) << i;
  }
  // Guards against an empty success: if nearly every ray missed, the comparisons above would
  // hardly run and the test would still pass.
  EXPECT_GT(hits, 500);
}
