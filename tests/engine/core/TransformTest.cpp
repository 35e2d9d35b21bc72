#include <gtest/gtest.h>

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
