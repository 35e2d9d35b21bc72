/*
 * Checks how a hit changes an entity's health, last-hit fields and events, how defence values
 * combine, and how a meter turns hits into a periodic report. The entity tests build initialized
 * entities in a fixture world, strike them through OnHit or Die, then read back health, the
 * EntityManager's sets and the log. Listeners must be attached before the hit they should record.
 * The plain Defence tests need no world and work on values alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSettings.h"
#include "game/characters/damage/DPSMeter.h"
#include "game/characters/damage/Defence.h"
#include "game/characters/damage/HitEntity.h"
#include "game/characters/entities/EntityManager.h"
#include "game/foundation/quality/QualityManager.h"
#include "game/missions/events/GameEventManager.h"
#include "game/weapons/effects/HitEffects.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::TestWorld;

namespace {

constexpr Vector3 kZero{0, 0, 0};

class DamageTest : public ::testing::Test {
 protected:
  DamageTest() {
    Time::SetFixedDeltaTime(0.02f);
    GameObject::Create("GameEventManager")->AddComponent<Game::GlobalComponent::GameEventManager>();
  }

  // Initialization(true) fills health, so tests can count down from 100.
  HitEntity* MakeEntity(const std::string& name = "Target") {
    HitEntity* e = GameObject::Create(name)->AddComponent<HitEntity>();
    e->Initialization(true);
    return e;
  }
  // Records the order in which the entity's events are raised.
  void Journal(HitEntity* e) {
    // The listeners write to the list of the running test. The amount is cut to an int so that
    // 60.0f reads as "damage 60" and not "damage 60.000000".
    e->OnHitEvent += [this](HitEntity*) { events.push_back("hit"); };
    e->DiedEvent += [this] { events.push_back("died"); };
    e->AddDamageEvent([this](float amount, HitEntity*) { events.push_back("damage " + std::to_string(int(amount))); });
  }

  TestWorld tw_;
  std::vector<std::string> events;
};

struct DefenceCase {
  float defence;
  float reduction;
  float maxLimit;
  float expected;
};

TEST_F(DamageTest, DefenceLowersTheHitAndNeverHeals) {
  // The share taken off is defence minus reduction, kept at or above zero: 0.3 - 0.1 = 0.2 leaves
  // 40 * 0.8 = 32, while 0.5 - 0.7 is negative and leaves the full 40. A share above 1, such as
  // 1.4, would make the damage negative, so it stops at 0.
  const DefenceCase cases[] = {
      {0.5f, 0.0f, 1, 20}, {0.5f, 0.7f, 1, 40}, {0.3f, 0.1f, 1, 32}, {1.4f, 0.0f, 2, 0}, {2.0f, 0.3f, 2, 0},
  };
  for (const DefenceCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "defence " << c.defence << " reduction " << c.reduction);
    HitEntity* e = MakeEntity();
    // The limit must go up before SetValue, which clamps to it: with a limit of 1, a defence of
    // 1.4 would be stored as 1.
    e->Defence.MaxLimit = c.maxLimit;
    e->Defence.SetValue(DamageType::Bullet, c.defence);
    // Half health leaves room to rise, so negative damage would show up as more than 50.
    e->Health.Current = 50;
    e->OnHit(DamageType::Bullet, nullptr, 40, kZero, kZero, c.reduction);
    EXPECT_FLOAT_EQ(e->LastDamage, c.expected);
    EXPECT_FLOAT_EQ(e->Health.Current, 50 - c.expected);
    EXPECT_EQ(e->LastDamageType, DamageType::Bullet);
  }
}

TEST_F(DamageTest, AHitToExactlyZeroKillsAndRaisesHitDiedDamageInOrder) {
  HitEntity* e = MakeEntity();
  HitEntity* killer = MakeEntity("Killer");
  Journal(e);
  e->OnHit(DamageType::MeleeHit, killer, 60, kZero, {1, 0, 0}, 0);
  EXPECT_FALSE(e->IsDead());
  e->OnHit(DamageType::MeleeHit, killer, 40, kZero, {0, 0, 1}, 0);
  EXPECT_TRUE(e->IsDead());
  EXPECT_FLOAT_EQ(e->Health.Current, 0);
  // On the fatal hit the died listeners run between hit and damage, so a damage listener comes
  // after them.
  EXPECT_EQ(events, (std::vector<std::string>{"hit", "damage 60", "hit", "died", "damage 40"}));
  EXPECT_TRUE(EntityManager::Instance().IsKilled(e));
  EXPECT_FALSE(EntityManager::Instance().IsLiving(e));
  EXPECT_TRUE(tw_.log().Contains("GameEventManager: kill at"));
}

TEST_F(DamageTest, HitsOnTheDeadChangeNothing) {
  HitEntity* e = MakeEntity();
  HitEntity* killer = MakeEntity("Killer");
  HitEntity* other = MakeEntity("Other");
  e->OnHit(DamageType::Bullet, killer, 200, kZero, {1, 0, 0}, 0);
  ASSERT_TRUE(e->IsDead());
  // Attached after the fatal hit, so an entry could come only from the two later ones.
  Journal(e);
  e->OnHit(DamageType::Bullet, other, 10, kZero, {0, 1, 0}, 0);
  e->OnHit(DamageType::Bullet, other, 10, kZero, {0, 1, 0}, 0);
  EXPECT_EQ(e->LastHitOwner.Get(), killer);
  EXPECT_EQ(e->LastHitVector, Vector3(1, 0, 0));
  EXPECT_TRUE(events.empty());
}

TEST_F(DamageTest, AnImmortalEntityRecordsTheHitAndShowsTheEffectButRaisesNothing) {
  QualitySettings::SetNames({"L0", "L1", "L2", "L3", "L4", "L5", "Low", "Mid", "High", "Ultra"});
  QualitySettings::SetQualityLevel(8);
  auto* effectObject = GameObject::Create("Blood");
  auto* blood = effectObject->AddComponent<Extras::BloodHitEffect>();
  HitEntity* e = MakeEntity();
  HitEntity* owner = MakeEntity("Owner");
  e->Immortal = true;
  Journal(e);
  // The full 500 is recorded and the blood effect moves to the hit point, yet health stays at 100
  // and no listener runs.
  e->OnHit(DamageType::Explosion, owner, 500, {3, 1, 2}, {0, 0, 1}, 0);
  EXPECT_FALSE(e->IsDead());
  EXPECT_FLOAT_EQ(e->Health.Current, 100);
  EXPECT_FLOAT_EQ(e->LastDamage, 500);
  EXPECT_EQ(e->LastHitOwner.Get(), owner);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(blood->transform()->Position(), Vector3(3, 1, 2));
  e->Die();
  EXPECT_FALSE(e->IsDead());
}

TEST_F(DamageTest, DieRunsThroughAnInstantHit) {
  HitEntity* shielded = MakeEntity();
  // Die deals Instant damage through the usual defence, so a defence of 1 against that type takes
  // off the whole hit and the entity lives.
  shielded->Defence.SetValue(DamageType::Instant, 1);
  shielded->Die();
  EXPECT_FALSE(shielded->IsDead());
  EXPECT_FLOAT_EQ(shielded->Health.Current, 100);

  HitEntity* plain = MakeEntity("Plain");
  HitEntity* killer = MakeEntity("Killer");
  plain->Die(killer);
  EXPECT_TRUE(plain->IsDead());
  EXPECT_EQ(plain->LastHitOwner.Get(), killer);
  EXPECT_EQ(plain->LastDamageType, DamageType::Instant);
}

// The answer is false in each case, so a caller can't tell from it whether healing took place. At
// 50 health the pack gives 50 + 30 = 80; a full or dead entity keeps its value.
TEST_F(DamageTest, HealthPickUpHealsOnlyTheHurtLivingAndAnswersFalse) {
  HitEntity* e = MakeEntity();
  EXPECT_FALSE(e->OnHealthPickUp(30));
  EXPECT_FLOAT_EQ(e->Health.Current, 100);
  e->OnHit(DamageType::Bullet, nullptr, 50, kZero, kZero, 0);
  EXPECT_FALSE(e->OnHealthPickUp(30));
  EXPECT_FLOAT_EQ(e->Health.Current, 80);
  e->Die();
  EXPECT_FALSE(e->OnHealthPickUp(30));
  EXPECT_FLOAT_EQ(e->Health.Current, 0);
}

TEST_F(DamageTest, InitializationAfterDeathEmptiesDiedEventAndRevives) {
  for (bool setUpHealth : {false, true}) {
    SCOPED_TRACE(setUpHealth);
    HitEntity* e = MakeEntity();
    e->OnHit(DamageType::Bullet, nullptr, 30, kZero, kZero, 0);
    e->OnHitCustom(70);
    ASSERT_TRUE(e->IsDead());
    // 25 is written by hand so that the two modes differ: false keeps it, true refills to 100.
    e->Health.Current = 25;
    // Added after the death, this listener can go only if Initialization itself empties the event,
    // so subscribers have to attach again afterwards.
    e->DiedEvent += [] {};
    e->Initialization(setUpHealth);
    EXPECT_FALSE(e->IsDead());
    EXPECT_TRUE(e->DiedEvent.Empty());
    EXPECT_FLOAT_EQ(e->Health.Current, setUpHealth ? 100 : 25);
    EXPECT_TRUE(EntityManager::Instance().IsLiving(e));
    EXPECT_FALSE(EntityManager::Instance().IsKilled(e));
  }
}

TEST_F(DamageTest, ResurrectOnlyWhenDead) {
  HitEntity* e = MakeEntity();
  int resurrections = 0;
  e->ResurrectedEvent += [&] { ++resurrections; };
  e->OnHit(DamageType::Bullet, nullptr, 10, kZero, kZero, 0);
  e->Resurrect();
  EXPECT_EQ(resurrections, 0);
  EXPECT_FLOAT_EQ(e->Health.Current, 90);
  e->Die();
  e->Resurrect();
  EXPECT_EQ(resurrections, 1);
  EXPECT_FALSE(e->IsDead());
  EXPECT_FLOAT_EQ(e->Health.Current, 100);
  EXPECT_TRUE(EntityManager::Instance().IsLiving(e));
}

TEST_F(DamageTest, DamageEventCanBeRemoved) {
  HitEntity* e = MakeEntity();
  float seen = 0;
  ListenerId id = e->AddDamageEvent([&](float amount, HitEntity*) { seen += amount; });
  // The listener hears this hit but not the one after its removal; otherwise the sum would be 20.
  e->OnHit(DamageType::Bullet, nullptr, 10, kZero, kZero, 0);
  EXPECT_TRUE(e->RemoveDamageEvent(id));
  e->OnHit(DamageType::Bullet, nullptr, 10, kZero, kZero, 0);
  EXPECT_FLOAT_EQ(seen, 10);
}

TEST_F(DamageTest, ShootOffsetIsInTheEntitysAxes) {
  HitEntity* e = MakeEntity();
  // After a quarter turn about y, forward lies along the world x axis, so the local 2 shows up in
  // x and the height of 1.5 is unchanged.
  e->transform()->SetEulerAngles({0, 90, 0});
  e->SetNPCShootVectorOffset({0, 1.5f, 2});
  const Vector3 world = e->NPCShootVectorOffset();
  const Vector3 expected = e->transform()->Up() * 1.5f + e->transform()->Forward() * 2.0f;
  EXPECT_NEAR(world.x, expected.x, 1e-5f);
  EXPECT_NEAR(world.y, 1.5f, 1e-5f);
  EXPECT_NEAR(world.z, expected.z, 1e-5f);
  EXPECT_NEAR(std::abs(world.x), 2.0f, 1e-5f);
}

// Defence arithmetic.

TEST(DefenceTest, SetValueClampsAndWritesTheFirstEntryWhileGetValueReadsTheLast) {
  Defence d;
  EXPECT_FLOAT_EQ(d.GetValue(DamageType::Bullet), 0);
  d.SetValue(DamageType::Bullet, 1.4f);
  EXPECT_FLOAT_EQ(d.GetValue(DamageType::Bullet), 1);
  d.SetValue(DamageType::Water, -0.5f);
  EXPECT_FLOAT_EQ(d.GetValue(DamageType::Water), 0);
  EXPECT_FLOAT_EQ(d.GetValue(DamageType::Energy), 0);

  Defence twin;
  // Filling the list directly allows two entries for one type. SetValue changes the first from 0.2
  // to 0.9, while GetValue still answers with the last, 0.6.
  twin.defencePrimitives = {{DamageType::Bullet, 0.2f}, {DamageType::Bullet, 0.6f}};
  EXPECT_FLOAT_EQ(twin.GetValue(DamageType::Bullet), 0.6f);
  twin.SetValue(DamageType::Bullet, 0.9f);
  EXPECT_FLOAT_EQ(twin.defencePrimitives[0].DefenceMultiplier, 0.9f);
  EXPECT_FLOAT_EQ(twin.defencePrimitives[1].DefenceMultiplier, 0.6f);
  EXPECT_FLOAT_EQ(twin.GetValue(DamageType::Bullet), 0.6f);
}

TEST(DefenceTest, SumsOfTwoUnitDefencesClampAtTwo) {
  Defence a, b;
  a.SetValue(DamageType::Bullet, 0.9f);
  b.SetValue(DamageType::Bullet, 0.8f);
  b.SetValue(DamageType::Explosion, 0.4f);
  // The limits add up along with the values: 1 + 1 = 2 lets 0.9 + 0.8 = 1.7 through. Explosion is
  // missing in a and counts as 0 there.
  Defence sum = a + b;
  EXPECT_FLOAT_EQ(sum.MinLimit, 0);
  EXPECT_FLOAT_EQ(sum.MaxLimit, 2);
  EXPECT_FLOAT_EQ(sum.GetValue(DamageType::Bullet), 1.7f);
  EXPECT_FLOAT_EQ(sum.GetValue(DamageType::Explosion), 0.4f);
  a.SetValue(DamageType::Bullet, 1);
  b.SetValue(DamageType::Bullet, 1);
  b.MaxLimit = 1.5f;
  EXPECT_FLOAT_EQ((a + b + b).GetValue(DamageType::Bullet), 3);
  EXPECT_FLOAT_EQ((a + b).GetValue(DamageType::Bullet), 2);
}

TEST(DefenceTest, SubtractionSumsTheLimitsAndScalingKeepsThem) {
  Defence a, b;
  a.SetValue(DamageType::Bullet, 0.9f);
  b.SetValue(DamageType::Bullet, 0.3f);
  b.MinLimit = -1;
  // Limits are added even when values are subtracted: 0 + -1 = -1 and 1 + 1 = 2, while the value
  // is 0.9 - 0.3 = 0.6.
  Defence diff = a - b;
  EXPECT_FLOAT_EQ(diff.MinLimit, -1);
  EXPECT_FLOAT_EQ(diff.MaxLimit, 2);
  EXPECT_FLOAT_EQ(diff.GetValue(DamageType::Bullet), 0.6f);

  // Scaling leaves the limit at 1, so 0.9 * 2 = 1.8 is clamped to 1.
  Defence scaled = a * 2;
  EXPECT_FLOAT_EQ(scaled.MaxLimit, 1);
  EXPECT_FLOAT_EQ(scaled.GetValue(DamageType::Bullet), 1);
  EXPECT_FLOAT_EQ((a * 0.5f).GetValue(DamageType::Bullet), 0.45f);

  Defence copy;
  copy.Set(diff);
  EXPECT_FLOAT_EQ(copy.MinLimit, -1);
  EXPECT_FLOAT_EQ(copy.GetValue(DamageType::Bullet), 0.6f);
}

// DPS meter.

TEST_F(DamageTest, DpsMeterReportsEachWindow) {
  auto* meter = GameObject::Create("Meter")->AddComponent<DPSMeter>();
  tw_.Frames(1);
  // The two hits add up to 50, which over a window of 10 seconds is 5 DPS.
  meter->OnHit(DamageType::Collision, nullptr, 30, kZero, kZero, 0);
  meter->OnHit(DamageType::Collision, nullptr, 20, kZero, kZero, 0);
  EXPECT_FALSE(meter->IsDead());
  tw_.Seconds(10.05f, 0.02f);
  EXPECT_TRUE(tw_.log().Contains("Meter: Total damage: 50 DPS: 5"));
  // With the log emptied, the next check sees the second window alone; its zero total shows that
  // the sum starts afresh.
  tw_.log().Clear();
  tw_.Seconds(10.05f, 0.02f);
  EXPECT_TRUE(tw_.log().Contains("Meter: Total damage: 0 DPS: 0"));
  EXPECT_FALSE(tw_.log().Contains("Total damage: 50"));
}

// Twelve seconds is longer than a window, so the silence shows that reporting waits for a first
// hit.
TEST_F(DamageTest, DpsMeterIsSilentBeforeItsFirstHit) {
  GameObject::Create("Meter")->AddComponent<DPSMeter>();
  tw_.Seconds(12, 0.02f);
  EXPECT_FALSE(tw_.log().Contains("Total damage"));
}

}  // namespace
