/*
 * Keeps the list of camera effects for the scene and runs the playing ones each time PostUpdate is
 * called. Create turns a kind into its class and returns the effect already on the object, or
 * adds, lists and initialises a new one. List entries are references that are resolved before use,
 * so one that resolves to null is passed over. Delete drops an entry but leaves the component in
 * place.
 */
#include "game/camera/effects/EffectManager.h"

#include <algorithm>

#include "engine/core/Singleton.h"
#include "game/camera/effects/FireKick.h"
#include "game/camera/effects/NodEffects.h"
#include "game/camera/effects/ShakeEffects.h"
#include "game/camera/effects/SpringEffects.h"

namespace Game::Character {

using namespace Engine;
using namespace CameraEffects;

namespace {
using Registry = SceneSingleton<EffectManager>;
}

// The camera manager asks every frame: no scene search when the scene has no effects.
EffectManager* EffectManager::Instance() { return Registry::Registered(); }

void EffectManager::Awake() {
  Registry::Register(this);
  effects.clear();
}

void EffectManager::OnDestroy() { Registry::Unregister(this); }

CameraEffect* EffectManager::Create(Type type) {
  switch (type) {
    case Type::Explosion:
      return Create<ExplosionCFX>();
    case Type::Stomp:
      return Create<Stomp>();
    case Type::Earthquake:
      return Create<Earthquake>();
    case Type::Yes:
      return Create<Yes>();
    case Type::No:
      return Create<No>();
    case Type::FireKick:
      return Create<FireKick>();
    case Type::SprintShake:
      return Create<SprintShake>();
  }
  return nullptr;
}

// Does not look for a duplicate: an effect listed twice would have its clock advanced twice a
// frame.
void EffectManager::Register(CameraEffect* effect) {
  if (effect) effects.emplace_back(effect);
}

void EffectManager::Delete(CameraEffect* effect) {
  auto it =
      std::find_if(effects.begin(), effects.end(), [effect](const Ref<CameraEffect>& e) { return e.Raw() == effect; });
  if (it != effects.end()) effects.erase(it);
}

bool EffectManager::IsRegistered(const CameraEffect* effect) const {
  return std::any_of(effects.begin(), effects.end(),
                     [effect](const Ref<CameraEffect>& e) { return e.Raw() == effect; });
}

void EffectManager::StopAll() {
  for (std::size_t i = 0; i < effects.size(); ++i)
    if (CameraEffect* effect = effects[i].Get()) {
      // Cleared before the hook, so OnStop already sees the effect as stopped. No fade-out is run.
      effect->Playing = false;
      effect->OnStop();
    }
}

void EffectManager::PostUpdate() {
  // By index: an effect's own hooks may add or take effects off the list.
  for (std::size_t i = 0; i < effects.size(); ++i)
    if (CameraEffect* effect = effects[i].Get(); effect && effect->Playing) effect->PostUpdate();
}

}  // namespace Game::Character
