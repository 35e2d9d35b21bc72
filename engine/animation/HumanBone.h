#pragma once
// The bones every humanoid model has, whatever its own bone names. Clips of humanoids address these,
// so one clip plays on any model whose avatar maps them.
#include <optional>
#include <string_view>

namespace Engine {

enum class HumanBone {
  Hips = 0,
  LeftUpperLeg = 1,
  RightUpperLeg = 2,
  LeftLowerLeg = 3,
  RightLowerLeg = 4,
  LeftFoot = 5,
  RightFoot = 6,
  Spine = 7,
  Chest = 8,
  Neck = 9,
  Head = 10,
  LeftShoulder = 11,
  RightShoulder = 12,
  LeftUpperArm = 13,
  RightUpperArm = 14,
  LeftLowerArm = 15,
  RightLowerArm = 16,
  LeftHand = 17,
  RightHand = 18,
  LeftToes = 19,
  RightToes = 20,
  LeftEye = 21,
  RightEye = 22,
  Jaw = 23,
  UpperChest = 24,
};

inline constexpr int kHumanBoneCount = 25;

std::string_view HumanBoneName(HumanBone bone);
std::optional<HumanBone> ParseHumanBone(std::string_view name);

}  // namespace Engine
