#include "content/scenes/DamageDemo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/characters/damage/DPSMeter.h"
#include "game/characters/sensors/DontGoTrowBuilding.h"
#include "game/weapons/effects/HitEffects.h"

namespace Content {

using namespace Engine;

namespace {

// An effect object with one emitter that plays only when the effect asks.
template <class T>
void HitEffect(const char* name, Color colour) {
  GameObject* go = GameObject::Create(name);
  GameObject* emitter = GameObject::Create(std::string(name) + "Emitter", go->transform());
  auto* ps = emitter->AddComponent<ParticleSystem>();
  ps->SetPlayOnAwake(false);
  ps->SetLoop(false);
  ps->SetDuration(0.2f);
  ps->SetStartLifetime(0.4f);
  ps->SetStartSpeed(2);
  ps->SetStartSize(0.1f);
  ps->SetStartColor(colour);
  ps->SetRateOverTime(0);
  ps->SetBursts({{0, 12}});
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  go->AddComponent<T>();
}

}  // namespace

void BuildDamageDemo(GameObject* city) {
  // Every building's inner volume puts a player who got inside back on the street.
  if (Transform* buildings = city ? city->transform()->Find("Buildings") : nullptr) {
    for (Transform* t : buildings->GetComponentsInChildren<Transform>())
      if (t->gameObject()->Name() == "DontGoTrowBuilding")
        t->gameObject()->AddComponent<Game::Character::DontGoTrowBuilding>();
  }

  HitEffect<Game::Character::Extras::BloodHitEffect>("BloodHitEffect", Color(0.6f, 0.05f, 0.05f, 1));
  HitEffect<Game::Character::Extras::SparksHitEffect>("SparksHitEffect", Color(1, 0.85f, 0.4f, 1));
}

void BuildYardDamageMeter(Transform* yard) {
  // A light crate on the car's first leg, toward its first corner: the car knocks it about and the
  // meter sums the hits.
  GameObject* meter = GameObject::Create("YardDamageMeter", yard);
  meter->transform()->SetLocalPosition({6.7f, 0.5f, 8});
  meter->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
  meter->AddComponent<Rigidbody>()->SetMass(40);
  auto* dps = meter->AddComponent<Game::Character::DPSMeter>();
  dps->time = 5;
  dps->HitEffect = Game::Character::HitEffectType::Sparks;
}

}  // namespace Content
