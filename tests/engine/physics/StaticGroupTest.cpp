// Static colliders merged per cell: queries and contacts still name each collider, and a collider
// that changes leaves its cell's compound while the rest of it keeps working.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsTestSupport.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

constexpr float kCell = 20;

// A block of four buildings in one 20 m cell (x and z in [0, 20)), in a row along +x: A and B on
// layer 9, C on layer 10 and tagged, D a trigger volume; a street level slab in the next cell.
struct Block {
  GameObject *a, *b, *c, *d, *street;
  explicit Block(PhysicsTestWorld& w) {
    w.physics().SetStaticCells(kCell);
    a = Building("A", 3, 9);
    b = Building("B", 8, 9);
    c = Building("C", 13, 10);
    c->SetTag("Roof");
    d = Building("D", 18, 9);
    d->GetComponent<BoxCollider>()->SetIsTrigger(true);
    street = MakeBox({30, -0.5f, 10}, {20, 1, 20}, 0, "Street");
    w.Steps(1);
  }
  static GameObject* Building(const std::string& name, float x, int layer) {
    GameObject* go = MakeBox({x, 5, 10}, {2, 10, 2}, 0, name);
    go->SetLayer(layer);
    return go;
  }
  static BoxCollider* Collider(GameObject* go) { return go->GetComponent<BoxCollider>(); }
};

// The layers of the buildings, not of the balls dropped on them.
constexpr LayerMask kBuildings = LayerMask::Of(9) | LayerMask::Of(10) | LayerMask::Of(11);

// Down onto the roof of a building at x.
bool RayOnto(float x, RaycastHit& hit, LayerMask mask = kBuildings,
             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
  return Physics::Raycast({x, 30, 10}, Vector3::Down(), hit, 50, mask, q);
}

GameObject* DropBall(Vector3 at, std::vector<std::string>& journal, const std::string& name = "Ball") {
  GameObject* ball = MakeSphere(at, 0.5f, 1, name);
  auto* r = ball->AddComponent<ContactRecorder>();
  r->journal = &journal;
  r->recordStay = false;
  return ball;
}

int Count(const std::vector<std::string>& j, const std::string& s) {
  return static_cast<int>(std::count(j.begin(), j.end(), s));
}

}  // namespace

TEST(StaticGroups, AStillStaticCellIsOneSimulationObject) {
  PhysicsTestWorld w;
  Block block(w);
  // A and B share a cell and a layer, C and D each differ in one; the street is in the next cell.
  EXPECT_EQ(w.physics().SimulationObjectCount(), 4u);
  EXPECT_EQ(w.physics().ColliderCount(), 5u);
  w.physics().SetStaticCells(0);
  EXPECT_EQ(w.physics().SimulationObjectCount(), 5u);
  w.physics().SetStaticCells(kCell);
  EXPECT_EQ(w.physics().SimulationObjectCount(), 4u);
}

TEST(StaticGroups, QueriesNameTheMergedColliderWithItsLayerTagAndTrigger) {
  PhysicsTestWorld w;
  Block block(w);
  struct Case {
    const char* name;
    std::function<bool(float x, RaycastHit& hit, LayerMask mask)> cast;
  };
  const Case cases[] = {
      {"ray", [](float x, RaycastHit& hit, LayerMask mask) { return RayOnto(x, hit, mask); }},
      {"sphere cast",
       [](float x, RaycastHit& hit, LayerMask mask) {
         return Physics::SphereCast({x, 30, 10}, 0.4f, Vector3::Down(), hit, 50, mask);
       }},
      {"box cast",
       [](float x, RaycastHit& hit, LayerMask mask) {
         return Physics::BoxCast({x, 30, 10}, {0.3f, 0.3f, 0.3f}, Vector3::Down(), hit, Quaternion::Identity(), 50,
                                 mask);
       }},
      {"nearest of all rays",
       [](float x, RaycastHit& hit, LayerMask mask) {
         auto all = Physics::RaycastAll({{x, 30, 10}, Vector3::Down()}, 50, mask);
         if (!all.empty()) hit = all.front();
         return !all.empty();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    for (GameObject* building : {block.a, block.b, block.c, block.d}) {
      const float x = building->transform()->Position().x;
      ASSERT_TRUE(c.cast(x, hit, LayerMask::Everything())) << building->Name();
      EXPECT_EQ(hit.collider, Block::Collider(building));
      EXPECT_EQ(hit.collider->gameObject()->Layer(), building->Layer());
      EXPECT_EQ(hit.collider->IsTrigger(), building == block.d);
      EXPECT_EQ(hit.rigidbody, nullptr);
      EXPECT_NEAR(hit.point.y, 10, 0.05f);
    }
    ASSERT_TRUE(c.cast(13, hit, LayerMask::Everything()));
    EXPECT_TRUE(hit.collider->CompareTag("Roof"));
    // The mask picks children of a cell one by one: layer 10 only, and everything but layer 9.
    EXPECT_FALSE(c.cast(3, hit, LayerMask::Of(10)));
    ASSERT_TRUE(c.cast(13, hit, LayerMask::Of(10)));
    EXPECT_EQ(hit.collider, Block::Collider(block.c));
    EXPECT_FALSE(c.cast(8, hit, LayerMask::Of(0)));
  }
  // Triggers are left out when asked, though they share the cell.
  RaycastHit hit;
  EXPECT_FALSE(RayOnto(18, hit, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
  ASSERT_TRUE(RayOnto(18, hit, LayerMask::Everything(), QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider, Block::Collider(block.d));
}

TEST(StaticGroups, OverlapsAndNearestPointsNameTheMergedColliders) {
  PhysicsTestWorld w;
  Block block(w);
  auto found = Physics::OverlapBox({8, 5, 10}, {6, 1, 1});  // A, B and C, not D
  std::vector<Collider*> want{Block::Collider(block.a), Block::Collider(block.b), Block::Collider(block.c)};
  std::sort(want.begin(), want.end(), [](Collider* x, Collider* y) { return x->GetInstanceID() < y->GetInstanceID(); });
  EXPECT_EQ(found, want);
  EXPECT_EQ(Physics::OverlapSphere({13, 5, 10}, 3, LayerMask::Of(10)),
            std::vector<Collider*>{Block::Collider(block.c)});
  EXPECT_TRUE(Physics::CheckSphere({18, 5, 10}, 0.5f));
  EXPECT_FALSE(Physics::CheckSphere({18, 5, 10}, 0.5f, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
  Vector3 p = Block::Collider(block.b)->ClosestPoint({8, 5, 0});
  EXPECT_NEAR(p.z, 9, 1e-4f);
  EXPECT_NEAR(Block::Collider(block.b)->bounds().center.x, 8, 1e-4f);
}

TEST(StaticGroups, ContactsWithAMergedBuildingReachItAndUseItsMaterial) {
  PhysicsTestWorld w;
  Block block(w);
  std::vector<std::string> journal;
  auto* onB = block.b->AddComponent<ContactRecorder>();
  onB->journal = &journal;
  onB->recordStay = false;
  auto bouncy = std::make_shared<PhysicMaterial>("Bouncy", 0.6f, 0.6f, 1.0f);
  bouncy->SetBounceCombine(PhysicMaterialCombine::Maximum);
  Block::Collider(block.a)->SetSharedMaterial(bouncy);
  GameObject* onA = DropBall({3, 12, 10}, journal, "BallA");
  GameObject* onBBall = DropBall({8, 12, 10}, journal, "BallB");
  GameObject* intoD = DropBall({18, 12, 10}, journal, "BallD");
  w.Steps(40);
  EXPECT_GT(onA->transform()->Position().y, 10.8f);  // on its way back up from the bouncy roof
  EXPECT_EQ(Count(journal, "BallB:CollisionEnter:B"), 1);
  EXPECT_EQ(Count(journal, "B:CollisionEnter:BallB"), 1);
  ASSERT_FALSE(onB->collisions.empty());
  EXPECT_EQ(onB->collisions.front().gameObject(), onBBall);
  EXPECT_EQ(onB->collisions.front().GetContact(0).thisCollider, Block::Collider(block.b));
  EXPECT_EQ(Count(journal, "BallA:CollisionEnter:A"), 1);
  EXPECT_EQ(Count(journal, "BallD:TriggerEnter:D"), 1);
  w.Steps(60);
  EXPECT_NEAR(onBBall->transform()->Position().y, 10.5f, 0.02f);
  EXPECT_LT(intoD->transform()->Position().y, 10);  // the trigger holds nothing up
}

TEST(StaticGroups, ABuildingRemovedFromItsCellLeavesTheRestOfTheCell) {
  struct Case {
    const char* name;
    std::function<void(GameObject*)> remove;
  };
  const Case cases[] = {
      {"destroyed", [](GameObject* go) { Destroy(go); }},
      {"collider destroyed", [](GameObject* go) { Destroy(go->GetComponent<BoxCollider>()); }},
      {"collider disabled", [](GameObject* go) { go->GetComponent<BoxCollider>()->SetEnabled(false); }},
      {"deactivated", [](GameObject* go) { go->SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsTestWorld w;
    Block block(w);
    std::vector<std::string> journal;
    // Resting on A (the first child of the cell) and on B, which takes A's place in the compound.
    GameObject* onA = DropBall({3, 11, 10}, journal, "BallA");
    GameObject* onB = DropBall({8, 11, 10}, journal, "BallB");
    GameObject* onC = DropBall({13, 11, 10}, journal, "BallC");
    w.Steps(100);
    ASSERT_NEAR(onA->transform()->Position().y, 10.5f, 0.02f);
    journal.clear();
    c.remove(block.a);
    w.Steps(60);
    RaycastHit hit;
    EXPECT_FALSE(RayOnto(3, hit, LayerMask::Of(9)));
    for (GameObject* kept : {block.b, block.c, block.d}) {
      ASSERT_TRUE(RayOnto(kept->transform()->Position().x, hit)) << kept->Name();
      EXPECT_EQ(hit.collider, Block::Collider(kept));
    }
    EXPECT_LT(onA->transform()->Position().y, 5);
    EXPECT_NEAR(onB->transform()->Position().y, 10.5f, 0.02f);
    EXPECT_NEAR(onC->transform()->Position().y, 10.5f, 0.02f);
    EXPECT_EQ(Count(journal, "BallA:CollisionExit:A"), 1);
    EXPECT_EQ(Count(journal, "BallB:CollisionExit:B"), 0);
    EXPECT_EQ(Count(journal, "BallC:CollisionExit:C"), 0);
    // A ball dropped on a corner of B's roof, clear of B's ball, lands on B and hears B.
    journal.clear();
    GameObject* later = DropBall({7.15f, 14, 9.15f}, journal, "Later");
    w.Steps(60);
    EXPECT_EQ(Count(journal, "Later:CollisionEnter:B"), 1);
    EXPECT_NEAR(later->transform()->Position().y, 10.5f, 0.02f);
    // B, which took A's place, leaves in turn; C and D stay.
    c.remove(block.b);
    w.Steps(60);
    EXPECT_FALSE(RayOnto(8, hit));
    for (GameObject* kept : {block.c, block.d}) {
      ASSERT_TRUE(RayOnto(kept->transform()->Position().x, hit)) << kept->Name();
      EXPECT_EQ(hit.collider, Block::Collider(kept));
    }
    EXPECT_LT(later->transform()->Position().y, 5);
    EXPECT_NEAR(onC->transform()->Position().y, 10.5f, 0.02f);
  }
}

TEST(StaticGroups, ARestingContactIsNotHandedToTheColliderThatTakesItsPlaceInTheCell) {
  // P, Q and R share a cell and a layer; balls sleep on Q and R. P leaves (R moves into its place in
  // the compound) and S comes (into R's old place). Nothing may report a contact with S, and R's
  // ball still rests on R.
  PhysicsTestWorld w;
  w.physics().SetStaticCells(kCell);
  GameObject* p = MakeBox({3, 5, 10}, {2, 10, 2}, 0, "P");
  MakeBox({8, 5, 10}, {2, 10, 2}, 0, "Q");
  GameObject* r = MakeBox({13, 5, 10}, {2, 10, 2}, 0, "R");
  std::vector<std::string> journal;
  GameObject* onQ = DropBall({8, 10.5f, 10}, journal, "BallQ");
  GameObject* onR = DropBall({13, 10.5f, 10}, journal, "BallR");
  w.Steps(200);
  ASSERT_TRUE(onQ->GetComponent<Rigidbody>()->IsSleeping());
  ASSERT_TRUE(onR->GetComponent<Rigidbody>()->IsSleeping());
  journal.clear();
  Destroy(p);
  w.Steps(1);
  GameObject* s2 = MakeBox({18, 5, 10}, {2, 10, 2}, 0, "S");
  auto* onS = s2->AddComponent<ContactRecorder>();
  onS->journal = &journal;
  w.Steps(5);
  onR->GetComponent<Rigidbody>()->WakeUp();
  w.Steps(5);
  for (const std::string& e : journal) EXPECT_EQ(e.find(":S"), std::string::npos) << e;
  EXPECT_TRUE(onS->collisions.empty());
  EXPECT_EQ(Count(journal, "BallR:CollisionExit:R"), 0);
  EXPECT_NEAR(onR->transform()->Position().y, 10.5f, 0.02f);
  RaycastHit hit;
  ASSERT_TRUE(RayOnto(13, hit, LayerMask::Of(0), QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, onR->GetComponent<SphereCollider>());
  ASSERT_TRUE(Physics::Raycast({13, 9, 5}, Vector3::Forward(), hit, 20));
  EXPECT_EQ(hit.collider, r->GetComponent<BoxCollider>());
}

TEST(StaticGroups, AStaticThatChangesLeavesItsCellAndActsAsChanged) {
  struct Case {
    const char* name;
    std::function<void(GameObject*)> change;
    // Given the changed building and the ball that rested on it.
    std::function<void(GameObject*, GameObject*)> check;
  };
  const Case cases[] = {
      {"moved",
       [](GameObject* go) {
         go->transform()->SetPosition({8, 5, 14});
       },
       [](GameObject* go, GameObject* ball) {
         RaycastHit hit;
         EXPECT_FALSE(RayOnto(8, hit, LayerMask::Of(9)));
         ASSERT_TRUE(Physics::Raycast({8, 30, 14}, Vector3::Down(), hit, 50));
         EXPECT_EQ(hit.collider, Block::Collider(go));
         EXPECT_LT(ball->transform()->Position().y, 5);
       }},
      {"resized",
       [](GameObject* go) {
         Block::Collider(go)->SetSize({2, 4, 2});
       },
       [](GameObject* go, GameObject* ball) {
         RaycastHit hit;
         ASSERT_TRUE(RayOnto(8, hit));
         EXPECT_EQ(hit.collider, Block::Collider(go));
         EXPECT_NEAR(hit.point.y, 7, 1e-3f);
         EXPECT_NEAR(ball->transform()->Position().y, 7.5f, 0.02f);
       }},
      {"new layer", [](GameObject* go) { go->SetLayer(11); },
       [](GameObject* go, GameObject* ball) {
         RaycastHit hit;
         EXPECT_FALSE(RayOnto(8, hit, LayerMask::Of(9)));
         ASSERT_TRUE(RayOnto(8, hit, LayerMask::Of(11)));
         EXPECT_EQ(hit.collider, Block::Collider(go));
         // Layer 11 still touches the ball's layer, and then no longer.
         EXPECT_NEAR(ball->transform()->Position().y, 10.5f, 0.02f);
         Physics::IgnoreLayerCollision(0, 11);
         ball->GetComponent<Rigidbody>()->WakeUp();
         World::Current()->Advance(1, kStep);
         EXPECT_LT(ball->transform()->Position().y, 9);
       }},
      {"made a trigger", [](GameObject* go) { Block::Collider(go)->SetIsTrigger(true); },
       [](GameObject*, GameObject* ball) {
         RaycastHit hit;
         EXPECT_FALSE(RayOnto(8, hit, LayerMask::Of(9), QueryTriggerInteraction::Ignore));
         EXPECT_LT(ball->transform()->Position().y, 5);
       }},
      {"given a body", [](GameObject* go) { go->AddComponent<Rigidbody>(); },
       [](GameObject* go, GameObject* ball) {
         EXPECT_EQ(Block::Collider(go)->attachedRigidbody(), go->GetComponent<Rigidbody>());
         EXPECT_LT(go->transform()->Position().y, 1);  // falls, rather than hanging in its cell
         EXPECT_LT(ball->transform()->Position().y, 6);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsTestWorld w;
    Block block(w);
    std::vector<std::string> journal;
    GameObject* onA = DropBall({3, 11, 10}, journal, "BallA");
    GameObject* onB = DropBall({8, 11, 10}, journal, "BallB");
    w.Steps(100);
    c.change(block.b);
    w.Steps(60);
    c.check(block.b, onB);
    RaycastHit hit;
    for (GameObject* kept : {block.a, block.c, block.d}) {
      ASSERT_TRUE(RayOnto(kept->transform()->Position().x, hit)) << kept->Name();
      EXPECT_EQ(hit.collider, Block::Collider(kept));
    }
    EXPECT_NEAR(onA->transform()->Position().y, 10.5f, 0.02f);
    EXPECT_EQ(Count(journal, "BallA:CollisionExit:A"), 0);
  }
}

TEST(StaticGroups, TheLayerMatrixAndIgnoredPairsApplyToEachMergedCollider) {
  PhysicsTestWorld w;
  Block block(w);
  std::vector<std::string> journal;
  Physics::IgnoreLayerCollision(8, 10);
  GameObject* onC = DropBall({13, 12, 10}, journal, "BallC");
  onC->SetLayer(8);
  GameObject* onB = DropBall({8, 12, 10}, journal, "BallB");
  onB->SetLayer(8);
  GameObject* onA = DropBall({3, 12, 10}, journal, "BallA");
  Physics::IgnoreCollision(onA->GetComponent<SphereCollider>(), Block::Collider(block.a));
  w.Steps(80);
  EXPECT_LT(onC->transform()->Position().y, 1);  // through C, layer 10
  EXPECT_NEAR(onB->transform()->Position().y, 10.5f, 0.02f);
  EXPECT_LT(onA->transform()->Position().y, 1);  // through A alone
  EXPECT_EQ(Count(journal, "BallC:CollisionEnter:C"), 0);
  EXPECT_EQ(Count(journal, "BallA:CollisionEnter:A"), 0);
}

TEST(StaticGroups, QueriesAnswerAlikeWithTheCityMergedOrNot) {
  // A small city of mixed shapes, layers and triggers over many cells, asked the same questions with
  // and without merging: every answer names the same collider at the same place.
  PhysicsTestWorld w;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-90, 90), size(0.3f, 14), angle(0, 360), unit(0, 1);
  auto hull = std::make_shared<CollisionMesh>(*CollisionMesh::Box({2, 3, 1.5f}));
  for (int i = 0; i < 600; ++i) {
    GameObject* go = GameObject::Create("S" + std::to_string(i));
    go->transform()->SetPosition({pos(rng), pos(rng) / 10, pos(rng)});
    go->transform()->SetRotation(Quaternion::Euler(0, angle(rng), 0));
    go->SetLayer(static_cast<int>(unit(rng) * 3) + 8);
    const float kind = unit(rng);
    Collider* c;
    if (kind < 0.5f) {
      auto* box = go->AddComponent<BoxCollider>();
      box->SetSize({size(rng), size(rng), size(rng)});
      c = box;
    } else if (kind < 0.7f) {
      auto* s = go->AddComponent<SphereCollider>();
      s->SetRadius(size(rng) / 3);
      c = s;
    } else if (kind < 0.9f) {
      auto* cap = go->AddComponent<CapsuleCollider>();
      cap->SetRadius(size(rng) / 5);
      cap->SetHeight(size(rng));
      cap->SetDirection(static_cast<int>(unit(rng) * 3) % 3);
      c = cap;
    } else {
      auto* m = go->AddComponent<MeshCollider>();
      m->SetConvex(true);
      m->SetSharedMesh(hull);
      c = m;
    }
    c->SetIsTrigger(unit(rng) < 0.1f);
  }
  struct Answers {
    std::vector<std::pair<Collider*, float>> nearest, sweeps;
    std::vector<std::vector<Collider*>> all, overlaps;
  };
  auto ask = [&](std::uint32_t seed) {
    Answers out;
    std::mt19937 r(seed);
    const LayerMask masks[] = {LayerMask::Everything(), LayerMask::Of(8), LayerMask::Of(9) | LayerMask::Of(10)};
    for (int i = 0; i < 600; ++i) {
      Ray ray{{pos(r), pos(r) / 8, pos(r)}, Vector3{pos(r), pos(r) / 4, pos(r)}.Normalized()};
      const LayerMask mask = masks[i % 3];
      const auto q = i % 2 ? QueryTriggerInteraction::Ignore : QueryTriggerInteraction::Collide;
      RaycastHit hit;
      bool h = Physics::Raycast(ray, hit, 120, mask, q);
      out.nearest.push_back({h ? hit.collider : nullptr, h ? hit.distance : -1});
      h = Physics::SphereCast(ray, 0.6f, hit, 60, mask, q);
      out.sweeps.push_back({h ? hit.collider : nullptr, h ? hit.distance : -1});
      std::vector<Collider*> all;
      for (const RaycastHit& x : Physics::RaycastAll(ray, 120, mask, q)) all.push_back(x.collider);
      for (const RaycastHit& x : Physics::SphereCastAll(ray, 0.3f, 40, mask, q)) all.push_back(x.collider);
      out.all.push_back(all);
      out.overlaps.push_back(Physics::OverlapSphere(ray.origin, 6, mask, q));
    }
    return out;
  };
  w.physics().SetStaticCells(0);
  w.Steps(1);
  const std::size_t apart = w.physics().SimulationObjectCount();
  const Answers before = ask(9);
  w.physics().SetStaticCells(60);
  w.Steps(1);
  EXPECT_LT(w.physics().SimulationObjectCount() * 4, apart);
  const Answers after = ask(9);
  int hits = 0;
  for (std::size_t i = 0; i < before.nearest.size(); ++i) {
    EXPECT_EQ(before.nearest[i], after.nearest[i]) << i;
    EXPECT_EQ(before.sweeps[i], after.sweeps[i]) << i;
    EXPECT_EQ(before.all[i], after.all[i]) << i;
    EXPECT_EQ(before.overlaps[i], after.overlaps[i]) << i;
    hits += before.nearest[i].first != nullptr;
  }
  EXPECT_GT(hits, 150);
}

TEST(StaticGroups, ContactListenersFollowComponentsAddedAndRemoved) {
  PhysicsTestWorld w;
  Block block(w);
  std::vector<std::string> journal;
  GameObject* ball = MakeSphere({8, 10.5f, 10}, 0.5f, 1, "Ball");
  ball->GetComponent<Rigidbody>()->SetVelocity({0, -1, 0});  // keeps it awake long enough to be heard
  auto listen = [&](const std::string& label) {
    auto* r = block.b->AddComponent<ContactRecorder>();
    r->journal = &journal;
    r->label = label;
    return r;
  };
  ContactRecorder* first = listen("first");
  w.Steps(2);
  EXPECT_GE(Count(journal, "first:CollisionStay:Ball") + Count(journal, "first:CollisionEnter:Ball"), 1);
  // One listener goes and another comes in the same frame: the building's component count is unchanged.
  DestroyImmediate(first);
  listen("second");
  journal.clear();
  ball->GetComponent<Rigidbody>()->WakeUp();
  w.Steps(2);
  EXPECT_EQ(Count(journal, "first:CollisionStay:Ball"), 0);
  EXPECT_GE(Count(journal, "second:CollisionStay:Ball"), 1);
}

TEST(StaticGroups, ACellThatKeepsChangingStillNamesEveryCollider) {
  // Boxes on a 6 x 6 grid of 3 m in one cell come and go in random order (destroyed, switched off
  // and on, moved, made anew); after every change each box there is hit from above, and only it.
  PhysicsTestWorld w;
  w.physics().SetStaticCells(kCell);
  std::mt19937 rng(3);
  std::vector<GameObject*> slots(36, nullptr);
  auto at = [](std::size_t i) {
    return Vector3{1.5f + 3.0f * static_cast<float>(i % 6), 1, 1.5f + 3.0f * static_cast<float>(i / 6)};
  };
  auto make = [&](std::size_t i) { slots[i] = MakeBox(at(i), {1, 2, 1}, 0, "Slot" + std::to_string(i)); };
  for (std::size_t i = 0; i < slots.size(); ++i) make(i);
  w.Steps(1);
  for (int round = 0; round < 120; ++round) {
    const std::size_t i = rng() % slots.size();
    switch (rng() % 4) {
      case 0:
        if (slots[i]) DestroyImmediate(slots[i]);
        slots[i] = nullptr;
        make(i);
        break;
      case 1:
        if (slots[i]) {
          auto* box = slots[i]->GetComponent<BoxCollider>();
          box->SetEnabled(!box->Enabled());
        }
        break;
      case 2:
        if (slots[i]) DestroyImmediate(slots[i]);
        slots[i] = nullptr;
        break;
      default:
        // Moved out of the grid's way and back: it goes on as an object of its own.
        if (slots[i]) {
          slots[i]->transform()->SetPosition(at(i) + Vector3{0, 5, 0});
          w.Steps(1);
          slots[i]->transform()->SetPosition(at(i));
        }
        break;
    }
    w.Steps(1);
    for (std::size_t k = 0; k < slots.size(); ++k) {
      RaycastHit hit;
      const bool present = slots[k] && slots[k]->GetComponent<BoxCollider>()->Enabled();
      const bool found = Physics::Raycast(at(k) + Vector3{0, 10, 0}, Vector3::Down(), hit, 20);
      ASSERT_EQ(found, present) << "round " << round << " slot " << k;
      if (found) {
        ASSERT_EQ(hit.collider, slots[k]->GetComponent<BoxCollider>()) << "round " << round << " slot " << k;
      }
    }
  }
}
