#include "content/templates/Weapons.h"

#include "content/ui/Icons.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/Weapon.h"

namespace Content {

using namespace Engine;
using namespace Game::Weapons;

namespace {

// The HUD shows the current weapon's icon at its native size.
constexpr int kWeaponIconPixels = 64;

void Apply(Weapon& w, const WeaponNumbers& n) {
  w.Name = n.templateName;
  w.Damage = n.damage;
  w.AttackDelay = n.attackDelay;
  w.AttackDistance = n.attackDistance;
}

// A gun with its numbers and icon, a model child the big-gun switch could hide, and its "Muzzle" child.
GameObject* Gun(const WeaponNumbers& n, Icon icon, WeaponTypes type, RangedWeaponType rangedType,
                Game::Shop::WeaponNameList listed, Vector3 muzzleAt) {
  auto* go = GameObject::Create(n.templateName);
  auto* gun = go->AddComponent<RangedWeapon>();
  Apply(*gun, n);
  gun->image = IconSprite(icon, kWeaponIconPixels);
  gun->Type = type;
  gun->WeaponNameInList = listed;
  gun->RangedWeaponType = rangedType;
  gun->AmmoType = type == WeaponTypes::Shotgun ? AmmoTypes::Shotgun : AmmoTypes::Pistol;
  gun->AmmoCartridgeCapacity = n.cartridge;
  gun->actualAmmoCount = n.cartridge;
  gun->ammoInCartridgeCount = n.cartridge;
  gun->AmmoOutOfCartridgeCount = n.reserve;
  gun->FireKickPower = n.fireKick;
  gun->ScatterAngle = n.scatterAngle;
  gun->RechargeDelay = n.rechargeDelay;
  if (n.pellets > 0) gun->ShotgunBulletsCount = n.pellets;
  gun->ShotSfx = ShotSFXType::Gun;
  auto* model = GameObject::Create("Model", go->transform());
  gun->WeaponObjects = {Ref<GameObject>(model)};
  GameObject::Create(RangedWeapon::MuzzleName, go->transform())->transform()->SetLocalPosition(muzzleAt);
  return go;
}

}  // namespace

void RegisterWeaponTemplates(World& world) {
  world.RegisterTemplate(kFistsTemplate, [] {
    auto* go = GameObject::Create(kFistsTemplate);
    auto* fists = go->AddComponent<MeleeWeapon>();
    Apply(*fists, kFistsNumbers);
    fists->image = IconSprite(Icon::Fist, kWeaponIconPixels);
    fists->Type = WeaponTypes::None;
    fists->WeaponNameInList = Game::Shop::WeaponNameList::Fists;
    fists->WeaponDamageType = Game::Character::DamageType::MeleeHit;
    return go;
  });
  world.RegisterTemplate(kPistolTemplate, [] {
    return Gun(kPistolNumbers, Icon::Pistol, WeaponTypes::Pistol, RangedWeaponType::Pistol,
               Game::Shop::WeaponNameList::Glock, {0, 0.05f, 0.2f});
  });
  world.RegisterTemplate(kShotgunTemplate, [] {
    return Gun(kShotgunNumbers, Icon::Shotgun, WeaponTypes::Shotgun, RangedWeaponType::Shotgun,
               Game::Shop::WeaponNameList::Shotgun, {0, 0.05f, 0.6f});
  });
}

}  // namespace Content
