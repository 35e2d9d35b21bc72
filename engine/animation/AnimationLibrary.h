#pragma once
// Animation data files under content/data/animation/, read once and shared by every user.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/animation/AnimationData.h"

namespace Engine {

class AnimationLibrary {
 public:
  // The biggest file, the hero's controller, is under 20 KB.
  static constexpr std::uint64_t MaxFileBytes = 4 << 20;
  // rigs/<name>.json, clips/<name>.json, controllers/<name>.json. A missing, unreadable (no
  // regular file, over MaxFileBytes) or bad file logs one error naming the file and the reason or
  // the place in it, and gives null from then on.
  static std::shared_ptr<const Avatar> GetAvatar(std::string_view name);
  static std::shared_ptr<const AnimationClip> GetClip(std::string_view name);
  static std::shared_ptr<const AnimatorController> GetController(std::string_view name);
  // Forgets what was read, so edited files are read again.
  static void Clear();
};

}  // namespace Engine
