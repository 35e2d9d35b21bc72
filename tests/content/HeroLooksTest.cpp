// The hero's figure in the game scene: one mannequin with no loose piece, the gun in the right
// hand, the range's dummies in their own colours, and a fallen hero drawn where its ragdoll lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/templates/Mannequin.h"
#include "engine/animation/AnimationLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/characters/player/Player.h"
#include "game/weapons/RangedWeapon.h"
#include "game/weapons/WeaponController.h"
#include "tests/content/GameSceneWorld.h"

using namespace Engine;

namespace {

// Whether p lies inside the primitive drawn by piece, together with the points margin away from it
// along the world axes, so a joint on a piece's very surface does not count as covered.
bool Covers(const MeshRenderer* piece, Vector3 p, float margin) {
  const std::string& mesh = piece->GetComponent<MeshFilter>()->sharedMesh()->Name();
  const Transform* t = piece->transform();
  const Vector3 samples[] = {p,
                             p + Vector3{margin, 0, 0},
                             p - Vector3{margin, 0, 0},
                             p + Vector3{0, margin, 0},
                             p - Vector3{0, margin, 0},
                             p + Vector3{0, 0, margin},
                             p - Vector3{0, 0, margin}};
  for (Vector3 world : samples) {
    const Vector3 l = t->InverseTransformPoint(world);
    bool inside = false;
    if (mesh == "Cube") {
      inside = std::fabs(l.x) <= 0.5f && std::fabs(l.y) <= 0.5f && std::fabs(l.z) <= 0.5f;
    } else if (mesh == "Sphere") {
      inside = l.Magnitude() <= 0.5f;
    } else if (mesh == "Capsule") {
      // Radius 0.5 round the segment from y -0.5 to 0.5.
      const Vector3 onAxis{0, std::clamp(l.y, -0.5f, 0.5f), 0};
      inside = (l - onAxis).Magnitude() <= 0.5f;
    }
    if (!inside) return false;
  }
  return true;
}

std::vector<MeshRenderer*> PiecesOn(Transform* bone) {
  std::vector<MeshRenderer*> pieces;
  for (int i = 0; i < bone->ChildCount(); ++i)
    if (auto* r = bone->GetChild(i)->GetComponent<MeshRenderer>(); r && bone->GetChild(i)->Name().ends_with(" Look"))
      pieces.push_back(r);
  return pieces;
}

bool AnyCovers(const std::vector<MeshRenderer*>& pieces, Vector3 p, float margin) {
  return std::any_of(pieces.begin(), pieces.end(), [&](const MeshRenderer* r) { return Covers(r, p, margin); });
}

// The rig's bone objects below root, by rig bone index; null where absent.
std::vector<Transform*> Bones(const Avatar& rig, Transform* root) {
  std::vector<Transform*> bones(rig.bones.size(), nullptr);
  for (Transform* t : root->GetComponentsInChildren<Transform>(true))
    for (std::size_t i = 0; i < rig.bones.size(); ++i)
      for (const std::string& name : rig.NamesOf(static_cast<int>(i)))
        if (t->Name() == name) bones[i] = t;
  return bones;
}

Game::Character::Player* Hero() {
  GameObject* hero = GameObject::Find("Hero");
  return hero ? hero->GetComponent<Game::Character::Player>() : nullptr;
}

// Every drawn piece of the hero and of its ragdoll that a camera could see.
std::vector<MeshRenderer*> VisiblePieces(Game::Character::Player* hero) {
  std::vector<MeshRenderer*> out;
  std::vector<GameObject*> roots = {hero->gameObject()};
  if (GameObject* ragdoll = hero->CurrentRagdoll()) roots.push_back(ragdoll);
  for (GameObject* root : roots)
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(true))
      if (r->gameObject()->ActiveInHierarchy() && r->Enabled()) out.push_back(r);
  return out;
}

}  // namespace

TEST(HeroLooks, EveryJointOfTheMannequinIsCoveredByThePiecesOnBothSidesOfItInAnyPose) {
  ContentTests::GameSceneWorld g;
  auto rig = AnimationLibrary::GetAvatar("humanoid");
  ASSERT_TRUE(rig);
  Game::Character::Player* hero = Hero();
  ASSERT_NE(hero, nullptr);
  const std::vector<Transform*> bones = Bones(*rig, hero->transform());
  // Pieces ride on their own bones and a joint is the child bone's origin, so a joint covered at
  // rest stays covered however the bones turn; the turned pose checks that they do ride on them.
  for (int pose = 0; pose < 2; ++pose) {
    if (pose == 1)
      for (std::size_t i = 1; i < bones.size(); ++i)
        if (bones[i]) bones[i]->SetLocalRotation(Quaternion::Euler(35, 20 * static_cast<float>(i % 3), -25));
    int joints = 0;
    for (std::size_t i = 0; i < bones.size(); ++i) {
      if (!bones[i] || PiecesOn(bones[i]).empty()) continue;
      // The nearest drawn bone above: a shoulder has no piece of its own, so an arm joins the chest.
      int above = rig->bones[i].parent;
      while (above >= 0 &&
             (!bones[static_cast<std::size_t>(above)] || PiecesOn(bones[static_cast<std::size_t>(above)]).empty()))
        above = rig->bones[static_cast<std::size_t>(above)].parent;
      if (above < 0) continue;
      const Vector3 joint = bones[i]->Position();
      EXPECT_TRUE(AnyCovers(PiecesOn(bones[i]), joint, 0.01f)) << rig->bones[i].name << " pose " << pose;
      EXPECT_TRUE(AnyCovers(PiecesOn(bones[static_cast<std::size_t>(above)]), joint, 0.01f))
          << rig->bones[i].name << " in " << rig->bones[static_cast<std::size_t>(above)].name << " pose " << pose;
      ++joints;
    }
    // Spine, chest, neck and head, and on each side upper arm, forearm, hand, thigh, shin and foot.
    EXPECT_EQ(joints, 16);
  }
}

TEST(HeroLooks, EveryPieceOfEachFigureHangsFromABoneThatMovesIt) {
  ContentTests::GameSceneWorld g;
  auto rig = AnimationLibrary::GetAvatar("humanoid");
  ASSERT_TRUE(rig);
  Game::Character::Player* hero = Hero();
  ASSERT_NE(hero, nullptr);
  GameObject* yard = GameObject::Find("DemoHumanoid");
  ASSERT_NE(yard, nullptr);
  auto* yardHuman = yard->GetComponent<Game::Character::Human>();
  struct Figure {
    const char* what;
    GameObject* root;
    bool ragdoll;  // its pieces must ride on bodies, which the physics moves
  };
  const Figure figures[] = {{"hero", hero->gameObject(), false},
                            {"hero's ragdoll", hero->Ragdoll.Get(), true},
                            {"yard humanoid", yard, false},
                            {"yard humanoid's ragdoll", yardHuman->Ragdoll.Get(), true},
                            {"walker", GameObject::Find("Walker0"), false}};
  for (const Figure& f : figures) {
    ASSERT_NE(f.root, nullptr) << f.what;
    int pieces = 0;
    for (MeshRenderer* r : f.root->GetComponentsInChildren<MeshRenderer>(true)) {
      if (!r->Name().ends_with(" Look")) continue;  // the hero's weapons are checked on their own
      ++pieces;
      // A humanoid bone, never the rig's root marker nor the character's own object.
      const Transform* bone = r->transform()->Parent();
      int index = -1;
      for (std::size_t i = 0; i < rig->bones.size() && index < 0; ++i)
        for (const std::string& name : rig->NamesOf(static_cast<int>(i)))
          if (bone->Name() == name) index = static_cast<int>(i);
      ASSERT_GE(index, 0) << f.what << ": " << r->Name();
      EXPECT_NE(std::find(rig->humanBones.begin(), rig->humanBones.end(), index), rig->humanBones.end())
          << f.what << ": " << r->Name() << " hangs from a bone that is no humanoid bone";
      if (f.ragdoll) {
        EXPECT_NE(bone->GetComponentInParent<Rigidbody>(true), nullptr)
            << f.what << ": " << r->Name() << " rides on no body, so it stays where the fall began";
      }
    }
    EXPECT_EQ(pieces, static_cast<int>(Content::MannequinPieces().size())) << f.what;
  }
}

TEST(HeroLooks, TheCurrentWeaponsModelAloneIsDrawnAndInTheRightHandPointingAhead) {
  ContentTests::GameSceneWorld g;
  Game::Character::Player* hero = Hero();
  ASSERT_NE(hero, nullptr);
  auto* wc = hero->GetComponent<Game::Weapons::WeaponController>();
  ASSERT_NE(wc, nullptr);
  const auto drawn = [](const Game::Weapons::Weapon* w) {
    int n = 0;
    for (MeshRenderer* r : w->GetComponentsInChildren<MeshRenderer>(true)) n += r->gameObject()->ActiveInHierarchy();
    return n;
  };
  struct Case {
    int slot;
    const char* weapon;
    bool modelled;
  };
  const Case cases[] = {{2, "Pistol", true}, {3, "Shotgun", true}, {0, "Fists", false}, {2, "Pistol", true}};
  for (const Case& c : cases) {
    wc->ChooseSlot(c.slot);
    g.tw.Frames(2);
    const Game::Weapons::Weapon* now = wc->CurrentWeapon();
    ASSERT_NE(now, nullptr) << c.weapon;
    EXPECT_EQ(now->Name, c.weapon);
    for (const auto& slot : wc->WeaponSet.Slots) {
      const Game::Weapons::Weapon* w = slot.WeaponInstance.Get();
      if (!w) continue;
      if (w == now)
        EXPECT_EQ(drawn(w) > 0, c.modelled) << c.weapon;
      else
        EXPECT_EQ(drawn(w), 0) << w->Name << " is drawn while " << c.weapon << " is in the hand";
    }
    if (!c.modelled) continue;
    const Transform* hand = now->transform()->Parent() ? now->transform()->Parent()->Parent() : nullptr;
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->Name(), "mixamorig:RightHand") << c.weapon;
    // The barrel runs from the grip to the muzzle along the hero's facing, where it aims.
    const auto* gun = dynamic_cast<const Game::Weapons::RangedWeapon*>(now);
    ASSERT_NE(gun, nullptr);
    const Transform* muzzle = now->transform()->Find(Game::Weapons::RangedWeapon::MuzzleName);
    ASSERT_NE(muzzle, nullptr);
    Vector3 barrel = muzzle->Position() - now->transform()->Position();
    barrel.y = 0;
    EXPECT_GT(Vector3::Dot(barrel.Normalized(), hero->transform()->Forward()), 0.9f) << c.weapon;
  }
}

TEST(HeroLooks, TheRangesDummiesAndTheCharactersEachWearTheirOwnColours) {
  ContentTests::GameSceneWorld g;
  const auto colourOf = [](const char* name) {
    GameObject* go = GameObject::Find(name);
    EXPECT_NE(go, nullptr) << name;
    const auto* r = go ? go->GetComponent<MeshRenderer>() : nullptr;
    return r && r->sharedMaterial() ? r->sharedMaterial()->color() : Color::White();
  };
  const auto topOf = [](const char* name) {
    GameObject* go = GameObject::Find(name);
    EXPECT_NE(go, nullptr) << name;
    Transform* chest = go ? go->transform()->Find("metarig/mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1") : nullptr;
    const MeshRenderer* r = chest ? PiecesOn(chest).front() : nullptr;
    return r && r->sharedMaterial() ? r->sharedMaterial()->color() : Color::White();
  };
  const Color colours[] = {colourOf("GangDummy"), colourOf("PlayerDummy"), topOf("Hero"), topOf("Walker0"),
                           topOf("DemoHumanoid")};
  const char* names[] = {"GangDummy", "PlayerDummy", "Hero", "Walker0", "DemoHumanoid"};
  const auto same = [](Color a, Color b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) < 0.15f;
  };
  for (std::size_t i = 0; i < std::size(colours); ++i) {
    EXPECT_FALSE(same(colours[i], Color::White())) << names[i] << " is left in the default white";
    for (std::size_t j = i + 1; j < std::size(colours); ++j)
      // The walkers and the yard humanoid are all pedestrians.
      if (!(i >= 3 && j >= 3)) {
        EXPECT_FALSE(same(colours[i], colours[j])) << names[i] << " and " << names[j];
      }
  }
  EXPECT_TRUE(same(colours[3], colours[4]));
}

TEST(HeroLooks, AFallenHeroIsDrawnLyingWhereItsRagdollLies) {
  struct Case {
    const char* what;
    bool dies;      // else knocked down by a hard landing
    float seconds;  // after the fall began
  };
  // The landing is sensed a couple of metres up while the hero still falls fast; a death standing
  // leaves a limp body that folds at the knees.
  const Case cases[] = {{"knocked down by a landing", false, 1.2f}, {"dead where it stood", true, 1.5f}};
  for (const Case& c : cases) {
    ContentTests::GameSceneWorld g;
    g.tw.Seconds(5);
    Game::Character::Player* hero = Hero();
    ASSERT_NE(hero, nullptr);
    const float ground = hero->transform()->Position().y;
    if (c.dies) {
      hero->Die();
    } else {
      hero->transform()->SetPosition(hero->transform()->Position() + Vector3{0, 2, 0});
      auto* body = hero->GetComponent<Rigidbody>();
      ASSERT_NE(body, nullptr);
      body->SetVelocity({0, -15, 0});
      hero->OnFallImpact(body->Velocity());
    }
    GameObject* ragdoll = hero->CurrentRagdoll();
    ASSERT_NE(ragdoll, nullptr) << c.what;
    g.tw.Seconds(c.seconds);
    ASSERT_EQ(hero->CurrentRagdoll(), ragdoll) << c.what << ": it stood up before it was looked at";
    const std::vector<Rigidbody*> bodies = ragdoll->GetComponentsInChildren<Rigidbody>();
    ASSERT_FALSE(bodies.empty());
    const std::vector<MeshRenderer*> pieces = VisiblePieces(hero);
    EXPECT_FALSE(pieces.empty()) << c.what;
    for (const MeshRenderer* piece : pieces) {
      const Vector3 at = piece->transform()->Position();
      EXPECT_TRUE(piece->transform()->IsChildOf(ragdoll->transform())) << c.what << ": " << piece->Name();
      // A standing hero's head is 1.8 m up; a lying one's pieces are all down by the ground.
      EXPECT_LT(at.y - ground, 0.7f) << c.what << ": " << piece->Name();
      float nearest = 1e9f;
      for (const Rigidbody* b : bodies) nearest = std::min(nearest, Vector3::Distance(b->transform()->Position(), at));
      EXPECT_LT(nearest, 0.5f) << c.what << ": " << piece->Name() << " is apart from the ragdoll's bodies";
    }
  }
}
