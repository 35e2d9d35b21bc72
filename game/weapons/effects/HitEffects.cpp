/*
 * Plays blood or sparks at a hit point. Awake gathers the particle systems and then registers the
 * effect, so that Instance can find it until OnDestroy unregisters it. Emit moves the object
 * first, then plays the gathered systems or, for blood that has templates, borrows a pooled copy
 * instead.
 */
#include "game/weapons/effects/HitEffects.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/quality/QualityManager.h"

namespace Game::Character::Extras {

namespace {
using BloodRegistry = Engine::SceneSingleton<BloodHitEffect, Engine::SingletonKind::LastWins>;
using SparksRegistry = Engine::SceneSingleton<SparksHitEffect, Engine::SingletonKind::LastWins>;
}  // namespace

void BaseHitEffect::Awake() {
  // A standard exception is logged and goes no further, so the derived Awake still registers the
  // effect with whatever was gathered.
  try {
    emmiters.clear();
    for (Engine::ParticleSystem* ps : GetComponentsInChildren<Engine::ParticleSystem>(true)) emmiters.emplace_back(ps);
  } catch (const std::exception& e) {
    Engine::Log::Error("{0}", e.what());
  }
}

void BaseHitEffect::PlayEmitters() {
  for (auto& ref : emmiters)
    if (Engine::ParticleSystem* ps = ref.Get()) ps->Play();
}

BloodHitEffect* BloodHitEffect::Instance() { return BloodRegistry::Find(); }

void BloodHitEffect::Awake() {
  BaseHitEffect::Awake();
  BloodRegistry::Register(this);
}

void BloodHitEffect::OnDestroy() { BloodRegistry::Unregister(this); }

void BloodHitEffect::Emit(Engine::Vector3 pos) {
  if (GlobalComponent::QualityManager::QualityLvl() == 0) return;
  transform()->SetPosition(pos);
  if (BloodSFXPrefabs.empty()) {
    PlayEmitters();
    return;
  }
  // The upper bound has to be exclusive, as size() itself is no valid index.
  const int index = Engine::Random::Shared().Range(0, static_cast<int>(BloodSFXPrefabs.size()));
  Engine::GameObject* prefab = BloodSFXPrefabs[static_cast<std::size_t>(index)].Get();
  // An empty entry means no blood for this hit: the emitters are not used as a fallback.
  if (!prefab) return;
  auto& pool = GlobalComponent::PoolManager::Instance();
  // The copy is handed back after ReturnDelay, so a splash has half a second to show.
  if (Engine::GameObject* copy = pool.GetFromPool(prefab, pos, Engine::Quaternion::Identity()))
    pool.ReturnToPoolWithDelay(copy, ReturnDelay);
}

SparksHitEffect* SparksHitEffect::Instance() { return SparksRegistry::Find(); }

void SparksHitEffect::Awake() {
  BaseHitEffect::Awake();
  SparksRegistry::Register(this);
}

void SparksHitEffect::OnDestroy() { SparksRegistry::Unregister(this); }

void SparksHitEffect::Emit(Engine::Vector3 pos) {
  transform()->SetPosition(pos);
  PlayEmitters();
}

}  // namespace Game::Character::Extras
