/*
 * Checks how a hit on a target becomes blood or sparks at the hit point. The fixture builds a
 * fresh world with the event manager, the pool and a splash template. Each effect test then makes
 * the effect objects it needs, which can be reached through their type's Instance(), and either
 * calls Emit directly or lets a target's OnHit choose the effect from its HitEffect value. The
 * quality level is shared by the whole process and decides whether blood shows, so the tests set
 * it and put it back to 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "game/characters/damage/HitEntity.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/quality/QualityManager.h"
#include "game/missions/events/GameEventManager.h"
#include "game/weapons/effects/HitEffects.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Game::Character;
using Engine::Testing::TestWorld;
using Game::GlobalComponent::PoolManager;
using Game::GlobalComponent::QualityManager;

namespace {

// The game's own level names: its Low..Ultra are the engine's levels 6..9.
void GameQualityNames() {
  QualitySettings::SetNames({"L0", "L1", "L2", "L3", "L4", "L5", "Low", "Mid", "High", "Ultra"});
}

class HitEffectsTest : public ::testing::Test {
 protected:
  HitEffectsTest() {
    Time::SetFixedDeltaTime(0.02f);
    GameQualityNames();
    // Engine level 7 is game level 1, one above the lowest, so blood shows unless a test lowers
    // the level.
    QualitySettings::SetQualityLevel(7);
    GameObject::Create("GameEventManager")->AddComponent<Game::GlobalComponent::GameEventManager>();
    pool = GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    // The pooled test looks this template up by the same name through Templates::Prototype.
    Templates::Register("BloodSplash", [] {
      auto* go = GameObject::Create("BloodSplash");
      go->AddComponent<ParticleSystem>();
      return go;
    });
  }
  ~HitEffectsTest() override { QualitySettings::SetQualityLevel(0); }

  // An effect object with one emitter below it, so the wake step has something to collect.
  template <class T>
  T* MakeEffect(const std::string& name) {
    auto* go = GameObject::Create(name);
    auto* child = GameObject::Create(name + "Emitter", go->transform());
    auto* ps = child->AddComponent<ParticleSystem>();
    // The emitter starts silent, so a later IsPlaying() can be true only because a hit started it.
    ps->SetPlayOnAwake(false);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    // Added last, because the effect collects emitters as it wakes and the child must already
    // exist by then.
    return go->AddComponent<T>();
  }
  HitEntity* MakeTarget(HitEffectType effect) {
    auto* e = GameObject::Create("Target")->AddComponent<HitEntity>();
    e->Initialization(true);
    e->HitEffect = effect;
    return e;
  }

  TestWorld tw_;
  PoolManager* pool;
};

TEST(QualityManagerTest, GameLevelsAreTheEngineLevelsSixToNine) {
  GameQualityNames();
  // Levels below 6 clamp to 0; from 6 up the result is the engine level minus 6, so 9 gives 3.
  const std::pair<int, int> cases[] = {{0, 0}, {5, 0}, {6, 0}, {7, 1}, {8, 2}, {9, 3}};
  for (auto [engineLevel, gameLevel] : cases) {
    QualitySettings::SetQualityLevel(engineLevel);
    EXPECT_EQ(QualityManager::QualityLvl(), gameLevel) << "engine level " << engineLevel;
  }
  // No fixture here, so the test resets the shared level itself.
  QualitySettings::SetQualityLevel(0);
}

TEST_F(HitEffectsTest, EachEffectRegistersAndCollectsItsEmitters) {
  EXPECT_EQ(Extras::BloodHitEffect::Instance(), nullptr);
  auto* blood = MakeEffect<Extras::BloodHitEffect>("Blood");
  auto* sparks = MakeEffect<Extras::SparksHitEffect>("Sparks");
  EXPECT_EQ(Extras::BloodHitEffect::Instance(), blood);
  EXPECT_EQ(Extras::SparksHitEffect::Instance(), sparks);
  EXPECT_EQ(blood->emmiters.size(), 1u);
  EXPECT_EQ(sparks->emmiters.size(), 1u);
}

TEST_F(HitEffectsTest, NoBloodAtTheLowestQualityWhileSparksStillShow) {
  auto* blood = MakeEffect<Extras::BloodHitEffect>("Blood");
  auto* sparks = MakeEffect<Extras::SparksHitEffect>("Sparks");
  QualitySettings::SetQualityLevel(6);
  MakeTarget(HitEffectType::Blood)->OnHit(DamageType::Bullet, nullptr, 5, {1, 2, 3}, {}, 0);
  MakeTarget(HitEffectType::Sparks)->OnHit(DamageType::Bullet, nullptr, 5, {4, 5, 6}, {}, 0);
  // Still at the origin, not (1, 2, 3): a suppressed hit does not even move the effect.
  EXPECT_EQ(blood->transform()->Position(), Vector3(0, 0, 0));
  EXPECT_FALSE(blood->emmiters[0]->IsPlaying());
  EXPECT_EQ(sparks->transform()->Position(), Vector3(4, 5, 6));
  EXPECT_TRUE(sparks->emmiters[0]->IsPlaying());

  // The same blood object now responds, so the level has to be read at each hit rather than kept
  // from waking.
  QualitySettings::SetQualityLevel(7);
  MakeTarget(HitEffectType::Blood)->OnHit(DamageType::Bullet, nullptr, 5, {1, 2, 3}, {}, 0);
  EXPECT_EQ(blood->transform()->Position(), Vector3(1, 2, 3));
  EXPECT_TRUE(blood->emmiters[0]->IsPlaying());
}

TEST_F(HitEffectsTest, PooledBloodCopiesAppearAtEachHitAndGoBackAfterHalfASecond) {
  auto* blood = MakeEffect<Extras::BloodHitEffect>("Blood");
  blood->BloodSFXPrefabs.emplace_back(Templates::Prototype("BloodSplash"));
  tw_.Frames(1);
  blood->Emit({1, 0, 0});
  blood->Emit({2, 0, 0});
  // The effect object follows the latest hit, while both pooled copies stay in use.
  EXPECT_EQ(blood->transform()->Position(), Vector3(2, 0, 0));
  EXPECT_EQ(pool->ItemInUseCount, 2);
  // With a prefab in the list, the copies replace the effect's own emitter.
  EXPECT_FALSE(blood->emmiters[0]->IsPlaying());
  // The checks fall at 0.4 and 0.6 seconds, either side of the half second, so frame rounding
  // cannot tip them.
  tw_.Seconds(0.4f, 0.02f);
  EXPECT_EQ(pool->ItemInUseCount, 2);
  tw_.Seconds(0.2f, 0.02f);
  EXPECT_EQ(pool->ItemInUseCount, 0);
}

TEST_F(HitEffectsTest, AMissingEffectIsSkipped) {
  HitEntity* e = MakeTarget(HitEffectType::Sparks);
  e->OnHit(DamageType::Bullet, nullptr, 5, {1, 2, 3}, {}, 0);
  // The 5 damage still lands although no sparks object exists.
  EXPECT_FLOAT_EQ(e->Health.Current, 95);
}

}  // namespace
