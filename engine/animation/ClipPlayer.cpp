/*
 * Plays one named clip at a time by writing sampled rotations and curve values onto the object and
 * its descendants. Play looks the name up, resets the clock and has Bind resolve the clip's paths;
 * each Step then advances time_, maps it into the clip by wrap mode, has Sample write the pose and
 * dispatches the events that were passed. An empty playing_ means stopped, and bindings_ uses the
 * same names as clips_.
 */
#include "engine/animation/ClipPlayer.h"

#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace Engine {

void ClipPlayer::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
  if (!clip) return;
  if (defaultClip.empty()) defaultClip = name;
  bindings_.erase(name);
  clips_[std::move(name)] = std::move(clip);
}

void ClipPlayer::RemoveClip(std::string_view name) {
  if (playing_ == name) Stop();
  if (auto it = clips_.find(name); it != clips_.end()) clips_.erase(it);
  if (auto it = bindings_.find(name); it != bindings_.end()) bindings_.erase(it);
}

std::shared_ptr<const AnimationClip> ClipPlayer::GetClip(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

// Playing the clip that already runs restarts it. An unknown name leaves the current clip running.
bool ClipPlayer::Play(std::string_view name) {
  auto it = clips_.find(name);
  if (it == clips_.end()) {
    Log::Warning("ClipPlayer on {0}: no clip named \"{1}\"", Name(), name);
    return false;
  }
  playing_ = it->first;
  time_ = 0;
  Bind(playing_);
  return true;
}

bool ClipPlayer::Play() { return Play(defaultClip); }

void ClipPlayer::Stop() {
  playing_.clear();
  time_ = 0;
}

void ClipPlayer::Stop(std::string_view name) {
  if (playing_ == name) Stop();
}

void ClipPlayer::Start() {
  // A clip that other code started before Start is left alone.
  if (playAutomatically && !defaultClip.empty() && !IsPlaying()) Play();
}

void ClipPlayer::OnEnable() { registered_ = AnimationSystem::Join(this); }

void ClipPlayer::OnDisable() { AnimationSystem::Leave(this, registered_); }

WrapMode ClipPlayer::EffectiveMode(const AnimationClip& clip) const {
  if (wrapMode != WrapMode::Default) return wrapMode;
  return clip.loop ? WrapMode::Loop : WrapMode::Once;
}

// The three vectors run parallel to clip.tracks and clip.curves, and Sample relies on the matching
// indices. Humanoid tracks (humanBone of 0 or more) get a null target, so Sample skips them.
void ClipPlayer::Bind(const std::string& name) {
  const AnimationClip& clip = *clips_.at(name);
  Binding b;
  for (const auto& track : clip.tracks) {
    Transform* t = track.humanBone < 0 ? transform()->Find(track.path) : nullptr;
    b.tracks.emplace_back(t);
    b.rest.push_back(t ? t->LocalRotation() : Quaternion::Identity());
  }
  for (const auto& curve : clip.curves) {
    Transform* t = curve.path.empty() ? transform() : transform()->Find(curve.path);
    b.curves.emplace_back(t ? t->gameObject() : nullptr);
  }
  // A new binding keeps the rest pose of the one before, so a replay does not build on its own pose.
  if (auto it = bindings_.find(name); it != bindings_.end()) b.rest = it->second.rest;
  bindings_[name] = std::move(b);
}

// Track samples are offsets multiplied onto the rest rotation, not whole local rotations.
void ClipPlayer::Sample(const AnimationClip& clip, const Binding& b, float t) {
  for (std::size_t i = 0; i < clip.tracks.size(); ++i)
    if (Transform* tr = b.tracks[i].Get()) tr->SetLocalRotation(b.rest[i] * clip.SampleTrack(i, t));
  for (std::size_t i = 0; i < clip.curves.size(); ++i) {
    GameObject* go = b.curves[i].Get();
    if (!go) continue;
    ApplyCurveProperty(go, clip.curves[i].property, clip.curves[i].Evaluate(t));
  }
}

void ClipPlayer::Step(float deltaTime) {
  if (playing_.empty() || !IsActiveAndEnabled()) return;
  auto it = clips_.find(playing_);
  if (it == clips_.end()) return Stop();
  // An event handler may remove the clip from clips_; this reference keeps it alive while its
  // events are still being walked.
  const std::shared_ptr<const AnimationClip> keep = it->second;
  const AnimationClip& clip = *keep;
  const std::string name = playing_;
  const float from = time_;
  time_ += deltaTime;
  const WrapMode mode = EffectiveMode(clip);
  float local = 0;
  bool finished = false;
  // With length 2 and time_ 3.5, Loop samples at 1.5, PingPong at 0.5 on its way back, and the
  // other modes hold at 2.
  switch (mode) {
    case WrapMode::Loop:
      local = Mathf::Repeat(time_, clip.length);
      break;
    case WrapMode::PingPong:
      local = Mathf::PingPong(time_, clip.length);
      break;
    case WrapMode::ClampForever:
      local = std::min(time_, clip.length);
      break;
    default:
      local = std::min(time_, clip.length);
      // Only Once lands here, since EffectiveMode never returns Default. The last pose is still
      // sampled before the stop below.
      finished = time_ >= clip.length;
      break;
  }
  Sample(clip, bindings_.at(name), local);
  // Events at their place in each pass the step went through.
  if (!clip.events.empty() && time_ > from) {
    Ref<ClipPlayer> self(this);
    auto* handlers = GetComponent<AnimationEventHandlers>();
    // Both ends are counted in clip lengths, the unit of the event times.
    const double a = from / clip.length, z = time_ / clip.length;
    const bool repeats = mode == WrapMode::Loop || mode == WrapMode::PingPong;
    // At most eight passes speak in one step, however long it is.
    const double first = repeats ? std::floor(a) : 0.0;
    for (int k = 0; k <= (repeats ? 8 : 0) && first + k <= z; ++k)
      for (const auto& e : clip.events) {
        const double at = first + k + e.time;
        // The end is left out so that an event right on it fires in the next step, not in both.
        // Looping from 0.9 to 1.1 fires an event at 0.95 in pass 0 and one at 0.05 (as 1.05) in
        // pass 1.
        if (at < a || at >= z) continue;
        if (!(handlers && handlers->Dispatch(e)) && warned_.insert(e.functionName).second)
          Log::Warning("ClipPlayer on {0}: no handler for the clip event \"{1}\"", Name(), e.functionName);
        // A handler may destroy this player, so no member is touched after that.
        if (!self) return;
      }
  }
  if (finished && playing_ == name) Stop();
}

}  // namespace Engine
