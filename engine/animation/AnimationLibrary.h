#pragma once
// Animation data files under content/data/animation/, read once and shared by every user.
#include <memory>
#include <string_view>

#include "engine/animation/AnimationData.h"

namespace Engine {

class AnimationLibrary {
 public:
  // rigs/<name>.json, clips/<name>.json, controllers/<name>.json. A missing or bad file logs one
  // error naming the file and the place in it, and gives null from then on.
  static std::shared_ptr<const Avatar> GetAvatar(std::string_view name);
  static std::shared_ptr<const AnimationClip> GetClip(std::string_view name);
  static std::shared_ptr<const AnimatorController> GetController(std::string_view name);
  // Forgets what was read, so edited files are read again.
  static void Clear();
};

}  // namespace Engine
