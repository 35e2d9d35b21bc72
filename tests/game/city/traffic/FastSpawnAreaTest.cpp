/*
 * Runs a small physics world to check when a trigger box reports the player as inside. A body is
 * created in or moved through the box, simulated time is advanced, and the answer is read from a
 * static call. That answer outlasts the contact by a while, so each check depends on the seconds
 * run just before it.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/city/traffic/FastSpawnArea.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::Traffic::FastSpawnArea;

namespace {

struct Zone {
  explicit Zone(TestWorld& tw) : tw(tw) {
    Time::SetFixedDeltaTime(0.02f);
    auto* zone = GameObject::Create("Fast spawn area");
    // The box reaches 5 m from its centre along x and z, so a body at the origin overlaps it and
    // one at x = 30 does not.
    zone->AddComponent<BoxCollider>()->SetSize({10, 4, 10});
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    area = zone->AddComponent<FastSpawnArea>();
    area->DebugLog = true;
  }
  GameObject* Body(const std::string& name, const std::string& tag, Vector3 at) {
    auto* go = GameObject::Create(name);
    go->SetTag(tag);
    go->transform()->SetPosition(at);
    // Kinematic, so gravity does not move the body and it stays where the test puts it.
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    go->AddComponent<SphereCollider>();
    return go;
  }
  TestWorld& tw;
  FastSpawnArea* area = nullptr;
};

}  // namespace

TEST(FastSpawnArea, OnlyThePlayerCountsAndForJustUnderASecondAfterLeaving) {
  TestWorld tw;
  Zone z(tw);
  GameObject* walker = z.Body("Walker", "Untagged", {0, 0, 0});
  tw.Seconds(0.5f);
  EXPECT_FALSE(FastSpawnArea::PlayerInArea());  // never touched, even half a second in
  EXPECT_TRUE(tw.log().Contains("Walker"));
  Destroy(walker);

  GameObject* player = z.Body("Hero", "Player", {30, 0, 0});
  tw.Seconds(0.2f);
  EXPECT_FALSE(FastSpawnArea::PlayerInArea());
  player->transform()->SetPosition({0, 0, 0});
  tw.Seconds(0.2f);
  EXPECT_TRUE(FastSpawnArea::PlayerInArea());
  EXPECT_TRUE(tw.log().Contains("Игрок в зоне."));

  player->transform()->SetPosition({30, 0, 0});
  // Still true after 0.9 s outside and false after 1.1 s, so the time of grace must end between
  // the two.
  tw.Seconds(0.9f);
  EXPECT_TRUE(FastSpawnArea::PlayerInArea());
  tw.Seconds(0.2f);
  EXPECT_FALSE(FastSpawnArea::PlayerInArea());
}

TEST(FastSpawnArea, ANewWorldStartsWithThePlayerNeverSeen) {
  {
    TestWorld tw;
    Zone z(tw);
    z.Body("Hero", "Player", {0, 0, 0});
    tw.Seconds(0.3f);
    ASSERT_TRUE(FastSpawnArea::PlayerInArea());
  }
  // This world has neither zone nor player, so a true answer could only be left over from the
  // world before.
  TestWorld tw;
  tw.Seconds(0.3f);
  EXPECT_FALSE(FastSpawnArea::PlayerInArea());
}
