/*
 * Keeps one weapon current and changes it by putting the old one away before taking the next one
 * out, whether it comes from a slot or from the plain list. Taking a weapon out binds its events
 * to this controller, and putting it away unbinds them. An attack is first recorded as a request
 * and later run on the current weapon, which calls back here for the sound, the kick and the
 * damage. Equipping a slot also exchanges pooled instances and, unless the weapon is temporary,
 * saves the shared loadout.
 */
#include "game/weapons/WeaponController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Singleton.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphic.h"
#include "game/ads/KovrinAdManager.h"
#include "game/camera/effects/EffectManager.h"
#include "game/camera/effects/FireKick.h"
#include "game/characters/damage/HitEntity.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerManager.h"
#include "game/characters/stats/StatsManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/profile/EnumNames.h"
#include "game/ui/UIGame.h"
#include "game/ui/shop/PlayerStoreProfile.h"
#include "game/ui/shop/items/GameItem.h"
#include "game/weapons/RangedWeapon.h"

namespace Game::Weapons {

namespace {
using Registry = Engine::SceneSingleton<WeaponController, Engine::SingletonKind::LastWins>;
using GlobalComponent::PoolManager;
}  // namespace

WeaponController* WeaponController::instance() { return Registry::Find(); }

void WeaponController::Awake() { Registry::Register(this); }

void WeaponController::OnDestroy() {
  // The handler added by Initialization captures this controller, so it must not outlive it.
  if (Game::UI::UIGame* ui = Game::UI::UIGame::Instance()) ui->OnExitInMenu.RemoveAll(this);
  // Nothing raises the exit to the menu yet, so the game scene going away stands for it.
  const Engine::Scene* scene = gameObject()->GetScene();
  if (scene && scene->Name() == "Game") OnExitToMenu();
  Registry::Unregister(this);
}

void WeaponController::Initialization() {
  playerProfile = GetComponent<Shop::PlayerStoreProfile>();
  player = GetComponent<Character::Player>();
  ActivateFists();
  if (!Owner) Owner = GetComponent<Character::HitEntity>();
  if (!Owner) {
    Engine::Log::Error("Can't find owner!");
  } else if (OwnerIsPlayer() && !AmmoText) {
    Engine::Log::Error("AmmoText is not set");
  }
  attackTargetParameters.AttackMethod = AttackMethod::None;
  if (Game::UI::UIGame* ui = Game::UI::UIGame::Instance()) {
    // Removing before adding keeps a single subscription when set-up runs more than once.
    ui->OnExitInMenu.RemoveAll(this);
    ui->OnExitInMenu.Add([this] { OnExitToMenu(); }, this);
  }
  if (const Character::PlayerManager* manager = Character::PlayerManager::Instance())
    defaultController_ = manager->DefaultWeaponController() == this;
}

void WeaponController::Deinitialization() {
  // The weapon stays current, so leaving for the menu and then destroying the controller comes
  // here twice; weaponInited_ keeps the second pass from running DeInit again.
  if (Weapon* w = CurrentWeapon()) DeInitWeapon(w);
}

// Asks the player hub while it exists and otherwise uses the answer kept at set-up, because the
// hub may already be gone when a scene is torn down.
bool WeaponController::IsDefaultController() const {
  if (const Character::PlayerManager* manager = Character::PlayerManager::Instance())
    return manager->DefaultWeaponController() == this;
  return defaultController_;
}

void WeaponController::OnExitToMenu() {
  if (IsDefaultController()) Deinitialization();
}

// Decided by the type of Owner, not by the player field; a null Owner gives false.
bool WeaponController::OwnerIsPlayer() const { return dynamic_cast<const Character::Player*>(Owner.Get()) != nullptr; }

// ---- the attack request

void WeaponController::Attack() {
  if (!CurrentWeapon()) return;
  attackTargetParameters.AttackMethod = AttackMethod::Attack;
}

void WeaponController::Attack(Character::HitEntity* victim) {
  if (!CurrentWeapon()) return;
  attackTargetParameters.AttackMethod = AttackMethod::AttackEntity;
  // The victim is held as a reference and looked up only when the request fires, as the attack
  // runs later than this call.
  attackTargetParameters.Victim = victim;
}

void WeaponController::Attack(Engine::Vector3 direction) {
  if (!CurrentWeapon()) return;
  attackTargetParameters.AttackMethod = AttackMethod::AttackByDirection;
  attackTargetParameters.Direction = direction;
}

void WeaponController::AttackWithWeapon() {
  Invoke("InvokedAttack", 0, [this] { InvokedAttack(); });
}

// The weapon is read now, not when the call was scheduled, so a switch in between makes the new
// weapon attack. The request is not cleared afterwards: another call repeats it until a new one is
// recorded.
void WeaponController::InvokedAttack() {
  Weapon* w = CurrentWeapon();
  if (!w) return;
  switch (attackTargetParameters.AttackMethod) {
    case AttackMethod::Attack:
      w->Attack(Owner.Get());
      break;
    case AttackMethod::AttackByDirection:
      w->Attack(Owner.Get(), attackTargetParameters.Direction);
      break;
    case AttackMethod::AttackEntity:
      w->Attack(Owner.Get(), attackTargetParameters.Victim.Get());
      break;
    // Initialization sets this value, so it is met when the animation fires before any request was
    // recorded.
    case AttackMethod::None:
      Engine::Log::Error("Unsupported attack method!");
      break;
  }
}

void WeaponController::MeleeWeaponAttack(int attackState) {
  // Goes straight to the melee weapon, past the recorded request and the cooldown check; other
  // weapons ignore it.
  if (auto* melee = dynamic_cast<MeleeWeapon*>(CurrentWeapon())) melee->MeleeAttack(attackState);
}

// ---- the weapon's events

void WeaponController::PerformAttackEvent(Weapon* weapon) {
  if (!weapon) return;
  weapon->PlayAttackSound(AudioSource.Get());
  // Flash and kick belong to ranged weapons; for a melee weapon the attack sound is all that
  // happens.
  if (auto* ranged = dynamic_cast<RangedWeapon*>(weapon)) {
    MakeShotFlash(ranged->Muzzle.Get(), ranged->ShotSfx);
    MakeShotFireKick(ranged->FireKickPower);
  }
}

void WeaponController::InflictDamageEvent(Weapon* weapon, Character::HitEntity* owner, Character::HitEntity* victim,
                                          Engine::Vector3 hitPos, Engine::Vector3 hitVector, float defenceReduction) {
  if (!weapon || !victim) return;
  // The player's melee stat scales melee hits alone. With a multiplier of 1.5, a bat of damage 10
  // deals 15, while a pistol of damage 10 still deals 10.
  const float multiplier = player && weapon->Archetype == WeaponArchetype::Melee ? meleeWeaponDamageMultipler : 1.0f;
  victim->OnHit(weapon->WeaponDamageType, owner, multiplier * weapon->Damage, hitPos, hitVector, defenceReduction);
}

void WeaponController::MakeShotFlash(Engine::Transform*, ShotSFXType) {
  // The shot visuals' manager is still to come; without it there is no flash.
}

void WeaponController::MakeShotFireKick(float power) {
  // The kick is a camera effect, so shots by other characters must not start it.
  if (!OwnerIsPlayer()) return;
  Character::EffectManager* effects = Character::EffectManager::Instance();
  if (!effects) return;
  auto* kick = effects->Create<Character::CameraEffects::FireKick>();
  kick->KickAngle = power;
  kick->Play();
}

// ---- the current weapon

void WeaponController::InitWeapon() {
  // Takes out whatever currentWeapon holds, so callers set that first. With no weapon it returns
  // early and leaves the icon as it was.
  Weapon* w = CurrentWeapon();
  if (!w) return;
  if (Engine::Image* icon = WeaponImage.Get()) {
    icon->sprite = w->image;
    icon->SetNativeSize();
  }
  w->gameObject()->SetActive(true);
  w->Init();
  weaponInited_ = true;
  // These handlers capture this controller; DeInitWeapon clears them before the weapon goes back
  // to the pool or to another holder.
  w->PerformAttackEvent = [this](Weapon* weapon) { PerformAttackEvent(weapon); };
  w->InflictDamageEvent = [this](Weapon* weapon, Character::HitEntity* owner, Character::HitEntity* victim,
                                 Engine::Vector3 hitPos, Engine::Vector3 hitVector, float defenceReduction) {
    InflictDamageEvent(weapon, owner, victim, hitPos, hitVector, defenceReduction);
  };
  auto* ranged = dynamic_cast<RangedWeapon*>(w);
  // The ammunition text is for guns with no energy cost. Melee weapons and guns that run on energy
  // hide it and get no ammunition or recharge handlers.
  if (ranged && ranged->EnergyCost == 0) {
    ranged->AmmoChangedEvent = [this](Weapon* weapon) { UpdateAmmoText(dynamic_cast<RangedWeapon*>(weapon)); };
    ranged->RechargeStartedEvent = [this](Weapon* weapon) {
      if (auto* gun = dynamic_cast<RangedWeapon*>(weapon)) gun->PlayRechargeSound(AudioSource.Get());
    };
    if (Engine::Text* text = AmmoText.Get()) text->SetEnabled(true);
    // Written at once, since the change event comes only later and the text would show the
    // previous gun's count until then.
    UpdateAmmoText(ranged);
  } else if (Engine::Text* text = AmmoText.Get()) {
    text->SetEnabled(false);
  }
}

// Call this before currentWeapon is reassigned: the comparison below uses it to tell whether
// weaponInited_ speaks for this weapon. It does not clear currentWeapon; that is left to the
// caller.
void WeaponController::DeInitWeapon(Weapon* weapon) {
  if (!weapon) return;
  // The handlers go first, so nothing that DeInit does can call back into this controller.
  weapon->PerformAttackEvent = nullptr;
  weapon->InflictDamageEvent = nullptr;
  if (auto* ranged = dynamic_cast<RangedWeapon*>(weapon)) {
    ranged->AmmoChangedEvent = nullptr;
    ranged->RechargeStartedEvent = nullptr;
  }
  // A weapon is put away once for each time it was taken out.
  if (weapon == CurrentWeapon()) {
    if (weaponInited_) weapon->DeInit();
    weaponInited_ = false;
  } else {
    weapon->DeInit();
  }
  if (Engine::Text* text = AmmoText.Get()) text->SetEnabled(false);
  weapon->gameObject()->SetActive(false);
}

void WeaponController::UpdateAmmoText(RangedWeapon* weapon) {
  if (!weapon || !OwnerIsPlayer()) return;
  if (Engine::Text* text = AmmoText.Get()) text->text = weapon->AmmoCountText();
}

void WeaponController::UpdateAmmoText() { UpdateAmmoText(dynamic_cast<RangedWeapon*>(CurrentWeapon())); }

// ---- slots

void WeaponController::ChooseSlot(int slotIndex) {
  // All refusals come before the old weapon is put away, so a locked set, a bad index or an empty
  // slot leaves the current weapon in hand.
  if (WeaponSet.Locked) return;
  if (slotIndex < 0 || slotIndex >= static_cast<int>(WeaponSet.Slots.size())) return;
  Weapon* next = WeaponSet.Slots[static_cast<std::size_t>(slotIndex)].WeaponInstance.Get();
  if (!next) return;
  DeInitWeapon(CurrentWeapon());
  currentWeapon = next;
  InitWeapon();
  currentSlotIndex = slotIndex;
  if (Game::Ads::KovrinAdManager* ads = Game::Ads::KovrinAdManager::Instance()) {
    ads->LogEvent("Weapon_Selected_" + GlobalComponent::MemberName(next->WeaponNameInList));
    ads->LogEvent("Choose_Weapon_Wheel_Close");
  }
}

void WeaponController::ActivateFists() {
  if (WeaponSet.Locked) {
    Weapon* w = CurrentWeapon();
    const Engine::Image* icon = WeaponImage.Get();
    // InitWeapon is what puts the weapon's image on the icon, so a differing sprite means the icon
    // no longer shows this weapon. In a locked set the weapon is then taken out afresh rather than
    // replaced by fists.
    if (w && icon && icon->sprite != w->image) {
      DeInitWeapon(w);
      InitWeapon();
    }
    return;
  }
  DeInitWeapon(CurrentWeapon());
  // The fists live in the first slot of type None. Without such a slot, or with no instance in it,
  // the character ends up with no current weapon.
  const WeaponSlot* fists = WeaponSet.GetFirstSlotOfType(WeaponSlotTypes::None);
  currentWeapon = fists ? fists->WeaponInstance.Get() : nullptr;
  InitWeapon();
}

void WeaponController::LostCurrentWeapon() {
  Engine::Log::Info("LostCurrentWeapon LostCurrentWeapon");
  ActivateFists();
}

// Several weapon types share a slot type: an SMG goes with pistols to Additional, a shotgun with
// rifles to Main.
WeaponSlotTypes WeaponController::GetTargetSlot(const Weapon* weapon) {
  if (!weapon) return WeaponSlotTypes::None;
  switch (weapon->Type) {
    case WeaponTypes::None:
      return WeaponSlotTypes::None;
    case WeaponTypes::Melee:
      return WeaponSlotTypes::Melee;
    case WeaponTypes::Pistol:
    case WeaponTypes::SMG:
      return WeaponSlotTypes::Additional;
    case WeaponTypes::Rifle:
    case WeaponTypes::Shotgun:
      return WeaponSlotTypes::Main;
    case WeaponTypes::Heavy:
      return WeaponSlotTypes::Heavy;
  }
  // Each named type returns above, so this is reached only by a value outside the enum.
  return WeaponSlotTypes::Universal;
}

// Judged by the prefab, not the instance. An index out of range also counts as empty, so true does
// not promise that the slot can be filled.
bool WeaponController::WeaponSlotIsEmpty(int slotIndex) const {
  if (slotIndex < 0 || slotIndex >= static_cast<int>(WeaponSet.Slots.size())) return true;
  return !WeaponSet.Slots[static_cast<std::size_t>(slotIndex)].WeaponPrefab;
}

int WeaponController::EquipWeapon(Items::GameItemWeapon* weaponItem, int slotIndex, bool temporary) {
  if (WeaponSet.Locked || slotIndex < 0 || slotIndex >= static_cast<int>(WeaponSet.Slots.size())) return -1;
  const std::string key = Shop::Loadout::KeyFromWeaponSlot(slotIndex);
  // Puts the slot's weapon away before its instance is returned to the pool below.
  if (slotIndex == currentSlotIndex) ActivateFists();
  auto& weapons = Shop::PlayerStoreProfile::CurrentLoadout.Weapons;
  const auto found = weapons.find(key);
  // Read before the entry is overwritten, as it is the return value: equipping item 30 over item
  // 12 returns 12. For a temporary weapon it is still the stored item, not an earlier lent one.
  const int previous = found == weapons.end() ? 0 : found->second;
  // A temporary weapon is lent for a quest or an ad: the stored loadout keeps what the player
  // owns, so that no later save makes the lent weapon the player's.
  if (!temporary) weapons[key] = weaponItem ? weaponItem->ID : 0;
  WeaponSlot& slot = WeaponSet.Slots[static_cast<std::size_t>(slotIndex)];
  // A null item empties the slot. The prefab must be set before the next call, which draws the new
  // instance from it.
  slot.WeaponPrefab = weaponItem ? weaponItem->Weapon.Get() : nullptr;
  UpdateWeaponSlotPlaceholder(slotIndex);
  Weapon* made = slot.WeaponInstance.Get();
  // Lent guns do not run down their ammunition. The flag is written in both cases because a pooled
  // instance may still carry it from an earlier use.
  if (auto* ranged = dynamic_cast<RangedWeapon*>(made)) ranged->IsFiniteAmmo = !temporary;
  if (dynamic_cast<MeleeWeapon*>(made)) UpdatePlayerStats();
  if (!temporary) Shop::PlayerStoreProfile::SaveLoadout();
  return previous;
}

void WeaponController::UnEquipWeapon(int slotIndex) {
  if (WeaponSet.Locked || slotIndex < 0 || slotIndex >= static_cast<int>(WeaponSet.Slots.size())) return;
  if (slotIndex == currentSlotIndex) ActivateFists();
  Shop::PlayerStoreProfile::CurrentLoadout.Weapons[Shop::Loadout::KeyFromWeaponSlot(slotIndex)] = 0;
  WeaponSlot& slot = WeaponSet.Slots[static_cast<std::size_t>(slotIndex)];
  slot.WeaponPrefab = nullptr;
  if (Weapon* made = slot.WeaponInstance.Get()) {
    // The fists may sit in this very slot, so the instance can be current even after
    // ActivateFists. It is put away before the pool takes it, so that no pooled weapon keeps
    // handlers to this controller.
    if (made == CurrentWeapon()) {
      DeInitWeapon(made);
      currentWeapon = nullptr;
    }
    PoolManager::Instance().ReturnToPool(made);
  }
  slot.WeaponInstance = nullptr;
  Shop::PlayerStoreProfile::SaveLoadout();
}

// Replaces the slot's instance with one made from its prefab. If the old instance was current, the
// controller is left without a weapon until a caller chooses one.
void WeaponController::UpdateWeaponSlotPlaceholder(int slotIndex) {
  if (slotIndex < 0 || slotIndex >= static_cast<int>(WeaponSet.Slots.size())) return;
  WeaponSlot& slot = WeaponSet.Slots[static_cast<std::size_t>(slotIndex)];
  PoolManager& pool = PoolManager::Instance();
  if (Weapon* old = slot.WeaponInstance.Get()) {
    if (old == CurrentWeapon()) {
      DeInitWeapon(old);
      currentWeapon = nullptr;
    }
    pool.ReturnToPool(old);
  }
  slot.WeaponInstance = nullptr;
  Weapon* made = pool.GetFromPool(slot.WeaponPrefab.Get());
  if (!made) return;
  Engine::Transform* t = made->transform();
  // A pooled instance may keep the pose of its last use, so after joining the placeholder its
  // local rotation, position and scale are reset.
  if (Engine::GameObject* placeholder = slot.Placeholder.Get()) t->SetParent(placeholder->transform(), false);
  t->SetLocalRotation(Engine::Quaternion::Identity());
  t->SetLocalPosition(Engine::Vector3::Zero());
  t->SetLocalScale(Engine::Vector3::One());
  slot.WeaponInstance = made;
  // Stays hidden until InitWeapon activates it.
  made->gameObject()->SetActive(false);
}

// ---- stats and state

void WeaponController::UpdatePlayerStats() {
  // Controllers without a player component keep the multiplier they have, as does the player's
  // when there is no stats manager.
  if (!player) return;
  if (const Character::Stats::StatsManager* stats = Character::Stats::StatsManager::Instance())
    meleeWeaponDamageMultipler = stats->GetPlayerStat(Character::Stats::StatsList::MeleeWeaponDamage);
  if (!WeaponSet.Slots.empty())
    if (auto* melee = dynamic_cast<MeleeWeapon*>(WeaponSet.Slots.front().WeaponInstance.Get())) melee->UpdateStats();
}

void WeaponController::CheckReloadOnWakeUp() {
  // An empty gun is refilled at once by finishing the recharge, without starting one first.
  if (auto* ranged = dynamic_cast<RangedWeapon*>(CurrentWeapon()); ranged && ranged->IsCartridgeEmpty())
    ranged->RechargeFinish();
}

// Only the object's visibility changes. The weapon stays current, with its handlers bound, so
// ShowWeapon needs no new Init.
void WeaponController::HideWeapon() {
  if (Weapon* w = CurrentWeapon()) w->gameObject()->SetActive(false);
}

void WeaponController::ShowWeapon() {
  if (Weapon* w = CurrentWeapon()) w->gameObject()->SetActive(true);
}

// ---- the list of slot-less characters

void WeaponController::AddWeaponInList(Weapon* weapon) {
  if (!weapon) return;
  // A duplicate would make SwitchWeapon stop at the same weapon twice.
  for (const auto& w : Weapons)
    if (w.Get() == weapon) return;
  Weapons.emplace_back(weapon);
}

void WeaponController::RemoveWeaponFromList(Weapon* weapon) {
  // Melee comes out before the erase because the call refuses a list shorter than two. With fists
  // and a gun, erasing the gun first would leave one entry and the removed gun still current.
  ActivateWeaponByType(WeaponArchetype::Melee);
  std::erase_if(Weapons, [weapon](const Engine::Ref<Weapon>& w) { return w.Get() == weapon; });
}

bool WeaponController::ActivateWeaponByType(WeaponArchetype archetype) {
  if (Weapons.size() < 2) return false;
  for (std::size_t i = 0; i < Weapons.size(); ++i) {
    Weapon* w = Weapons[i].Get();
    if (!w || w->Archetype != archetype) continue;
    // Guns without ammunition are passed over: with fists, an empty pistol and a loaded rifle,
    // asking for Ranged picks index 2. If nothing fits, the current weapon stays.
    if (auto* ranged = dynamic_cast<RangedWeapon*>(w);
        archetype == WeaponArchetype::Ranged && ranged && ranged->AmmoCount() <= 0)
      continue;
    InitWeapon(static_cast<int>(i));
    return true;
  }
  return false;
}

void WeaponController::InitWeapon(int index) {
  DeInitWeapon(CurrentWeapon());
  const int count = static_cast<int>(Weapons.size());
  // An empty list selects nothing; an index below 0 counts back from the end.
  if (count == 0) {
    currentWeapon = nullptr;
    currentWeaponIndex = -1;
    return;
  }
  // The remainder keeps the sign of the index, hence the added count. With 3 weapons, -1 gives 2
  // and 4 gives 1.
  currentWeaponIndex = ((index % count) + count) % count;
  currentWeapon = Weapons[static_cast<std::size_t>(currentWeaponIndex)].Get();
  InitWeapon();
}

void WeaponController::SwitchWeapon(bool right) {
  const int count = static_cast<int>(Weapons.size());
  if (count <= 1) return;
  int next = currentWeaponIndex + (right ? 1 : -1);
  // Only the low end is wrapped here; InitWeapon wraps the high end. Of 3 weapons, left from 0
  // goes to 2, and right from 2 passes 3, which becomes 0.
  if (next < 0) next += count;
  InitWeapon(next);
}

void WeaponController::GetWeapon(std::string_view name) {
  for (std::size_t i = 0; i < Weapons.size(); ++i) {
    const Weapon* w = Weapons[i].Get();
    // Matches the game object's name, not the weapon's Name field; with no match the first weapon
    // is taken.
    if (w && w->gameObject()->Name() == name) {
      InitWeapon(static_cast<int>(i));
      return;
    }
  }
  InitWeapon(0);
}

}  // namespace Game::Weapons
