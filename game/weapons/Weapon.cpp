/*
 * Gives each weapon its default numbers, its owner, its cooldown and the way it reports back to
 * its holder. An attack ends in PerformAttack, which starts the cooldown and raises one event; a
 * hit goes through InflictDamage, which raises the other. No health is changed here: without a
 * bound handler, both calls pass silently.
 */
#include "game/weapons/Weapon.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/camera/CameraManager.h"
#include "game/characters/damage/HitEntity.h"
#include "game/city/population/BodyPartDamageReciever.h"
#include "game/vehicles/standins/PointSoundManager.h"

namespace Game::Weapons {

void Weapon::SetWeaponOwner(Character::HitEntity* owner) { weaponOwner_ = owner; }

void Weapon::Start() {
  // Zero or less counts as unset. A gun's reach stays unset when there is no view camera to take
  // it from.
  if (AttackDistance <= 0) {
    if (Archetype == WeaponArchetype::Melee) {
      AttackDistance = 1;
    } else {
      const Character::CameraManager* cameras = Character::CameraManager::Instance();
      const Engine::Camera* camera = cameras ? cameras->ViewCamera.Get() : nullptr;
      if (camera) AttackDistance = camera->FarClipPlane();
    }
  }
  if (Damage <= 0) Damage = 1;
  if (AttackDelay <= 0) AttackDelay = 1;
}

void Weapon::Init() {
  Character::HitEntity* owner = GetComponentInParent<Character::HitEntity>(true);
  // A body part is itself a HitEntity and may be the nearest one found, so it is swapped for the
  // entity it forwards to, which may be null.
  if (auto* part = dynamic_cast<Character::BodyPartDamageReciever*>(owner)) owner = part->RerouteEntity.Get();
  weaponOwner_ = owner;
}

// With a delay of 1 and an attack at 10, the weapon is still cooling at 10.5 and ready at 11.
bool Weapon::IsOnCooldown() const { return Engine::Time::GameTime() - lastAttackTime < AttackDelay; }

void Weapon::PlaySound(Engine::AudioSource* source, const std::shared_ptr<Engine::AudioClip>& clip) {
  if (source && clip) source->PlayOneShot(clip);
}

void Weapon::PlayHitSound(Engine::Vector3 hitPosition) {
  if (!SoundHit) return;
  GlobalComponent::PointSoundManager* sounds = GlobalComponent::PointSoundManager::Instance();
  if (!sounds) {
    Engine::Log::Error("PointSoundManager is no initialized");
    return;
  }
  sounds->Play3DSoundOnPoint(hitPosition, SoundHit);
}

void Weapon::PerformAttack() {
  // Stamped before the event, so a handler that asks IsOnCooldown already sees this attack.
  lastAttackTime = Engine::Time::GameTime();
  if (PerformAttackEvent) PerformAttackEvent(this);
}

void Weapon::InflictDamage(Character::HitEntity* victim, Engine::Vector3 hitPos, Engine::Vector3 hitVector,
                           float defenceReduction) {
  if (victim && InflictDamageEvent)
    InflictDamageEvent(this, WeaponOwner(), victim, hitPos, hitVector, defenceReduction);
}

// ---- the melee stand-in

void MeleeWeapon::Start() {
  // Must precede the base Start, which picks the default reach by archetype.
  Archetype = WeaponArchetype::Melee;
  Weapon::Start();
}

void MeleeWeapon::MeleeAttack(int) {
  ++meleeAttacks;
  PerformAttack();
}

void MeleeWeapon::Attack(Character::HitEntity*) {
  if (!IsOnCooldown()) PerformAttack();
}

void MeleeWeapon::Attack(Character::HitEntity*, Engine::Vector3) {
  if (!IsOnCooldown()) PerformAttack();
}

void MeleeWeapon::Attack(Character::HitEntity*, Character::HitEntity* victim) {
  if (IsOnCooldown()) return;
  PerformAttack();
  // Without a victim the swing still costs the cooldown, but InflictDamage drops the hit.
  const Engine::Vector3 at = victim ? victim->transform()->Position() : transform()->Position();
  InflictDamage(victim, at, transform()->Forward(), 0);
}

}  // namespace Game::Weapons
