#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "tests/support/MathAsserts.h"

#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

using Engine::Testing::ExpectNear;

TEST(Transform, ParentingKeepsWorldPlacementOrLocalValues) {
  TestWorld tw;
  auto* parent = GameObject::Create("parent")->transform();
  parent->SetPosition({10, 0, 0});
  parent->SetRotation(Quaternion::Euler(0, 90, 0));
  parent->SetLocalScale({2, 2, 2});
  auto* child = GameObject::Create("child")->transform();
  child->SetPosition({10, 0, 4});

  child->SetParent(parent, true);
  ExpectNear(child->Position(), {10, 0, 4});
  ExpectNear(child->LocalPosition(), {-2, 0, 0});  // 4 m ahead of the world is 2 m to the parent's left
  ExpectNear(child->LossyScale(), {1, 1, 1});
  ExpectNear(child->EulerAngles(), {0, 0, 0});

  child->SetParent(nullptr, true);
  ExpectNear(child->Position(), {10, 0, 4});

  child->SetLocalPosition({1, 0, 0});
  child->SetParent(parent, false);
  ExpectNear(child->LocalPosition(), {1, 0, 0});
  ExpectNear(child->Position(), {10, 0, -2});  // parent's right is world back
  EXPECT_TRUE(child->IsChildOf(parent));
  EXPECT_TRUE(child->IsChildOf(child));
  EXPECT_FALSE(parent->IsChildOf(child));
  EXPECT_EQ(child->Root(), parent);

  parent->SetParent(child);  // a cycle is refused
  EXPECT_EQ(parent->Parent(), nullptr);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "cannot be parented"));

  parent->DetachChildren();
  EXPECT_EQ(parent->ChildCount(), 0);
  ExpectNear(child->Position(), {10, 0, -2});
}

TEST(Transform, PointsDirectionsAndVectorsBothWays) {
  TestWorld tw;
  auto* t = GameObject::Create("t")->transform();
  t->SetPosition({1, 2, 3});
  t->SetRotation(Quaternion::Euler(0, 90, 0));
  t->SetLocalScale({2, 1, 1});
  ExpectNear(t->TransformPoint({1, 0, 0}), {1, 2, 1});
  ExpectNear(t->InverseTransformPoint({1, 2, 1}), {1, 0, 0});
  ExpectNear(t->TransformDirection({1, 0, 0}), {0, 0, -1});
  ExpectNear(t->TransformVector({1, 0, 0}), {0, 0, -2});
  ExpectNear(t->InverseTransformVector({0, 0, -2}), {1, 0, 0});
  ExpectNear(t->Forward(), {1, 0, 0});
  ExpectNear(t->Right(), {0, 0, -1});
  ExpectNear(t->Up(), {0, 1, 0});
  ExpectNear(t->LocalToWorldMatrix().MultiplyPoint3x4({1, 0, 0}), {1, 2, 1});
}

TEST(Transform, LookAtRotateAroundAndTranslate) {
  TestWorld tw;
  auto* t = GameObject::Create("t")->transform();
  t->LookAt(Vector3{1, 0, 1});
  ExpectNear(t->EulerAngles(), {0, 45, 0});
  t->SetPosition({0, 0, 0});
  t->LookAt(Vector3{0, -1, 1});  // 45 degrees down is a positive pitch
  ExpectNear(t->EulerAngles(), {45, 0, 0});
  t->LookAt(Vector3{0, 0, 0});  // looking at itself changes nothing
  ExpectNear(t->EulerAngles(), {45, 0, 0});

  auto* orbit = GameObject::Create("o")->transform();
  orbit->SetPosition({1, 0, 0});
  orbit->RotateAround({0, 0, 0}, Vector3::Up(), 90);
  ExpectNear(orbit->Position(), {0, 0, -1});
  ExpectNear(orbit->EulerAngles(), {0, 90, 0});
  orbit->Translate({0, 0, 1});  // along its own forward, now world +x
  ExpectNear(orbit->Position(), {1, 0, -1});
  orbit->Translate({0, 0, 1}, Space::World);
  ExpectNear(orbit->Position(), {1, 0, 0});
  orbit->Rotate({0, 90, 0});
  ExpectNear(orbit->EulerAngles(), {0, 180, 0});
}

TEST(Transform, ChildrenByIndexNameSiblingOrderAndNaNRefusal) {
  TestWorld tw;
  auto* root = GameObject::Create("root")->transform();
  auto* a = GameObject::Create("a", root)->transform();
  auto* b = GameObject::Create("b", root)->transform();
  EXPECT_EQ(root->GetChild(1), b);
  b->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), b);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  EXPECT_EQ(root->Find("a"), a);
  a->SetPosition({std::nanf(""), 0, 0});
  ExpectNear(a->Position(), {0, 0, 0});
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "not a finite number"));
}

// World placement is kept between reads; every change up the chain must show in the next read,
// to the bit what walking the chain gives.
TEST(Transform, WorldPlacementReadAfterAnyChangeUpTheChainMatchesTheChainItself) {
  TestWorld tw;
  auto* top = GameObject::Create("top")->transform();
  auto* other = GameObject::Create("other")->transform();
  auto* middle = GameObject::Create("middle", top)->transform();
  auto* leaf = GameObject::Create("leaf", middle)->transform();
  other->SetPosition({-3, 1, 2});
  other->SetRotation(Quaternion::Euler(10, 0, 30));
  leaf->SetLocalPosition({0.5f, 1, -2});
  leaf->SetLocalRotation(Quaternion::Euler(0, 15, 0));

  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"top moves",
       [&] {
         top->SetPosition({4, 5, 6});
       }},
      {"top turns", [&] { top->SetRotation(Quaternion::Euler(0, 70, 0)); }},
      {"top scales",
       [&] {
         top->SetLocalScale({2, 3, 0.5f});
       }},
      {"middle moves locally",
       [&] {
         middle->SetLocalPosition({1, 0, 1});
       }},
      {"middle turns locally", [&] { middle->SetLocalRotation(Quaternion::Euler(20, 0, 5)); }},
      {"middle moves to other, keeping its place", [&] { middle->SetParent(other, true); }},
      {"middle moves to top, keeping local values", [&] { middle->SetParent(top, false); }},
      {"middle becomes a root", [&] { middle->SetParent(nullptr, true); }},
      {"leaf moves to top", [&] { leaf->SetParent(top, true); }},
      {"leaf turns about a point",
       [&] {
         leaf->RotateAround({1, 1, 1}, {0, 1, 0}, 33);
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    (void)leaf->Position();  // read first, so that a stale value would be kept
    change();
    const Transform* p = leaf->Parent();
    Vector3 position = p ? p->TransformPoint(leaf->LocalPosition()) : leaf->LocalPosition();
    EXPECT_EQ(leaf->Position().x, position.x);
    EXPECT_EQ(leaf->Position().y, position.y);
    EXPECT_EQ(leaf->Position().z, position.z);
    // Rotations and scales multiply from the root down, as the chain does.
    std::vector<const Transform*> chain{leaf};
    while (chain.back()->Parent()) chain.push_back(chain.back()->Parent());
    Quaternion rotation = chain.back()->LocalRotation();
    Vector3 scale = chain.back()->LocalScale();
    for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it) {
      rotation = rotation * (*it)->LocalRotation();
      scale = Vector3::Scale(scale, (*it)->LocalScale());
    }
    EXPECT_EQ(leaf->Rotation().x, rotation.x);
    EXPECT_EQ(leaf->Rotation().y, rotation.y);
    EXPECT_EQ(leaf->Rotation().z, rotation.z);
    EXPECT_EQ(leaf->Rotation().w, rotation.w);
    EXPECT_EQ(leaf->LossyScale().x, scale.x);
    EXPECT_EQ(leaf->LossyScale().y, scale.y);
    EXPECT_EQ(leaf->LossyScale().z, scale.z);
  }
}
