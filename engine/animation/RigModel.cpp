/*
 * Builds a GameObject hierarchy from an avatar's bones in two passes: first the bone objects,
 * then, if drawn, a capsule under each. The made list shares its indices with rig.bones, which
 * ties the passes together.
 */
#include "engine/animation/RigModel.h"

#include "engine/animation/IK.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace Engine {

GameObject* BuildRigModel(const Avatar& rig, Transform* parent, RigNaming naming, bool drawn) {
  std::vector<Transform*> made;
  for (std::size_t i = 0; i < rig.bones.size(); ++i) {
    const RigBone& b = rig.bones[i];
    std::string name = b.name;
    if (naming == RigNaming::Alias) {
      const auto names = rig.NamesOf(static_cast<int>(i));
      if (names.size() > 1) name = names[1];
    }
    // Parents must come before their children in rig.bones, because made holds only the bones
    // built so far.
    Transform* p = b.parent >= 0 ? made[static_cast<std::size_t>(b.parent)] : parent;
    GameObject* go = GameObject::Create(name, p);
    go->transform()->SetLocalPosition(b.position);
    go->transform()->SetLocalRotation(b.rotation);
    made.push_back(go->transform());
  }
  if (drawn) {
    for (std::size_t i = 0; i < rig.bones.size(); ++i) {
      // Toward the first child, or a short way up for a tip.
      Vector3 toward{0, rig.bones[i].size.y, 0};
      for (std::size_t c = i + 1; c < rig.bones.size(); ++c)
        if (rig.bones[c].parent == static_cast<int>(i)) {
          // A child's position is relative to this bone, so half of it is the middle of the
          // segment, where the capsule is centred.
          toward = rig.bones[c].position;
          break;
        }
      GameObject* shape = CreatePrimitive(PrimitiveType::Capsule, made[i]);
      shape->SetName(made[i]->gameObject()->Name() + " Shape");
      const Vector3 size = rig.bones[i].size;
      shape->transform()->SetLocalPosition(toward * 0.5f);
      // The capsule's long axis is Y, hence the turn from Up.
      shape->transform()->SetLocalRotation(IK::FromTo(Vector3::Up(), toward));
      // The capsule primitive is 1 wide and 2 tall.
      shape->transform()->SetLocalScale({size.x, size.y * 0.5f, size.z});
    }
  }
  // A rig without bones gives null.
  return made.empty() ? nullptr : made.front()->gameObject();
}

}  // namespace Engine
