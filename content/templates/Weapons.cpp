#include "content/templates/Weapons.h"

#include <span>

#include "content/ui/Icons.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/Weapon.h"

namespace Content {

using namespace Engine;
using namespace Game::Weapons;

namespace {

// The HUD shows the current weapon's icon at its native size.
constexpr int kWeaponIconPixels = 64;

// A box of a gun's model, in the weapon's frame: the grip at the origin, the barrel along +z, the
// top of the gun up +y.
struct GunPart {
  Vector3 centre, size;
  bool wood;  // else metal
};
constexpr GunPart kPistolParts[] = {
    {{0, -0.045f, -0.01f}, {0.03f, 0.1f, 0.045f}, true},   // grip
    {{0, 0.035f, 0.06f}, {0.032f, 0.04f, 0.2f}, false},    // slide
    {{0, 0.045f, 0.18f}, {0.015f, 0.015f, 0.04f}, false},  // barrel, out to the muzzle
    {{0, -0.005f, 0.04f}, {0.01f, 0.03f, 0.04f}, false},   // trigger guard
};
constexpr GunPart kShotgunParts[] = {
    {{0, 0.04f, 0.05f}, {0.045f, 0.07f, 0.2f}, false},     // receiver
    {{0, 0.05f, 0.36f}, {0.03f, 0.03f, 0.48f}, false},     // barrel, out to the muzzle
    {{0, 0.02f, 0.33f}, {0.045f, 0.035f, 0.16f}, true},    // pump
    {{0, -0.03f, -0.02f}, {0.035f, 0.09f, 0.045f}, true},  // grip
    {{0, 0.0f, -0.22f}, {0.04f, 0.08f, 0.3f}, true},       // stock
};

void BuildModel(Transform* model, std::span<const GunPart> parts) {
  auto metal = Material::Create("Standard"), wood = Material::Create("Standard");
  metal->SetColor(Color(0.16f, 0.16f, 0.18f));
  wood->SetColor(Color(0.36f, 0.22f, 0.12f));
  for (const GunPart& p : parts) {
    GameObject* box = CreatePrimitive(PrimitiveType::Cube, model);
    box->SetName("Model part");
    box->transform()->SetLocalPosition(p.centre);
    box->transform()->SetLocalScale(p.size);
    box->GetComponent<MeshRenderer>()->SetSharedMaterial(p.wood ? wood : metal);
  }
}

void Apply(Weapon& w, const WeaponNumbers& n) {
  w.Name = n.templateName;
  w.Damage = n.damage;
  w.AttackDelay = n.attackDelay;
  w.AttackDistance = n.attackDistance;
}

// A gun with its numbers and icon, its model of boxes in a child the big-gun switch could hide, and
// its "Muzzle" child at the barrel's end.
GameObject* Gun(const WeaponNumbers& n, Icon icon, WeaponTypes type, RangedWeaponType rangedType,
                Game::Shop::WeaponNameList listed, std::span<const GunPart> parts, Vector3 muzzleAt) {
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
  BuildModel(model->transform(), parts);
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
               Game::Shop::WeaponNameList::Glock, kPistolParts, {0, 0.05f, 0.2f});
  });
  world.RegisterTemplate(kShotgunTemplate, [] {
    return Gun(kShotgunNumbers, Icon::Shotgun, WeaponTypes::Shotgun, RangedWeaponType::Shotgun,
               Game::Shop::WeaponNameList::Shotgun, kShotgunParts, {0, 0.05f, 0.6f});
  });
}

}  // namespace Content
