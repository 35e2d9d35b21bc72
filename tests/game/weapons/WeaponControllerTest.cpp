/*
 * Runs weapon slots, loadouts, firing and weapon lists inside a simulated world and checks the
 * results. One fixture gives a character four slots and three items to equip; the other gives it a
 * fake gun and a looping shoot animation. A shot takes two steps: Attack on the controller records
 * a request, and the firing state or a direct AttackWithWeapon call then has the weapon called in
 * a later delayed-call pass. The loadout, the purchase maps and time are static state, so tests
 * reset what they depend on. New components get a frame before most tests use them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationData.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/Graphic.h"
#include "game/ads/KovrinAdManager.h"
#include "game/camera/effects/EffectManager.h"
#include "game/camera/effects/FireKick.h"
#include "game/camera/input/InputManager.h"
#include "game/characters/damage/HitEntity.h"
#include "game/characters/player/Player.h"
#include "game/characters/player/PlayerInfoManager.h"
#include "game/characters/player/PlayerManager.h"
#include "game/characters/stats/StatsManager.h"
#include "game/foundation/pool/PoolManager.h"
#include "game/foundation/profile/BaseProfile.h"
#include "game/foundation/profile/EnumNames.h"
#include "game/ui/UIGame.h"
#include "game/ui/shop/PlayerStoreProfile.h"
#include "game/ui/shop/ShopManager.h"
#include "game/ui/shop/items/GameItem.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/ShootingAssistant.h"
#include "game/weapons/WeaponController.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;
using Game::Character::HitEntity;
using Game::GlobalComponent::PoolManager;
using Game::Items::GameItem;
using Game::Items::GameItemWeapon;
using Game::Shop::PlayerStoreProfile;
using Game::Shop::ShopManager;
using namespace Game::Weapons;

namespace {

// Serves as both the fixed time step and the frame length, so a cooldown of 0.5 s lasts 25 frames.
constexpr float kStep = 0.02f;

// Set by the hooks around the firing hook on the same state, while the animator runs it.
bool g_insideFiringHook = false;
// Works only as a pair with HookLeaves, listed on either side of the firing behaviour in the same
// state. The flag is then true just while the behaviour between them runs.
struct HookEnters : StateBehaviour {
  void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { g_insideFiringHook = true; }
};
struct HookLeaves : StateBehaviour {
  void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { g_insideFiringHook = false; }
};

// A weapon that notes each call and how it was asked.
struct FakeWeapon : Weapon {
  std::vector<std::string> calls;
  std::vector<float> times;
  // Counts refused calls too, so a call from inside the hook shows up even during a cooldown.
  int callsInsideAnimation = 0;

  // The order matters: the hook check comes before the cooldown check, and the call is written
  // down only once the cooldown has let it through. The lists therefore hold accepted shots, while
  // callsInsideAnimation covers every attempt.
  void Note(const char* how) {
    if (g_insideFiringHook) ++callsInsideAnimation;
    if (IsOnCooldown()) return;
    calls.emplace_back(how);
    times.push_back(Time::GameTime());
    PerformAttack();
  }
  void Attack(HitEntity*) override { Note("owner"); }
  void Attack(HitEntity*, Vector3) override { Note("direction"); }
  // Note returns nothing, so the damage is dealt whether or not the cooldown refused the call.
  void Attack(HitEntity*, HitEntity* victim) override {
    Note("victim");
    InflictDamage(victim, {}, {}, 0);
  }
};

// A victim that keeps what it was hit with.
struct Victim : HitEntity {
  // Minus one means never hit, which keeps that apart from a hit for zero damage.
  float damage = -1;
  void OnHit(Game::Character::DamageType, HitEntity*, float d, Vector3, Vector3, float) override { damage = d; }
};

// The factory outlives this call, so it captures the name and type by value. The type is set
// inside it, which gives every object it builds the same one.
template <class W>
void RegisterWeapon(const std::string& name, WeaponTypes type) {
  Templates::Register(name, [name, type] {
    auto* go = GameObject::Create(name);
    go->AddComponent<W>()->Type = type;
    return go;
  });
}

// The name must be registered first, as the prototype is used without a null check. The result is
// the prefab that items and slots refer to, not a weapon in someone's hand.
template <class W>
W* ProtoOf(const char* name) {
  return Templates::Prototype(name)->GetComponent<W>();
}

// Slot indexes used by the tests follow the order of creation: 0 None, 1 Melee, 2 Additional, 3
// Main. There is no Universal or Heavy slot here.
class Controller : public ::testing::Test {
 protected:
  Controller() {
    Time::SetFixedDeltaTime(kStep);
    RegisterWeapon<MeleeWeapon>("TestFists", WeaponTypes::None);
    RegisterWeapon<RangedWeapon>("TestPistol", WeaponTypes::Pistol);
    RegisterWeapon<RangedWeapon>("TestRifle", WeaponTypes::Rifle);
    // Equipped weapons are handed out by and returned to the pool, so it has to exist before the
    // first equip.
    GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    character_ = GameObject::Create("Character");
    owner_ = character_->AddComponent<Victim>();
    wc_ = character_->AddComponent<WeaponController>();
    for (WeaponSlotTypes type :
         {WeaponSlotTypes::None, WeaponSlotTypes::Melee, WeaponSlotTypes::Additional, WeaponSlotTypes::Main}) {
      WeaponSlot slot;
      slot.WeaponSlotType = type;
      // Each slot gets its own hand object under the character; a weapon instance is expected to
      // be parented to the hand of its slot.
      slot.Placeholder = GameObject::Create("Hand", character_->transform());
      wc_->WeaponSet.Slots.push_back(slot);
    }
    // The IDs 1, 2 and 3 are what EquipWeapon returns and what the loadout stores. Zero stands for
    // an empty slot, so no item may use it.
    fists_ = Item(1, "TestFists");
    pistol_ = Item(2, "TestPistol");
    rifle_ = Item(3, "TestRifle");
    // The loadout is static and would otherwise carry entries over from an earlier test.
    PlayerStoreProfile::CurrentLoadout = Game::Shop::Loadout();
    tw_.Frames(1);
  }

  GameItemWeapon* Item(int id, const char* weapon) {
    auto* item = GameObject::Create(std::string("Item") + weapon)->AddComponent<GameItemWeapon>();
    item->ID = id;
    item->Weapon = ProtoOf<Weapon>(weapon);
    return item;
  }
  // Fists in slot 0 and the pistol in slot 2, with the pistol in the hand.
  void Armed() {
    wc_->EquipWeapon(fists_, 0, false);
    wc_->EquipWeapon(pistol_, 2, false);
    wc_->Initialization();
    // Chosen last, so that slot 2 is the current one. Tests that replace or empty slot 2 count on
    // this to see the hand fall back to the fists.
    wc_->ChooseSlot(2);
  }
  // Reads the saved text instead of CurrentLoadout, so a test can tell a real save from a change
  // in memory.
  std::string StoredLoadout() const { return Prefs::GetString("Loadout"); }

  // Declared before the world on purpose: members are destroyed in reverse order, so the
  // preferences are still in place while the world is torn down.
  ScopedPrefs prefs_;
  TestWorld tw_;
  GameObject* character_ = nullptr;
  Victim* owner_ = nullptr;
  WeaponController* wc_ = nullptr;
  GameItemWeapon *fists_ = nullptr, *pistol_ = nullptr, *rifle_ = nullptr;
};

}  // namespace

// One weapon is retyped for each row. Several types may share a slot type, as 2 and 4 do with
// Main, and an unlisted value such as 42 goes to Universal.
TEST(WeaponSlots, EachWeaponTypeGoesToItsSlotType) {
  TestWorld tw;
  struct Case {
    int type;
    WeaponSlotTypes slot;
  } cases[] = {{-1, WeaponSlotTypes::None},      {0, WeaponSlotTypes::Melee},     {1, WeaponSlotTypes::Additional},
               {2, WeaponSlotTypes::Main},       {3, WeaponSlotTypes::Heavy},     {4, WeaponSlotTypes::Main},
               {5, WeaponSlotTypes::Additional}, {42, WeaponSlotTypes::Universal}};
  auto* w = GameObject::Create("W")->AddComponent<MeleeWeapon>();
  for (const Case& c : cases) {
    w->Type = static_cast<WeaponTypes>(c.type);
    EXPECT_EQ(WeaponController::GetTargetSlot(w), c.slot) << c.type;
  }
}

TEST(WeaponSlots, AnEmptySlotOfATypeTakesUniversalSkipsLockedOnesAndIsMissingWhenFull) {
  TestWorld tw;
  // The purchase maps are static, so they are emptied here and again at the end to keep other
  // tests independent.
  ShopManager::BoughtItemsCoins.clear();
  auto* lock = GameObject::Create("Slot item")->AddComponent<GameItem>();
  lock->ID = 77;
  auto* held = GameObject::Create("Held")->AddComponent<MeleeWeapon>();
  WeaponSet set;
  auto add = [&](WeaponSlotTypes type, Weapon* prefab, GameItem* unlock) {
    WeaponSlot s;
    s.WeaponSlotType = type;
    s.WeaponPrefab = prefab;
    s.BuyToUnlock = unlock;
    set.Slots.push_back(s);
  };
  // Slot 0 is taken, 1 is free, 2 is taken, and 3 is a free Universal slot that stays closed until
  // item 77 is bought.
  add(WeaponSlotTypes::None, held, nullptr);
  add(WeaponSlotTypes::Melee, nullptr, nullptr);
  add(WeaponSlotTypes::Additional, held, nullptr);
  add(WeaponSlotTypes::Universal, nullptr, lock);
  // Wanting Main finds no slot of that type and falls back to Universal: -1 while item 77 is
  // missing, 3 once it is bought. Additional behaves the same because its own slot 2 is full.
  // Melee takes slot 1 and needs no unlock.
  struct Case {
    WeaponSlotTypes wanted;
    bool unlockBought;
    int slot;
  } cases[] = {{WeaponSlotTypes::Melee, false, 1},
               {WeaponSlotTypes::Main, false, -1},
               {WeaponSlotTypes::Main, true, 3},
               {WeaponSlotTypes::Additional, true, 3},
               {WeaponSlotTypes::Additional, false, -1}};
  for (const Case& c : cases) {
    ShopManager::BoughtItemsCoins.clear();
    if (c.unlockBought) ShopManager::BoughtItemsCoins[77] = 1;
    EXPECT_EQ(set.GetEmptySlotOfTypeInt(c.wanted), c.slot) << static_cast<int>(c.wanted) << c.unlockBought;
  }
  // A gem-priced unlock is counted among the gem purchases only.
  lock->ShopVariables.gemPrice = true;
  EXPECT_EQ(set.GetEmptySlotOfTypeInt(WeaponSlotTypes::Main), -1);
  ShopManager::BoughtItemsGems[77] = 1;
  EXPECT_EQ(set.GetEmptySlotOfTypeInt(WeaponSlotTypes::Main), 3);
  // With slots 1 and 3 filled, neither the matching type nor the Universal fallback has room, even
  // though the unlock is owned.
  set.Slots[1].WeaponPrefab = held;
  set.Slots[3].WeaponPrefab = held;
  EXPECT_EQ(set.GetEmptySlotOfTypeInt(WeaponSlotTypes::Melee), -1);
  // Indexes on either side of the four slots answer null instead of reading outside the list.
  EXPECT_EQ(set.WeaponInSlot(-1), nullptr);
  EXPECT_EQ(set.WeaponInSlot(9), nullptr);
  EXPECT_EQ(set.FirstSlotOfType(WeaponSlotTypes::Heavy), -1);
  ShopManager::BoughtItemsCoins.clear();
  ShopManager::BoughtItemsGems.clear();
}

TEST_F(Controller, RefusedEquipsAnswerMinusOneAndChangeNothing) {
  // Gives the loadout one entry and the store some text, so that a refused equip has something it
  // could wrongly change.
  wc_->EquipWeapon(fists_, 0, false);
  const std::string before = StoredLoadout();
  // There are four slots, so 4 is the first index past the end. Each row sets the lock itself, so
  // the first row's lock does not cause the later refusals.
  struct Case {
    const char* label;
    int slot;
    bool locked;
  } cases[] = {{"locked", 2, true}, {"past the end", 4, false}, {"negative", -1, false}};
  for (const Case& c : cases) {
    wc_->WeaponSet.Locked = c.locked;
    EXPECT_EQ(wc_->EquipWeapon(pistol_, c.slot, false), -1) << c.label;
    EXPECT_EQ(StoredLoadout(), before) << c.label;
    EXPECT_EQ(PlayerStoreProfile::CurrentLoadout.Weapons.size(), 1u) << c.label;
    for (const WeaponSlot& s : wc_->WeaponSet.Slots)
      EXPECT_NE(s.WeaponPrefab.Get(), static_cast<Weapon*>(pistol_->Weapon.Get())) << c.label;
  }
  // The lock also holds against removal: the fists' prefab must still be in slot 0 afterwards.
  wc_->WeaponSet.Locked = true;
  wc_->UnEquipWeapon(0);
  EXPECT_EQ(wc_->WeaponSet.Slots[0].WeaponPrefab.Get(), fists_->Weapon.Get());
}

TEST_F(Controller, EquipAnswersThePreviousItemPutsTheCurrentSlotOnFistsAndIsStored) {
  Armed();
  ASSERT_EQ(wc_->CurrentWeapon(), wc_->WeaponSet.Slots[2].WeaponInstance.Get());
  Weapon* fistsInHand = wc_->WeaponSet.Slots[0].WeaponInstance.Get();
  ASSERT_NE(fistsInHand, nullptr);
  EXPECT_EQ(fistsInHand->transform()->Parent(), wc_->WeaponSet.Slots[0].Placeholder->transform());
  EXPECT_FALSE(wc_->WeaponSlotIsEmpty(2));
  EXPECT_TRUE(wc_->WeaponSlotIsEmpty(3));

  // The answer is the ID of the item that was in the slot. Slot 3 was empty and gives 0; slot 2
  // held the pistol and gives 2, which is the pistol's ID and only happens to equal the slot
  // index.
  EXPECT_EQ(wc_->EquipWeapon(rifle_, 3, false), 0);
  EXPECT_EQ(wc_->EquipWeapon(rifle_, 2, false), 2);
  // Replacing the weapon in the current slot does not put the new one in the hand; the instance
  // from slot 0 becomes current.
  EXPECT_EQ(wc_->CurrentWeapon(), fistsInHand);
  EXPECT_EQ(PlayerStoreProfile::CurrentLoadout.Weapons.at("WeaponSlot2"), 3);
}

// The inner block must end before the store is opened again, so that the first store and its world
// are gone and the value can only come from the file.
TEST(ControllerStore, TheEquippedSlotIsReadBackFromAReopenedStore) {
  TestSupport::TempDir dir;
  {
    ScopedPrefs prefs(PreferenceStore::Open(dir / "prefs.sqlite"));
    TestWorld tw;
    RegisterWeapon<RangedWeapon>("TestPistol", WeaponTypes::Pistol);
    GameObject::Create("PoolManager")->AddComponent<PoolManager>();
    auto* wc = GameObject::Create("C")->AddComponent<WeaponController>();
    wc->WeaponSet.Slots.resize(3);
    auto* item = GameObject::Create("Item")->AddComponent<GameItemWeapon>();
    // A negative ID checks that the sign survives being written and read back.
    item->ID = -5;
    item->Weapon = ProtoOf<Weapon>("TestPistol");
    PlayerStoreProfile::CurrentLoadout = Game::Shop::Loadout();
    tw.Frames(1);
    EXPECT_EQ(wc->EquipWeapon(item, 2, false), 0);
  }
  ScopedPrefs reopened(PreferenceStore::Open(dir / "prefs.sqlite"));
  // Emptied before loading, so the final check cannot be met by the value left in memory.
  PlayerStoreProfile::CurrentLoadout = Game::Shop::Loadout();
  PlayerStoreProfile::LoadLoadout();
  EXPECT_EQ(PlayerStoreProfile::CurrentLoadout.Weapons.at("WeaponSlot2"), -5);
}

TEST_F(Controller, ATemporaryWeaponNeverRunsOutIsNotSavedAndNoLaterSaveMakesItOwned) {
  Armed();
  const std::string before = StoredLoadout();
  // The last argument marks the weapon as temporary. The equip still answers 2, the owned pistol's
  // ID, but writes nothing to the store.
  EXPECT_EQ(wc_->EquipWeapon(rifle_, 2, true), 2);
  EXPECT_EQ(StoredLoadout(), before);
  auto* lent = dynamic_cast<RangedWeapon*>(wc_->WeaponSet.Slots[2].WeaponInstance.Get());
  ASSERT_NE(lent, nullptr);
  EXPECT_FALSE(lent->IsFiniteAmmo);
  // Without a finite supply, the text shows the cartridge count alone.
  EXPECT_EQ(lent->AmmoCountText(), std::to_string(lent->AmmoInCartridgeCount()));
  // It still answers what the player owns there.
  EXPECT_EQ(wc_->EquipWeapon(rifle_, 2, true), 2);

  // An ordinary equip elsewhere saves; the slot keeps the owned pistol.
  wc_->EquipWeapon(rifle_, 3, false);
  // Loading replaces the loadout in memory with the saved one, so the next checks show what the
  // save wrote: pistol 2 in slot 2, and not the lent rifle 3.
  PlayerStoreProfile::LoadLoadout();
  EXPECT_EQ(PlayerStoreProfile::CurrentLoadout.Weapons.at("WeaponSlot2"), 2);
  EXPECT_EQ(PlayerStoreProfile::CurrentLoadout.Weapons.at("WeaponSlot3"), 3);
  auto* owned = dynamic_cast<RangedWeapon*>(wc_->WeaponSet.Slots[3].WeaponInstance.Get());
  ASSERT_NE(owned, nullptr);
  // Both rifles come from the same prototype, so this also shows that the endless ammo of the lent
  // one did not spread to it.
  EXPECT_TRUE(owned->IsFiniteAmmo);
}

TEST_F(Controller, UnequipWritesZeroAndReturnsTheInstanceToThePool) {
  Armed();
  // The pointer is still used after the unequip, which works because the pool keeps the object
  // instead of destroying it.
  Weapon* pistol = wc_->WeaponSet.Slots[2].WeaponInstance.Get();
  // PrefabOf answers a prefab only while the object is out of the pool, so null afterwards means
  // it was returned.
  ASSERT_NE(PoolManager::Instance().PrefabOf(pistol->gameObject()), nullptr);
  wc_->UnEquipWeapon(2);
  EXPECT_EQ(PoolManager::Instance().PrefabOf(pistol->gameObject()), nullptr);
  EXPECT_EQ(wc_->WeaponSet.Slots[2].WeaponInstance.Get(), nullptr);
  EXPECT_TRUE(wc_->WeaponSlotIsEmpty(2));
  EXPECT_EQ(wc_->CurrentWeapon(), wc_->WeaponSet.Slots[0].WeaponInstance.Get());
  PlayerStoreProfile::LoadLoadout();
  // The key stays in the loadout with the value 0; it is not erased.
  EXPECT_EQ(PlayerStoreProfile::CurrentLoadout.Weapons.at("WeaponSlot2"), 0);
}

TEST_F(Controller, LockedSetOnlyRefreshesTheFistsIcon) {
  Armed();
  Weapon* pistol = wc_->CurrentWeapon();
  // While locked, neither ActivateFists nor ChooseSlot may change the weapon in the hand.
  wc_->LockWeponSet();
  wc_->ActivateFists();
  wc_->ChooseSlot(0);
  EXPECT_EQ(wc_->CurrentWeapon(), pistol);
  wc_->UnlockWeponSet();
  wc_->LostCurrentWeapon();
  EXPECT_TRUE(tw_.log().Contains("LostCurrentWeapon LostCurrentWeapon"));
  EXPECT_EQ(wc_->CurrentWeapon(), wc_->WeaponSet.Slots[0].WeaponInstance.Get());
  // The index keeps pointing at slot 2 although the fists from slot 0 are now current, so the two
  // must not be assumed to agree.
  EXPECT_EQ(wc_->currentSlotIndex, 2);
}

TEST_F(Controller, SetUpWithoutOwnerOrAmmoTextIsLogged) {
  // The fixture's character has a HitEntity on the same object, so an owner is found. The bare
  // object below has only the controller.
  wc_->Initialization();
  EXPECT_FALSE(tw_.log().Contains(LogLevel::Error, "Can't find owner!"));
  auto* bare = GameObject::Create("Bare")->AddComponent<WeaponController>();
  tw_.Frames(1);
  bare->Initialization();
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Error, "Can't find owner!"));
}

// ---- record, then fire

namespace {

// Resolves clip names for ParseController. It ignores the name and parses once, so every state
// shares the same looping clip of one second.
std::shared_ptr<const AnimationClip> OneSecondLoop(const std::string&) {
  static const auto clip = ParseClip(R"({"length": 1, "loop": true})", "clips/loop.json");
  return clip;
}

// The character here has no slots; its weapon comes from the controller's plain list.
class Firing : public ::testing::Test {
 protected:
  Firing() {
    Time::SetFixedDeltaTime(kStep);
    auto* go = GameObject::Create("Shooter");
    owner_ = go->AddComponent<Victim>();
    wc_ = go->AddComponent<WeaponController>();
    weapon_ = GameObject::Create("Gun", go->transform())->AddComponent<FakeWeapon>();
    weapon_->Archetype = WeaponArchetype::Ranged;
    weapon_->AttackDelay = 0.5f;
    wc_->Weapons.emplace_back(weapon_);
    StateBehaviours::Register<HookEnters>("TestHookEnters");
    StateBehaviours::Register<HookLeaves>("TestHookLeaves");
    animator_ = go->AddComponent<Animator>();
    // The behaviours run in the listed order, so the firing behaviour must stay between the two
    // hooks. The state does not name ShootSpeed as its own speed, so the clip keeps looping once a
    // second whatever that parameter holds.
    animator_->SetRuntimeAnimatorController(ParseController(
        R"({"parameters": [{"name": "ShootSpeed", "type": "float", "default": 1}],
            "layers": [{"name": "Base Layer", "stateMachine": {"default": "Shoot",
              "states": [{"name": "Shoot", "clip": "loop",
                          "behaviours": ["TestHookEnters", "ShootingAssistant", "TestHookLeaves"]}]}}]})",
        "controllers/shoot.json", OneSecondLoop));
    wc_->InitWeapon(0);
    tw_.Frames(1);
  }
  // Valid is set in both cases, so false means a known released button and not a missing input.
  void HoldFire(bool held) {
    auto& fire = Game::Character::Input::InputManager::Instance().GetInput(Game::Character::Input::InputType::Fire);
    fire.Valid = true;
    fire.Value = held;
  }

  TestWorld tw_;
  Victim* owner_ = nullptr;
  WeaponController* wc_ = nullptr;
  FakeWeapon* weapon_ = nullptr;
  Animator* animator_ = nullptr;
};

}  // namespace

// A clip of 1 s against a cooldown of 0.5 s gives 1 / 0.5 = 2.
TEST_F(Firing, TheStateSetsTheShotSpeedFromTheCooldown) { EXPECT_FLOAT_EQ(animator_->GetFloat("ShootSpeed"), 2); }

TEST_F(Firing, HeldFireOverThreeLoopsFiresOncePerCooldownAfterTheAnimationPass) {
  // This only records the request. The shots come from the state while the fire input is held.
  wc_->Attack();
  HoldFire(true);
  tw_.Seconds(3.0f, kStep);
  // One at the start of the first pass, then from its last tenth on every 0.5 s.
  EXPECT_GE(weapon_->calls.size(), 5u);
  // Shots near 0, 0.9, 1.4, 1.9, 2.4 and 2.9 s make six. Rounding to frames can push the last one
  // past 3 s, so five is accepted too.
  EXPECT_LE(weapon_->calls.size(), 6u);
  // Starts at the second shot, as each is compared with the one before. The small tolerance
  // absorbs float rounding in the summed frame times.
  for (std::size_t i = 1; i < weapon_->times.size(); ++i)
    EXPECT_GE(weapon_->times[i] - weapon_->times[i - 1], 0.5f - 1e-4f) << i;
  for (const auto& c : weapon_->calls) EXPECT_EQ(c, "owner");
  // Every call came in the delayed-call pass, none from inside the animator's hooks.
  EXPECT_EQ(weapon_->callsInsideAnimation, 0);
  // The request stays recorded after firing.
  EXPECT_EQ(wc_->attackTargetParameters.AttackMethod, AttackMethod::Attack);
}

TEST_F(Firing, TheWeaponIsCalledInTheNextDelayedCallPassNotFromTheHook) {
  wc_->Attack(Vector3{0, 0, 1});
  HoldFire(true);
  // Called directly, without waiting for the animator, to show that even then the weapon is left
  // alone until the next frame.
  wc_->AttackWithWeapon();
  EXPECT_TRUE(weapon_->calls.empty());
  tw_.Frames(1, kStep);
  ASSERT_FALSE(weapon_->calls.empty());
  // Only the first call is compared, because the same frame also runs the shooting state with fire
  // held.
  EXPECT_EQ(weapon_->calls.front(), "direction");
}

TEST_F(Firing, ATimeScaleOfZeroFiresNothing) {
  wc_->Attack();
  HoldFire(true);
  Time::SetTimeScale(0);
  // Sixty frames of 0.02 s would be 1.2 s at normal speed, long enough for a full loop and two
  // cooldowns.
  tw_.Frames(60, kStep);
  // The scale is global, so it is put back before the test ends.
  Time::SetTimeScale(1);
  EXPECT_TRUE(weapon_->calls.empty());
}

TEST_F(Firing, FireNotHeldOrNothingRecordedFiresNothing) {
  HoldFire(false);
  wc_->Attack();
  // Long enough to pass the last tenth of the first loop, so both firing points of the state go by
  // with the button released.
  tw_.Seconds(1.5f, kStep);
  EXPECT_TRUE(weapon_->calls.empty());
  // Set-up forgets the request; firing then only logs.
  wc_->Initialization();
  // The weapon is selected again, so that the forgotten request is what stops the shot.
  wc_->InitWeapon(0);
  HoldFire(true);
  tw_.Seconds(0.5f, kStep);
  EXPECT_TRUE(weapon_->calls.empty());
  EXPECT_TRUE(tw_.log().Contains(LogLevel::Error, "Unsupported attack method!"));
}

TEST_F(Firing, AHitOnTheRecordedVictimBecomesDamage) {
  auto* victim = GameObject::Create("Victim")->AddComponent<Victim>();
  weapon_->Damage = 10;
  wc_->Attack(victim);
  // No fire input is set: a direct call needs only the recorded request. The fake then deals its
  // Damage of 10 to the recorded victim.
  wc_->AttackWithWeapon();
  tw_.Frames(1, kStep);
  EXPECT_FLOAT_EQ(victim->damage, 10);
}

// The state runs on an object that has no controller, so the behaviour must report this and carry
// on without one.
TEST(ShootingAssistant, WithoutAControllerItSaysSo) {
  TestWorld tw;
  auto* animator = GameObject::Create("Lone")->AddComponent<Animator>();
  animator->SetRuntimeAnimatorController(ParseController(
      R"({"parameters": [], "layers": [{"name": "Base Layer", "stateMachine": {"default": "Shoot",
          "states": [{"name": "Shoot", "clip": "loop", "behaviours": ["ShootingAssistant"]}]}}]})",
      "controllers/lone.json", OneSecondLoop));
  tw.Frames(2, kStep);
  EXPECT_TRUE(tw.log().Contains(LogLevel::Error, "Can't find WeaponController"));
}

// ---- damage multipliers

TEST_F(Controller, MeleeHitsOfThePlayerAreMultipliedByTheStatAndNoOthers) {
  Game::Character::Stats::StatsManager stats;
  Game::Character::Stats::StatsMas melee;
  melee.stat = Game::Character::Stats::StatsList::MeleeWeaponDamage;
  // Every entry is the same, so the factor is 1.5 whichever one the stat picks.
  melee.values.fill(1.5f);
  stats.upgradeValues = {melee};
  stats.Init();
  auto* playerObject = GameObject::Create("PlayerBody");
  auto* player = playerObject->AddComponent<Game::Character::Player>();
  tw_.Frames(1);
  // Only a player's melee hit is raised: 10 * 1.5 = 15. The last row also checks that dropping the
  // player undoes the factor left by the rows before it.
  struct Case {
    const char* label;
    bool isPlayer;
    WeaponArchetype archetype;
    float damage;
  } cases[] = {{"player melee", true, WeaponArchetype::Melee, 15},
               {"player ranged", true, WeaponArchetype::Ranged, 10},
               {"other melee", false, WeaponArchetype::Melee, 10}};
  EXPECT_FLOAT_EQ(wc_->meleeWeaponDamageMultipler, 1);
  for (const Case& c : cases) {
    wc_->player = c.isPlayer ? player : nullptr;
    wc_->UpdatePlayerStats();
    // A fresh weapon and victim for each row keep cooldowns and earlier hits out of the result.
    auto* w = GameObject::Create("Blade", character_->transform())->AddComponent<FakeWeapon>();
    w->Archetype = c.archetype;
    w->Damage = 10;
    w->AttackDelay = 1;
    wc_->Weapons = {Ref<Weapon>(w)};
    wc_->InitWeapon(0);
    auto* victim = GameObject::Create("V")->AddComponent<Victim>();
    w->Attack(owner_, victim);
    EXPECT_FLOAT_EQ(victim->damage, c.damage) << c.label;
  }
}

// ---- the list of slot-less characters

TEST_F(Controller, TheListWrapsBothWaysAndAnEmptyListSelectsNothing) {
  // With nothing in the list, an index, a wrapping index and an unknown name must all leave no
  // current weapon.
  wc_->InitWeapon(0);
  EXPECT_EQ(wc_->CurrentWeapon(), nullptr);
  wc_->InitWeapon(-1);
  EXPECT_EQ(wc_->CurrentWeapon(), nullptr);
  wc_->GetWeapon("nothing");
  EXPECT_EQ(wc_->CurrentWeapon(), nullptr);
  EXPECT_FALSE(wc_->ActivateWeaponByType(WeaponArchetype::Melee));

  std::vector<FakeWeapon*> w;
  for (const char* name : {"A", "B", "C"}) {
    w.push_back(GameObject::Create(name, character_->transform())->AddComponent<FakeWeapon>());
    wc_->AddWeaponInList(w.back());
  }
  // Adding a weapon that is already listed is ignored, so the size stays at 3.
  wc_->AddWeaponInList(w[0]);
  ASSERT_EQ(wc_->Weapons.size(), 3u);
  wc_->InitWeapon(2);
  // Forward from index 2 wraps to 0, and back from 0 wraps to 2. InitWeapon(-1) likewise selects
  // the last one.
  wc_->SwitchWeapon(true);
  EXPECT_EQ(wc_->CurrentWeapon(), w[0]);
  wc_->SwitchWeapon(false);
  EXPECT_EQ(wc_->CurrentWeapon(), w[2]);
  wc_->InitWeapon(-1);
  EXPECT_EQ(wc_->CurrentWeapon(), w[2]);
  wc_->GetWeapon("B");
  EXPECT_EQ(wc_->CurrentWeapon(), w[1]);
  // In a filled list an unknown name falls back to the first weapon, and the one held before is
  // switched off.
  wc_->GetWeapon("nothing");
  EXPECT_EQ(wc_->CurrentWeapon(), w[0]);
  EXPECT_TRUE(w[1]->gameObject()->ActiveSelf() == false);
}

TEST_F(Controller, ActivatingByTypeNeedsTwoWeaponsAndSkipsAnEmptyGun) {
  auto* fist = GameObject::Create("Fist", character_->transform())->AddComponent<MeleeWeapon>();
  auto* empty = GameObject::Create("Empty", character_->transform())->AddComponent<RangedWeapon>();
  empty->ammoInCartridgeCount = 0;
  empty->AmmoOutOfCartridgeCount = 0;
  wc_->AddWeaponInList(fist);
  // Refused although the only weapon matches, because there is nothing to switch from.
  EXPECT_FALSE(wc_->ActivateWeaponByType(WeaponArchetype::Melee));
  wc_->AddWeaponInList(empty);
  // Two weapons are listed now, but the gun has no rounds in or out of the cartridge and is passed
  // over.
  EXPECT_FALSE(wc_->ActivateWeaponByType(WeaponArchetype::Ranged));
  auto* loaded = GameObject::Create("Loaded", character_->transform())->AddComponent<RangedWeapon>();
  loaded->ammoInCartridgeCount = 1;
  wc_->AddWeaponInList(loaded);
  EXPECT_TRUE(wc_->ActivateWeaponByType(WeaponArchetype::Ranged));
  EXPECT_EQ(wc_->CurrentWeapon(), loaded);
  EXPECT_TRUE(wc_->ActivateWeaponByType(WeaponArchetype::Melee));
  EXPECT_EQ(wc_->CurrentWeapon(), fist);
  wc_->RemoveWeaponFromList(loaded);
  EXPECT_EQ(wc_->Weapons.size(), 2u);
}

TEST_F(Controller, CooldownAndStartDefaults) {
  auto* w = GameObject::Create("Fresh")->AddComponent<MeleeWeapon>();
  // The defaults of 1 are filled in at start-up, so a frame must pass before they are read.
  tw_.Frames(1);
  EXPECT_FLOAT_EQ(w->AttackDistance, 1);
  EXPECT_FLOAT_EQ(w->Damage, 1);
  EXPECT_FLOAT_EQ(w->AttackDelay, 1);
  EXPECT_FALSE(w->IsOnCooldown());
  w->MeleeAttack(0);
  EXPECT_TRUE(w->IsOnCooldown());
  // Slightly longer than the default delay of 1 s, so the cooldown has surely ended.
  tw_.Seconds(1.1f, kStep);
  EXPECT_FALSE(w->IsOnCooldown());
}

// ---- the shot's side effects and leaving the game

namespace {

// A weapon whose put-aways are counted.
struct CountingWeapon : FakeWeapon {
  int deinits = 0;
  // Optional second counter for when the weapon is destroyed before the test can read deinits. It
  // must point to something that outlives the weapon.
  int* sink = nullptr;
  // Only counts and does not call the base version, so any other effect of putting the weapon away
  // comes from the caller.
  void DeInit() override {
    ++deinits;
    if (sink) ++*sink;
  }
};

}  // namespace

TEST_F(Controller, APlayersShotKicksTheCameraAndNoOneElsesDoes) {
  auto* effects = GameObject::Create("Effects")->AddComponent<Game::Character::EffectManager>();
  auto* playerObject = GameObject::Create("PlayerBody");
  auto* player = playerObject->AddComponent<Game::Character::Player>();
  auto* gun = GameObject::Create("Gun", character_->transform())->AddComponent<RangedWeapon>();
  gun->FireKickPower = 2.5f;
  gun->AttackDelay = 0.1f;
  gun->AmmoCartridgeCapacity = 5;
  gun->AmmoOutOfCartridgeCount = 10;
  tw_.Frames(1);
  wc_->Weapons = {Ref<Weapon>(gun)};
  wc_->InitWeapon(0);
  gun->Attack(owner_);
  // The kick component is added on demand, so null means that no kick has been started.
  EXPECT_EQ(effects->GetComponent<Game::Character::CameraEffects::FireKick>(), nullptr);

  wc_->Owner = player;
  // Waits out the gun's 0.1 s delay; otherwise the second shot would be refused.
  tw_.Seconds(0.2f, kStep);
  gun->Attack(player);
  auto* kick = effects->GetComponent<Game::Character::CameraEffects::FireKick>();
  ASSERT_NE(kick, nullptr);
  EXPECT_FLOAT_EQ(kick->KickAngle, 2.5f);
  EXPECT_TRUE(kick->Playing);
  // Both shots use a round, the one without a kick included: 5 - 2 = 3.
  EXPECT_EQ(gun->ammoInCartridgeCount, 3);
}

TEST_F(Controller, ChoosingASlotTellsTheAnalyticsWhenTheAdFrontIsThere) {
  Armed();
  // Armed has already chosen a slot, yet nothing is logged while no ad manager exists.
  EXPECT_FALSE(tw_.log().Contains("Weapon_Selected_"));
  GameObject::Create("Ads")->AddComponent<Game::Ads::KovrinAdManager>();
  tw_.Frames(1);
  // Moves away from slot 2 first, so that choosing it again is a real change of weapon.
  wc_->ChooseSlot(0);
  wc_->ChooseSlot(2);
  EXPECT_TRUE(tw_.log().Contains("Weapon_Selected_" +
                                 Game::GlobalComponent::MemberName(ProtoOf<Weapon>("TestPistol")->WeaponNameInList)));
  EXPECT_TRUE(tw_.log().Contains("Choose_Weapon_Wheel_Close"));
}

TEST(ControllerLeaving, TheDefaultControllerPutsItsWeaponAwayOnceWhenTheGameGoesForTheMenu) {
  struct Case {
    const char* label;
    bool isDefault;
    bool byEvent;  // the UI's exit, else the game scene unloading
    int deinits;
  } cases[] = {{"default, exit event", true, true, 1},
               {"default, scene unload", true, false, 1},
               {"other, exit event", false, true, 0}};
  // Each row has its own world. The pointers are filled in by the scene's builder, so they are
  // null until the scene has loaded.
  for (const Case& c : cases) {
    TestWorld tw;
    CountingWeapon* weapon = nullptr;
    WeaponController* wc = nullptr;
    Game::UI::UIGame* ui = nullptr;
    tw.world().RegisterScene("Game", 2, [&](Scene&) {
      ui = GameObject::Create("UIGame")->AddComponent<Game::UI::UIGame>();
      auto* go = GameObject::Create("Hero");
      wc = go->AddComponent<WeaponController>();
      weapon = GameObject::Create("Gun", go->transform())->AddComponent<CountingWeapon>();
      wc->Weapons.emplace_back(weapon);
      auto* players = GameObject::Create("PlayerManager")->AddComponent<Game::Character::PlayerManager>();
      // A controller counts as the default one only through this reference; without it the exit
      // must leave the weapon alone.
      if (c.isDefault) players->WeaponController = wc;
    });
    tw.world().RegisterScene("Menu", 1, [](Scene&) {});
    SceneManager::LoadScene("Game");
    tw.Frames(2);
    wc->Initialization();
    wc->InitWeapon(0);
    if (c.byEvent) {
      ui->OnExitInMenu.Invoke();
      EXPECT_EQ(weapon->deinits, c.deinits) << c.label;
      // A second exit finds the weapon put away already.
      ui->OnExitInMenu.Invoke();
      EXPECT_EQ(weapon->deinits, c.deinits) << c.label;
    } else {
      // The weapon goes with the scene; its count is kept outside.
      int outside = 0;
      weapon->sink = &outside;
      SceneManager::LoadScene("Menu");
      tw.Frames(2);
      EXPECT_EQ(outside, c.deinits) << c.label;
    }
  }
}

TEST_F(Controller, TheCountersQuitStepPutsTheDefaultWeaponAway) {
  auto* players = GameObject::Create("PlayerManager")->AddComponent<Game::Character::PlayerManager>();
  players->WeaponController = wc_;
  auto* counters = GameObject::Create("Counters")->AddComponent<Game::Character::PlayerInfoManager>();
  auto* weapon = GameObject::Create("Gun", character_->transform())->AddComponent<CountingWeapon>();
  tw_.Frames(1);
  wc_->Weapons = {Ref<Weapon>(weapon)};
  wc_->InitWeapon(0);
  // The quit step is called by hand, as the test never ends the application.
  counters->OnApplicationQuit();
  EXPECT_EQ(weapon->deinits, 1);
  // The counting DeInit does not switch the object off, so this must be done by the code that puts
  // the weapon away.
  EXPECT_FALSE(weapon->gameObject()->ActiveSelf());
}
