#pragma once
// The plain clip player: named clips played one at a time on the object's own transforms, without a
// controller. For props, doors and demo creatures.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationData.h"
#include "engine/core/Transform.h"

namespace Engine {

// Default follows the clip's own loop flag.
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };

class ClipPlayer : public Component {
 public:
  WrapMode wrapMode = WrapMode::Default;
  bool playAutomatically = true;
  // The clip Play() with no name plays.
  std::string defaultClip;

  void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name);
  void RemoveClip(std::string_view name);
  std::shared_ptr<const AnimationClip> GetClip(std::string_view name) const;
  int GetClipCount() const { return static_cast<int>(clips_.size()); }

  // False (with a warning) for a name it does not hold. Starts from the beginning.
  bool Play(std::string_view name);
  bool Play();
  void Stop();
  void Stop(std::string_view name);
  bool IsPlaying() const { return !playing_.empty(); }
  bool IsPlaying(std::string_view name) const { return playing_ == name; }
  // Seconds into the playing clip.
  float time() const { return time_; }

  void Step(float deltaTime);
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Binding {
    std::vector<Ref<Transform>> tracks;
    std::vector<Quaternion> rest;
    std::vector<Ref<GameObject>> curves;
  };
  void Bind(const std::string& name);
  void Sample(const AnimationClip& clip, const Binding& b, float localTime);
  WrapMode EffectiveMode(const AnimationClip& clip) const;

  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
  std::map<std::string, Binding, std::less<>> bindings_;
  std::string playing_;
  float time_ = 0;
  bool registered_ = false;
  std::set<std::string, std::less<>> warned_;
};

}  // namespace Engine
