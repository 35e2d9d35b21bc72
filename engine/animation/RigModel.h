#pragma once
// A stand-in model built from a rig: one transform per bone in its rest pose, each drawn as a capsule
// toward its first child. For demo characters, tests and benchmarks until real models exist.
#include "engine/animation/AnimationData.h"
#include "engine/core/GameObject.h"

namespace Engine {

enum class RigNaming {
  Rig,    // the rig's own bone names ("metarig", "hips", "upper_arm.L", ...)
  Alias,  // the second name the humanoid map gives a bone, where it gives one ("mixamorig:Hips", ...)
};

// The root bone's object, below parent. Without drawn, the bones carry no renderers.
GameObject* BuildRigModel(const Avatar& rig, Transform* parent, RigNaming naming = RigNaming::Rig, bool drawn = true);

}  // namespace Engine
