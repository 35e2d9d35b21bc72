/*
 * Arms the hero and wires its weapon controller to the scene. BuildHeroWeapons makes the catalogue
 * items, the slots under the right hand and the ammo readout, then adds three components that
 * share the controller: ShopEquipStandIn fills the slots at Start, WeaponSlotKeys turns digit
 * presses into slot choices, and WeaponMonitor logs the weapon in LateUpdate. They refer to slots
 * by index, so the order in which the slots are pushed matters to all of this.
 */
#include "content/scenes/HeroWeapons.h"

#include <string>

#include "content/templates/Weapons.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerManager.h"
#include "game/ui/shop/PlayerStoreProfile.h"
#include "game/ui/shop/ShopManager.h"
#include "game/ui/shop/items/GameItem.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/WeaponController.h"

namespace Content {

using namespace Engine;
using Game::Items::GameItem;
using Game::Items::GameItemWeapon;
using Game::Shop::Loadout;
using Game::Shop::PlayerStoreProfile;
using Game::Weapons::WeaponController;
using Game::Weapons::WeaponSlot;
using Game::Weapons::WeaponSlotTypes;

void ShopEquipStandIn::Start() {
  WeaponController* wc = weaponController.Get();
  if (!wc) return;
  Game::Shop::ShopManager::LoadBoughtItems();
  PlayerStoreProfile::LoadLoadout();
  // A copy: every equip writes the loadout being read.
  const auto stored = PlayerStoreProfile::CurrentLoadout.Weapons;
  // Stays false when no stored weapon got equipped: the loadout is empty, its ids are 0 or match
  // no item, or the equips returned negative numbers. The first-start set is used in each of these
  // cases.
  bool any = false;
  for (const auto& [key, id] : stored) {
    if (id == 0) continue;
    const int slot = Loadout::WeaponSlotFromKey(key);
    for (const auto& item : items)
      if (item && item->ID == id && slot >= 0) {
        // EquipWeapon stands left of the ||, so it runs for each stored weapon; with any in front,
        // the short circuit would skip the equips after the first success.
        any = wc->EquipWeapon(item.Get(), slot, false) >= 0 || any;
        break;
      }
  }
  if (!any) {
    wc->EquipWeapon(firstFists.Get(), 0, false);
    wc->EquipWeapon(firstPistol.Get(), 2, false);
    if (firstShotgun) wc->EquipWeapon(firstShotgun.Get(), 3, false);
  }
  wc->ActivateFists();
}

void WeaponSlotKeys::Update() {
  WeaponController* wc = weaponController.Get();
  if (!wc) return;
  static constexpr KeyCode digits[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3,
                                       KeyCode::Alpha4, KeyCode::Alpha5, KeyCode::Alpha6};
  // The six digits cover the six slots that BuildHeroWeapons lays out, indices 0 to 5.
  for (int i = 0; i < static_cast<int>(std::size(digits)); ++i)
    if (Input::GetKeyDown(digits[i]) && !wc->WeaponSlotIsEmpty(i)) wc->ChooseSlot(i);
}

void WeaponMonitor::LateUpdate() {
  const WeaponController* wc = weaponController.Get();
  if (!wc) return;
  Game::Weapons::Weapon* now = wc->CurrentWeapon();
  // logged_ lets the first pass through even when the current weapon and last_ are both null, so
  // an unarmed start is logged once as none.
  if (logged_ && now == last_.Get()) return;
  logged_ = true;
  last_ = now;
  if (!now) {
    Log::Info("Weapon: none");
    return;
  }
  std::string ammo;
  // Only a ranged weapon has an ammo count; for others the text stays empty and the line ends
  // after the slot number.
  if (const auto* gun = dynamic_cast<const Game::Weapons::RangedWeapon*>(now)) ammo = ", ammo " + gun->AmmoCountText();
  Log::Info("Weapon: {0} (slot {1}{2})", now->Name, wc->currentSlotIndex, ammo);
}

namespace {

// Depth-first search that tests a node before its children and stops at the first match. The
// suffix test accepts bone names with a prefix before RightHand, while hand.R must match in full.
// Null means that nothing below t matched.
Transform* FindRightHand(Transform* t) {
  const std::string& name = t->gameObject()->Name();
  if (name.ends_with("RightHand") || name == "hand.R") return t;
  for (int i = 0; i < t->ChildCount(); ++i)
    if (Transform* found = FindRightHand(t->GetChild(i))) return found;
  return nullptr;
}

GameItemWeapon* WeaponItem(Transform* parent, const WeaponNumbers& n) {
  auto* item = GameObject::Create(std::string(n.templateName) + " item", parent)->AddComponent<GameItemWeapon>();
  item->ID = n.itemId;
  item->ShopVariables.Name = n.templateName;
  // The item refers to the Weapon on the template's prototype, not to a new instance, so the
  // template has to be registered before the hero's weapons are built.
  item->Weapon = Templates::Prototype(n.templateName)->GetComponent<Game::Weapons::Weapon>();
  return item;
}

}  // namespace

// The hero must already carry its WeaponController, or nothing is built. The HUD is looked up here
// once by path, so it has to be in the scene before this call for the ammo text and icon to be
// made.
void BuildHeroWeapons(GameObject* hero) {
  auto* wc = hero->GetComponent<WeaponController>();
  if (!wc) return;
  hero->AddComponent<PlayerStoreProfile>()->weaponController = wc;
  auto* manager = GameObject::Create("PlayerManager")->AddComponent<Game::Character::PlayerManager>();
  manager->Player = hero->GetComponent<Game::Character::Player>();
  manager->WeaponController = wc;

  // The catalogue's share so far: the three weapons and the universal slot's key.
  auto* items = GameObject::Create("Items");
  GameItemWeapon* fists = WeaponItem(items->transform(), kFistsNumbers);
  GameItemWeapon* pistol = WeaponItem(items->transform(), kPistolNumbers);
  GameItemWeapon* shotgun = WeaponItem(items->transform(), kShotgunNumbers);
  auto* slotItem = GameObject::Create("Universal slot item", items->transform())->AddComponent<GameItem>();
  slotItem->ID = kUniversalSlotItemId;
  slotItem->Type = Game::Items::ItemsTypes::Bonus;

  Transform* hand = FindRightHand(hero->transform());
  // A body without a matching bone still gets its placeholders, at the hero's root.
  if (!hand) hand = hero->transform();
  // The position in this list is the slot index: None 0, Melee 1, Additional 2, Main 3, Heavy 4,
  // Universal 5. The first-start equips count on it, with the pistol in 2 (Additional) and the
  // shotgun in 3 (Main).
  const WeaponSlotTypes layout[] = {WeaponSlotTypes::None, WeaponSlotTypes::Melee, WeaponSlotTypes::Additional,
                                    WeaponSlotTypes::Main, WeaponSlotTypes::Heavy, WeaponSlotTypes::Universal};
  int index = 0;
  for (WeaponSlotTypes type : layout) {
    WeaponSlot slot;
    slot.WeaponSlotType = type;
    slot.Placeholder = GameObject::Create("WeaponSlot" + std::to_string(index++), hand);
    if (type == WeaponSlotTypes::Universal) slot.BuyToUnlock = slotItem;
    wc->WeaponSet.Slots.push_back(slot);
  }

  // The HUD's ammo counter, low on the right, and the weapon icon beside it. The counter's rect
  // reaches down over the Crouch button and its text hangs from the top, in the gap above that
  // button's face.
  if (GameObject* hud = GameObject::Find("UI/Canvas/Game/Hud")) {
    RectTransform* textRect = RectTransform::Create("AmmoText", hud->transform());
    textRect->SetAnchors({1, 0}, {1, 0});
    textRect->SetSizeDelta({160, 94});
    textRect->SetAnchoredPosition({-120, 320});
    auto* text = textRect->gameObject()->AddComponent<Text>();
    text->fontSize = 30;
    text->alignment = TextAnchor::UpperRight;
    text->color = Color(1, 1, 1, 1);
    text->raycastTarget = false;
    wc->AmmoText = text;
    RectTransform* iconRect = RectTransform::Create("WeaponImage", hud->transform());
    iconRect->SetAnchors({1, 0}, {1, 0});
    iconRect->SetSizeDelta({96, 48});
    iconRect->SetAnchoredPosition({-260, 320});
    auto* icon = iconRect->gameObject()->AddComponent<Image>();
    icon->raycastTarget = false;
    wc->WeaponImage = icon;
  }

  auto* equip = GameObject::Create("ShopEquip")->AddComponent<ShopEquipStandIn>();
  equip->weaponController = wc;
  equip->items = {fists, pistol, shotgun};
  equip->firstFists = fists;
  equip->firstPistol = pistol;
  equip->firstShotgun = shotgun;
  auto* keys = GameObject::Create("WeaponSlotKeys")->AddComponent<WeaponSlotKeys>();
  keys->weaponController = wc;
  GameObject::Create("WeaponMonitor")->AddComponent<WeaponMonitor>()->weaponController = wc;
}

}  // namespace Content
