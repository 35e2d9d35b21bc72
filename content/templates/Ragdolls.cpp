#include "content/templates/Ragdolls.h"

#include <algorithm>
#include <string>

#include "content/settings/ProjectLayers.h"
#include "engine/animation/AnimationLibrary.h"
#include "engine/animation/RigModel.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/ragdolls/RagdollWakeUper.h"

namespace Content {

using namespace Engine;

namespace {

// One body of the ragdoll: the bone, its mass, and the joint's limits toward the body above it.
struct RagdollBody {
  HumanBone bone;
  float mass;
  float swing;  // degrees either way
  float lowTwist, highTwist;
};

constexpr RagdollBody kBodies[] = {
    {HumanBone::Hips, 12, 0, 0, 0},
    {HumanBone::Chest, 12, 20, -15, 15},
    {HumanBone::Head, 5, 30, -40, 40},
    {HumanBone::LeftUpperArm, 2.5f, 70, -30, 30},
    {HumanBone::LeftLowerArm, 1.5f, 10, 0, 90},
    {HumanBone::RightUpperArm, 2.5f, 70, -30, 30},
    {HumanBone::RightLowerArm, 1.5f, 10, 0, 90},
    {HumanBone::LeftUpperLeg, 7, 40, -20, 60},
    {HumanBone::LeftLowerLeg, 4, 5, -90, 0},
    {HumanBone::RightUpperLeg, 7, 40, -20, 60},
    {HumanBone::RightLowerLeg, 4, 5, -90, 0},
};

// The bone's offset to its first child, or its drawn length up for a tip.
Vector3 Toward(const Avatar& rig, int bone) {
  for (std::size_t c = static_cast<std::size_t>(bone) + 1; c < rig.bones.size(); ++c)
    if (rig.bones[c].parent == bone) return rig.bones[c].position;
  return {0, rig.bones[static_cast<std::size_t>(bone)].size.y, 0};
}

}  // namespace

GameObject* BuildHumanoidRagdoll(const char* name, const MannequinPalette& palette) {
  auto rig = AnimationLibrary::GetAvatar("humanoid");
  if (!rig) return nullptr;
  GameObject* root = GameObject::Create(name);
  BuildRigModel(*rig, root->transform(), RigNaming::Alias, false);
  DressMannequin(*rig, root->transform(), palette);
  for (const RagdollBody& b : kBodies) {
    const int index = rig->humanBones[static_cast<int>(b.bone)];
    if (index < 0) continue;
    const auto names = rig->NamesOf(index);
    Transform* t = nullptr;
    for (Transform* candidate : root->GetComponentsInChildren<Transform>(true))
      if (candidate->Name() == names.back()) t = candidate;
    if (!t) continue;
    const RigBone& bone = rig->bones[static_cast<std::size_t>(index)];
    const Vector3 toward = Toward(*rig, index);
    auto* capsule = t->gameObject()->AddComponent<CapsuleCollider>();
    const float radius = std::min(bone.size.x, bone.size.z) * 0.5f;
    capsule->SetRadius(radius);
    capsule->SetHeight(std::max(toward.Magnitude(), radius * 2));
    capsule->SetCenter(toward * 0.5f);
    auto* body = t->gameObject()->AddComponent<Rigidbody>();
    body->SetMass(b.mass);
    body->SetAngularDrag(2);
    if (b.bone == HumanBone::Hips) continue;
    Rigidbody* above = t->Parent() ? t->Parent()->GetComponentInParent<Rigidbody>() : nullptr;
    auto* joint = t->gameObject()->AddComponent<CharacterJoint>();
    joint->SetConnectedBody(above);
    // The twist limits are the joint's bend about the body's right (a knee folds back, an elbow
    // forward); the swings are the leeway about the bone and to the side.
    joint->SetAxis(Vector3::Right());
    joint->SetSwingAxis(toward.Normalized());
    joint->SetSwingLimits(b.swing, b.swing);
    joint->SetTwistLimits(b.lowTwist, b.highTwist);
  }
  root->SetActive(false);
  return root;
}

void RegisterRagdollTemplates(World& world) {
  world.RegisterTemplate(kRagdollWakeUperTemplate, [] {
    auto* go = GameObject::Create(kRagdollWakeUperTemplate);
    go->AddComponent<Game::Character::RagdollWakeUper>()->RayLayerMask = Masks::Ground;
    return go;
  });
}

}  // namespace Content
