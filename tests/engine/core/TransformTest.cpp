/*
 * Checks that the world placement of a transform agrees with its local values and its chain of
 * parents. Small cases with hand-worked numbers come first and allow for rounding; the later tests
 * compare to the bit against a walk up the chain, since placements are cached between reads. Those
 * tests edit a tree, read in different orders, and look for a stale placement or for a world
 * version that moved when it should not have, or stayed when it should have moved. Each test
 * builds its own world before creating objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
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

  // Keeping the world placement means new local values are worked out: the offset (0, 0, 4) lies
  // along the parent's left and is halved by its scale of 2, giving (-2, 0, 0).
  child->SetParent(parent, true);
  ExpectNear(child->Position(), {10, 0, 4});
  ExpectNear(child->LocalPosition(), {-2, 0, 0});  // 4 m ahead of the world is 2 m to the parent's left
  ExpectNear(child->LossyScale(), {1, 1, 1});
  ExpectNear(child->EulerAngles(), {0, 0, 0});

  child->SetParent(nullptr, true);
  ExpectNear(child->Position(), {10, 0, 4});

  child->SetLocalPosition({1, 0, 0});
  // Here the local values stay and the world placement changes: (1, 0, 0) is doubled by the
  // parent's scale, turned to (0, 0, -2) and added to (10, 0, 0).
  child->SetParent(parent, false);
  ExpectNear(child->LocalPosition(), {1, 0, 0});
  ExpectNear(child->Position(), {10, 0, -2});  // parent's right is world back
  EXPECT_TRUE(child->IsChildOf(parent));
  // A transform counts as a child of itself; the edit counting in the random test below relies on
  // this.
  EXPECT_TRUE(child->IsChildOf(child));
  EXPECT_FALSE(parent->IsChildOf(child));
  EXPECT_EQ(child->Root(), parent);

  parent->SetParent(child);  // a cycle is refused
  EXPECT_EQ(parent->Parent(), nullptr);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "cannot be parented"));

  // Detaching keeps the world placement, as the unchanged position of the child shows.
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
  // Scale, then rotation, then position: (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), then (1, 2,
  // 1).
  ExpectNear(t->TransformPoint({1, 0, 0}), {1, 2, 1});
  ExpectNear(t->InverseTransformPoint({1, 2, 1}), {1, 0, 0});
  // A direction is only rotated, so its length stays 1; the vector on the next line is scaled too
  // and comes out with length 2. Neither takes in the position.
  ExpectNear(t->TransformDirection({1, 0, 0}), {0, 0, -1});
  ExpectNear(t->TransformVector({1, 0, 0}), {0, 0, -2});
  ExpectNear(t->InverseTransformVector({0, 0, -2}), {1, 0, 0});
  ExpectNear(t->Forward(), {1, 0, 0});
  ExpectNear(t->Right(), {0, 0, -1});
  ExpectNear(t->Up(), {0, 1, 0});
  // The matrix has to give the same point as TransformPoint above.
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
  // The target equals the position, so there is no direction to face and the last rotation stays.
  t->LookAt(Vector3{0, 0, 0});  // looking at itself changes nothing
  ExpectNear(t->EulerAngles(), {45, 0, 0});

  auto* orbit = GameObject::Create("o")->transform();
  orbit->SetPosition({1, 0, 0});
  // The object both travels round the pivot and turns with it: a quarter turn about up takes +x to
  // -z and leaves a yaw of 90.
  orbit->RotateAround({0, 0, 0}, Vector3::Up(), 90);
  ExpectNear(orbit->Position(), {0, 0, -1});
  ExpectNear(orbit->EulerAngles(), {0, 90, 0});
  orbit->Translate({0, 0, 1});  // along its own forward, now world +x
  ExpectNear(orbit->Position(), {1, 0, -1});
  orbit->Translate({0, 0, 1}, Space::World);
  ExpectNear(orbit->Position(), {1, 0, 0});
  // The turn adds to the yaw of 90 that the orbit left, making 180.
  orbit->Rotate({0, 90, 0});
  ExpectNear(orbit->EulerAngles(), {0, 180, 0});
}

TEST(Transform, ChildrenByIndexNameSiblingOrderAndNaNRefusal) {
  TestWorld tw;
  auto* root = GameObject::Create("root")->transform();
  auto* a = GameObject::Create("a", root)->transform();
  auto* b = GameObject::Create("b", root)->transform();
  EXPECT_EQ(root->GetChild(1), b);
  // Moving b to the front pushes a from index 0 to 1.
  b->SetAsFirstSibling();
  EXPECT_EQ(root->GetChild(0), b);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  EXPECT_EQ(root->Find("a"), a);
  // One bad component refuses the whole position, so the transform stays at the origin.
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
  // The second root is moved and tilted so that going under it, or leaving it, really changes the
  // numbers.
  other->SetPosition({-3, 1, 2});
  other->SetRotation(Quaternion::Euler(10, 0, 30));
  leaf->SetLocalPosition({0.5f, 1, -2});
  leaf->SetLocalRotation(Quaternion::Euler(0, 15, 0));

  // The changes run in this order on one tree and add up, so each starts from what the earlier
  // ones left. Moving an entry changes what the later ones test: the leaf, for example, hangs
  // under the middle until "leaf moves to top" and directly under the top from then on.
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
    // The expected position goes through the parent's own transform; for a root the local position
    // already is the world one.
    Vector3 position = p ? p->TransformPoint(leaf->LocalPosition()) : leaf->LocalPosition();
    // Exact equality is meant: a cached value has to come from the same arithmetic in the same
    // order, not merely be close.
    EXPECT_EQ(leaf->Position().x, position.x);
    EXPECT_EQ(leaf->Position().y, position.y);
    EXPECT_EQ(leaf->Position().z, position.z);
    // Rotations and scales multiply from the root down, as the chain does.
    std::vector<const Transform*> chain{leaf};
    while (chain.back()->Parent()) chain.push_back(chain.back()->Parent());
    // The chain is listed from the leaf up, so its last entry is the root. The loop walks it
    // backwards from the one below the root, giving ((root * next) * leaf). Floating-point
    // products depend on grouping, so another order could differ in the last bits.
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

// A reader that saw a world version must see another after any change to the transform or to one
// above it, and the same one while nothing above it changed, whichever of the chain's placements
// were read in between (those are cached, and the version with them).
TEST(Transform, WorldVersionChangesWithTheChainAndOnlyWithIt) {
  // The pointers are filled in anew for each combination, since each has a world of its own.
  struct Chain {
    Transform* top;
    Transform* middle;
    Transform* leaf;
    Transform* below;    // under the leaf
    Transform* sibling;  // beside the middle
    Transform* other;    // a root of its own
  };
  struct Case {
    const char* what;
    std::function<void(Chain&)> change;
    // Whether the leaf's version must differ after the change.
    bool changes;
  };
  // The entries marked true edit the leaf or something above it. Two of them put a transform under
  // another while keeping its place: the version must still change, although the placement is
  // meant to stay, because it follows edits and not values. The entries marked false touch
  // something beside or below the leaf, only read, or ask for something that leaves the chain as
  // it was.
  const std::vector<Case> cases{
      {"the grandparent turns", [](Chain& c) { c.top->SetLocalRotation(Quaternion::Euler(0, 40, 0)); }, true},
      {"the grandparent turns in world space",
       [](Chain& c) {
         c.top->Rotate({0, 0, 1}, 10, Space::World);
       },
       true},
      {"the grandparent moves",
       [](Chain& c) {
         c.top->SetPosition({1, 2, 3});
       },
       true},
      {"the grandparent scales",
       [](Chain& c) {
         c.top->SetLocalScale({2, 2, 2});
       },
       true},
      {"the parent moves locally",
       [](Chain& c) {
         c.middle->SetLocalPosition({0, 1, 0});
       },
       true},
      {"the transform itself turns", [](Chain& c) { c.leaf->SetRotation(Quaternion::Euler(5, 0, 0)); }, true},
      {"the transform goes under another, keeping its place", [](Chain& c) { c.leaf->SetParent(c.other, true); }, true},
      {"the parent goes under another, keeping local values", [](Chain& c) { c.middle->SetParent(c.other, false); },
       true},
      {"the grandparent goes under another", [](Chain& c) { c.top->SetParent(c.other, true); }, true},
      {"the transform becomes a root", [](Chain& c) { c.leaf->SetParent(nullptr, true); }, true},
      {"nothing", [](Chain&) {}, false},
      {"the chain's placements are read", [](Chain& c) { (void)c.top->Position(), (void)c.middle->Rotation(); }, false},
      {"a sibling of the parent turns", [](Chain& c) { c.sibling->SetLocalRotation(Quaternion::Euler(0, 9, 0)); },
       false},
      {"a transform below it moves",
       [](Chain& c) {
         // Changes travel down the tree, not up, so an edit below the leaf must not reach its
         // version.
         c.below->SetLocalPosition({3, 0, 0});
       },
       false},
      {"another root moves",
       [](Chain& c) {
         c.other->SetPosition({-5, 0, 0});
       },
       false},
      {"the parent's sibling order changes", [](Chain& c) { c.middle->SetAsLastSibling(); }, false},
      {"the parent is set again", [](Chain& c) { c.leaf->SetParent(c.middle); }, false},
      {"a rotation that is not a number is refused",
       [](Chain& c) {
         // The refused rotation leaves the old one in place, so nothing below has changed either.
         c.top->SetLocalRotation({std::nanf(""), 0, 0, 1});
       },
       false},
      {"a cycle is refused", [](Chain& c) { c.top->SetParent(c.below); }, false},
  };
  // Whether the chain was read since its last edit when the first version is taken.
  enum class Before { Clean, Dirty };
  // What is read between the change and the second look at the version; a read refreshes caches
  // and must neither hide a change nor pass for one.
  enum class After { NothingRead, ParentRead, ItselfRead };
  // With 19 changes this makes 2 * 3 * 19 = 114 combinations.
  for (Before before : {Before::Clean, Before::Dirty})
    for (After after : {After::NothingRead, After::ParentRead, After::ItselfRead})
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", seen " << (before == Before::Clean ? "clean" : "dirty")
                                        << ", read after: " << static_cast<int>(after));
        // A fresh world for each combination keeps one change from affecting the next.
        TestWorld tw;
        Chain chain{};
        chain.top = GameObject::Create("top")->transform();
        chain.middle = GameObject::Create("middle", chain.top)->transform();
        chain.sibling = GameObject::Create("sibling", chain.top)->transform();
        chain.leaf = GameObject::Create("leaf", chain.middle)->transform();
        chain.below = GameObject::Create("below", chain.leaf)->transform();
        chain.other = GameObject::Create("other")->transform();
        chain.other->SetPosition({0, 0, 7});
        chain.top->SetLocalRotation(Quaternion::Euler(0, 10, 0));
        chain.leaf->SetLocalPosition({1, 0, 0});
        (void)chain.below->Position();
        (void)chain.sibling->Position();
        // Seen dirty: the grandparent changed after the last read, and nothing has been read since.
        if (before == Before::Dirty) chain.top->SetLocalPosition({0, 1, 0});
        // Taken after the edit that makes the chain dirty, so any later difference comes from the
        // change under test alone.
        const std::uint64_t seen = chain.leaf->WorldVersion();
        EXPECT_EQ(chain.leaf->WorldVersion(), seen) << "a second look with nothing changed";
        c.change(chain);
        // The change may have made the leaf a root, and then there is no parent to read.
        if (after == After::ParentRead && chain.leaf->Parent()) (void)chain.leaf->Parent()->Position();
        if (after == After::ItselfRead) (void)chain.leaf->Position();
        if (c.changes)
          EXPECT_NE(chain.leaf->WorldVersion(), seen);
        else
          EXPECT_EQ(chain.leaf->WorldVersion(), seen);
      }
}

// Random edits, re-parentings and reads over a small forest, checked against working the chain out
// afresh: every placement read matches it to the bit, and a version seen before differs exactly
// when the transform or one above it was edited since, never coming back to one seen before.
TEST(Transform, InterleavedChangesAndReadsAgreeWithTheChain) {
  TestWorld tw;
  constexpr int kCount = 12;
  std::vector<Transform*> nodes;
  for (int i = 0; i < kCount; ++i) {
    // The first three are roots and each gets three children: 3 to 5 go under 0, 6 to 8 under 1,
    // and 9 to 11 under 2.
    Transform* parent = i >= 3 ? nodes[static_cast<std::size_t>(i / 3 - 1)] : nullptr;
    nodes.push_back(GameObject::Create("n" + std::to_string(i), parent)->transform());
  }
  // What a reader of each transform last saw, and how many edits had reached it by then.
  std::vector<std::uint64_t> seenVersion(kCount, 0);
  // A count of -1 marks a transform whose version has not been looked at yet.
  std::vector<int> edits(kCount, 0), editsWhenSeen(kCount, -1);
  std::vector<std::set<std::uint64_t>> versionsSeen(kCount);
  auto index = [&](const Transform* t) {
    return static_cast<std::size_t>(std::find(nodes.begin(), nodes.end(), t) - nodes.begin());
  };
  // An edit reaches the changed transform and all that hangs below it, so each of these gets one
  // more on its count.
  auto edited = [&](const Transform* changed) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i]->IsChildOf(changed)) ++edits[i];
  };
  // The fixed seed repeats the same run, so a failing step number can be reached again.
  std::mt19937 rng(11);
  auto pick = [&] { return nodes[std::uniform_int_distribution<std::size_t>(0, nodes.size() - 1)(rng)]; };
  auto value = [&] { return std::uniform_real_distribution<float>(-2, 2)(rng); };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(testing::Message() << "step " << step);
    Transform* t = pick();
    // Of eight equally likely draws, three edit local values, one re-parents, two check the
    // position and two check the version.
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
      case 0:
        t->SetLocalPosition({value(), value(), value()});
        edited(t);
        break;
      case 1:
        t->SetLocalRotation(Quaternion::Euler(value() * 90, value() * 90, value() * 90));
        edited(t);
        break;
      case 2:
        // Factors stay between 0.6 and 1.4, clear of zero, where a world placement could not be
        // turned back into local values.
        t->SetLocalScale({1 + value() * 0.2f, 1 + value() * 0.2f, 1 + value() * 0.2f});
        edited(t);
        break;
      case 3: {
        Transform* parent = rng() % 4 == 0 ? nullptr : pick();
        // Setting the same parent changes nothing, and a parent at or below the transform would
        // make a cycle. Both are skipped before the count, since counting them would demand a new
        // version where none is due.
        if (parent == t->Parent() || (parent && parent->IsChildOf(t))) break;
        t->SetParent(parent, rng() % 2 == 0);
        edited(t);
        break;
      }
      case 4:
      case 5: {
        const Transform* p = t->Parent();
        // Worked out from the parent before the transform's own position is read, then compared to
        // the bit.
        const Vector3 position = p ? p->TransformPoint(t->LocalPosition()) : t->LocalPosition();
        const Vector3 read = t->Position();
        EXPECT_EQ(read.x, position.x);
        EXPECT_EQ(read.y, position.y);
        EXPECT_EQ(read.z, position.z);
        break;
      }
      default: {
        const std::size_t i = index(t);
        const std::uint64_t version = t->WorldVersion();
        // The first look has nothing to compare with and is only recorded. Later, a count that
        // went from 4 to 5 since the last look demands a new version, while one still at 4 demands
        // the same.
        if (editsWhenSeen[i] >= 0) {
          if (edits[i] == editsWhenSeen[i]) {
            EXPECT_EQ(version, seenVersion[i]);
          } else {
            EXPECT_NE(version, seenVersion[i]);
            // Stricter than differing from the last one: a reader that had missed several edits
            // could otherwise take an old version for the current one.
            EXPECT_FALSE(versionsSeen[i].count(version)) << "a version came back";
          }
        }
        versionsSeen[i].insert(version);
        seenVersion[i] = version;
        editsWhenSeen[i] = edits[i];
      }
    }
  }
}
