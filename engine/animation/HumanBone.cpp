/*
 * Converts between HumanBone values and their text names through one table indexed by the enum's
 * number.
 */
#include "engine/animation/HumanBone.h"

#include <array>

namespace Engine {
namespace {

// The order must match the enum: index 7 is "Spine", as in HumanBone::Spine.
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips",          "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot",      "RightFoot",
    "Spine",         "Chest",        "Neck",          "Head",         "LeftShoulder",  "RightShoulder", "LeftUpperArm",
    "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",     "RightHand",     "LeftToes",      "RightToes",
    "LeftEye",       "RightEye",     "Jaw",           "UpperChest"};

}  // namespace

// A value outside the enum gives an empty view.
std::string_view HumanBoneName(HumanBone bone) {
  const int i = static_cast<int>(bone);
  return i >= 0 && i < kHumanBoneCount ? kNames[static_cast<std::size_t>(i)] : std::string_view{};
}

// The match is exact and case-sensitive, so "hips" gives nullopt.
std::optional<HumanBone> ParseHumanBone(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<HumanBone>(i);
  return std::nullopt;
}

}  // namespace Engine
