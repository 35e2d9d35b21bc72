#include "content/scenes/ShootingRange.h"

#include <array>
#include <string>
#include <utility>

#include "content/scenes/DemoButton.h"
#include "content/scenes/Slab.h"
#include "content/settings/ProjectLayers.h"
#include "content/templates/Mannequin.h"
#include "content/ui/Icons.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/characters/damage/HitEntity.h"
#include "game/characters/factions/FactionsManager.h"
#include "game/characters/player/Player.h"
#include "game/foundation/profile/EnumNames.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/TargetManager.h"
#include "game/weapons/WeaponController.h"
#include "game/weapons/WeaponManager.h"

namespace Content {

using namespace Engine;
using Game::Character::Faction;
using Game::Character::FactionsManager;
using Game::Character::HitEntity;
using Game::Character::NpcRelations;
using Game::Character::PlayerRelations;
using Game::Character::Relations;
using Game::Weapons::TargetManager;

namespace {

// Where the range's dummies stand in the hero's start frame (x right, z ahead), and how much they take.
struct Dummy {
  const char* name;
  Faction faction;
  Vector3 at;
  Color colour;  // the side's own, so the two are told apart at a glance
};
// The shoot script turns the hero right twice: first towards the Gang dummy, then towards the other.
// They stand on posts, at the height the raised crosshair's shots pass.
constexpr Dummy kDummies[] = {{"GangDummy", Faction::Gang, {9, 0, -1.45f}, kGangPalette.top},
                              {"PlayerDummy", Faction::Player, {10, 0, -4.75f}, kPlayerSidePalette.top}};
constexpr float kPostHeight = 1.2f;
constexpr float kDummyHealth = 1000;
// Above the middle of the screen, where the view looks past the hero (the camera centres it).
constexpr Vector2 kCrosshairAnchor{0.5f, 0.85f};
// The crosshair and the auto-aim switch, drawn at their on-screen sizes.
constexpr int kCrosshairPixels = 48;
constexpr int kToggleIconPixels = 64;
constexpr int kCheckmarkPixels = 40;
// The shooting buttons' icons take a warm tint, apart from the moving ones.
const Color kShootButtonColour{1, 0.62f, 0.5f, 0.95f};
constexpr float kDummyRadius = 1;
// The player's spread of shots by upgrade level: the stat scales a gun's scatter cone.
constexpr std::array<float, 6> kScatterBullets{1, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f};

// The relations of the demo city: the player starts neutral with everyone; the police keep with the
// civilians and the military, and hate the gangs.
void BuildFactions() {
  auto* factions = GameObject::Create("FactionsManager")->AddComponent<FactionsManager>();
  factions->PlayerDefaultRelations = {PlayerRelations{Faction::Civilian, 0}, PlayerRelations{Faction::Police, 0},
                                      PlayerRelations{Faction::Gang, 0}};
  factions->NpcRelationsList = {NpcRelations{Faction::Police, Faction::Civilian, Relations::Friendly},
                                NpcRelations{Faction::Police, Faction::Military, Relations::Friendly},
                                NpcRelations{Faction::Police, Faction::Gang, Relations::Hostile}};
  factions->LoadDefaultFactionsValues();
}

RectTransform* Centred(const char* name, Transform* parent, Vector2 size, Vector2 anchor = {0.5f, 0.5f}) {
  RectTransform* rt = RectTransform::Create(name, parent);
  rt->SetAnchors(anchor, anchor);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition({0, 0});
  return rt;
}

void BuildTargeting(Transform* hud) {
  auto* targets = GameObject::Create("TargetManager")->AddComponent<TargetManager>();
  targets->ShootingLayerMask = Masks::Shooting;
  targets->AimingLayerMask = Masks::Of({Layer::Character});
  GameObject::Create("WeaponManager")->AddComponent<Game::Weapons::WeaponManager>();
  if (!hud) return;
  const Vector2 crosshairSize{static_cast<float>(kCrosshairPixels), static_cast<float>(kCrosshairPixels)};
  targets->CrosshairStart = Centred("CrosshairStart", hud, crosshairSize, kCrosshairAnchor);
  RectTransform* crosshair = Centred("Crosshair", hud, crosshairSize, kCrosshairAnchor);
  auto* image = crosshair->gameObject()->AddComponent<Image>();
  image->sprite = IconSprite(Icon::Aim, kCrosshairPixels);
  image->raycastTarget = false;
  targets->CrosshairImage = image;
  // The auto-aim switch, high on the left.
  RectTransform* toggleRect = RectTransform::Create("AutoAimToggle", hud);
  toggleRect->SetAnchors({0, 1}, {0, 1});
  toggleRect->SetSizeDelta({64, 64});
  toggleRect->SetAnchoredPosition({80, -160});
  toggleRect->gameObject()->AddComponent<Image>()->sprite = ButtonSprite(Icon::Aim, kToggleIconPixels);
  auto* toggle = toggleRect->gameObject()->AddComponent<Toggle>();
  RectTransform* check = Centred("Checkmark", toggleRect->transform(), {40, 40});
  auto* mark = check->gameObject()->AddComponent<Image>();
  mark->sprite = IconSprite(Icon::Dot, kCheckmarkPixels);
  mark->color = Color(1, 0, 0, 1);
  mark->raycastTarget = false;
  toggle->graphic = mark;
  toggle->onValueChanged.Add([ref = Ref<TargetManager>(targets)](bool) {
    if (TargetManager* t = ref.Get()) t->ChangeAutoAim();
  });
  targets->AutoAimToggle = toggle;
}

// The Aim and Fire hold buttons, left of the sprint button, on the on-foot controls: a gun fires
// only while it is aimed.
void BuildShootButtons() {
  GameObject* panel = GameObject::Find("UI/Canvas/Game/Controls/Character/OnGroundControls");
  if (!panel) return;
  struct ShootButton {
    const char* name;
    Icon icon;
    Vector2 fromBottomRight;
  };
  const ShootButton buttons[] = {{"Fire", Icon::Fire, {400, 160}}, {"Aim", Icon::Aim, {400, 300}}};
  for (const auto& [name, icon, fromBottomRight] : buttons) {
    RectTransform* rt = RectTransform::Create(std::string(name) + "Button", panel->transform());
    rt->SetAnchors({1, 0}, {1, 0});
    rt->SetSizeDelta({110, 110});
    rt->SetAnchoredPosition({-fromBottomRight.x, fromBottomRight.y});
    auto* image = rt->gameObject()->AddComponent<Image>();
    image->sprite = ButtonSprite(icon);
    image->color = kShootButtonColour;
    rt->gameObject()->AddComponent<DemoButton>()->buttonName = name;
  }
}

HitEntity* BuildDummy(const Dummy& d, const Transform* start) {
  Slab(std::string(d.name) + "Post", start->TransformPoint(d.at + Vector3{0, kPostHeight / 2, 0}),
       {1.6f, kPostHeight, 1.6f}, start->Rotation())
      ->SetLayer(Layer::SimpleStaticObject);
  GameObject* go = CreatePrimitive(PrimitiveType::Capsule);
  go->SetName(d.name);
  go->SetLayer(Layer::Character);
  go->transform()->SetPosition(start->TransformPoint(d.at + Vector3{0, kPostHeight + 1, 0}));
  go->transform()->SetRotation(start->Rotation());
  // Stout, so the script's shots find them whatever the camera's last few degrees.
  go->transform()->SetLocalScale({kDummyRadius * 2, 1, kDummyRadius * 2});
  go->AddComponent<CapsuleCollider>();
  auto paint = Material::Create("Standard");
  paint->SetColor(d.colour);
  go->GetComponent<MeshRenderer>()->SetSharedMaterial(paint);
  auto* entity = go->AddComponent<HitEntity>();
  entity->Faction = d.faction;
  entity->HitEffect = Game::Character::HitEffectType::Sparks;
  entity->Health.Max = kDummyHealth;
  entity->Initialization(true);
  return entity;
}

}  // namespace

void RangeMonitor::LateUpdate() {
  const Game::Weapons::WeaponController* wc = weaponController.Get();
  const auto* gun = wc ? dynamic_cast<const Game::Weapons::RangedWeapon*>(wc->CurrentWeapon()) : nullptr;
  now_.clear();
  for (const auto& ref : dummies) now_.push_back(ref ? static_cast<int>(ref->Health.Current) : -1);
  now_.push_back(gun ? gun->AmmoInCartridgeCount() : -1);
  now_.push_back(gun && gun->IsFiniteAmmo ? gun->Reserve() : -1);
  if (now_ == shown_) return;
  std::swap(shown_, now_);
  std::string line = "Range:";
  for (const auto& ref : dummies)
    if (const HitEntity* d = ref.Get())
      line += " " + d->gameObject()->Name() + " " + std::to_string(static_cast<int>(d->Health.Current)) + ",";
  line += " ammo " + (gun ? gun->AmmoCountText() : std::string("none"));
  Log::Info("{0}", line);
}

void BuildShootingRange(GameObject* hero) {
  BuildFactions();
  GameObject* hud = GameObject::Find("UI/Canvas/Game/Hud");
  BuildTargeting(hud ? hud->transform() : nullptr);
  BuildShootButtons();
  if (auto* player = hero->GetComponent<Game::Character::Player>()) {
    player->Faction = Faction::Player;
    Game::Character::Stats::StatsMas scatter;
    scatter.name = Game::GlobalComponent::MemberName(Game::Character::Stats::StatsList::ScatterBullets);
    scatter.stat = Game::Character::Stats::StatsList::ScatterBullets;
    scatter.values = kScatterBullets;
    player->stats.upgradeValues.push_back(scatter);
  }
  auto* monitor = GameObject::Create("RangeMonitor")->AddComponent<RangeMonitor>();
  monitor->weaponController = hero->GetComponent<Game::Weapons::WeaponController>();
  for (const Dummy& d : kDummies) monitor->dummies.emplace_back(BuildDummy(d, hero->transform()));
}

}  // namespace Content
