#pragma once
// What the animation data files hold once read: rigs (avatars), clips and animator controllers.
// All of it is immutable after loading and shared between the animators that use it.
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/HumanBone.h"
#include "engine/core/math/Geometry.h"

namespace Engine {

// Bad animation data. The text names the file and the place in it: "clips/walk.json: /keys/3/time: ...".
class AnimationDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The stable id of a parameter, state or tag name.
int AnimatorStringToHash(std::string_view name);

// ---- rigs ----

struct RigBone {
  std::string name;
  int parent = -1;  // index into the rig's bones, always before this one
  Vector3 position;
  Quaternion rotation;  // rest pose, local to the parent
  Vector3 size;         // what the drawn stand-in of the bone measures
};

// A rig: the bone tree with its rest pose, and which bone plays which humanoid part. The names a
// humanoid part is looked for under, in order, let one rig fit models of several naming schemes.
class Avatar {
 public:
  std::string name;
  std::vector<RigBone> bones;
  std::array<int, kHumanBoneCount> humanBones{};  // bone index, or -1
  std::array<std::vector<std::string>, kHumanBoneCount> humanNames;

  int FindBone(std::string_view boneName) const;
  bool IsHuman() const { return humanBones[static_cast<int>(HumanBone::Hips)] >= 0; }
  // The names a model's transform may carry for the rig bone: its own, then its humanoid aliases.
  std::vector<std::string> NamesOf(int bone) const;
};

// ---- clips ----

struct RotationKey {
  float time = 0;
  Quaternion value;    // from the rest pose
  Quaternion tangent;  // per second, of the smooth curve through the neighbouring keys
};

// Rotations of one bone. A humanoid track names a HumanBone; any other names a path below the
// animator's object.
struct RotationTrack {
  int humanBone = -1;
  std::string path;
  std::vector<RotationKey> keys;
};

enum class CurveProperty {
  PositionX,
  PositionY,
  PositionZ,
  RotationX,
  RotationY,
  RotationZ,
  ScaleX,
  ScaleY,
  ScaleZ,
  Alpha,   // the CanvasGroup on the object
  Active,  // the object's active flag, on at 0.5 and above
};

class GameObject;
// Writes one curve's value into the object it animates.
void ApplyCurveProperty(GameObject* go, CurveProperty p, float v);

struct FloatKey {
  float time = 0;
  float value = 0;
};

struct FloatCurve {
  std::string path;
  CurveProperty property = CurveProperty::PositionX;
  std::vector<FloatKey> keys;
  float Evaluate(float time) const;
};

struct AnimationEvent {
  float time = 0;  // normalised, 0 to 1 of the clip
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
};

class AnimationClip {
 public:
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<RotationTrack> tracks;
  std::vector<FloatCurve> curves;
  Vector3 rootVelocity;   // metres per second in the animator's own frame
  float rootYawRate = 0;  // degrees per second
  std::vector<AnimationEvent> events;

  // Seconds into the clip, wrapped for a looping clip and held at the ends otherwise.
  float LocalTime(float seconds) const;
  // Near unit length between keys: callers that blend normalise once after.
  Quaternion SampleTrack(std::size_t track, float localTime) const;
};

inline Quaternion AnimationClip::SampleTrack(std::size_t track, float t) const {
  const auto& keys = tracks[track].keys;
  if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The segment holding t: keys are few, so a plain walk from a halving guess is quick.
  std::size_t lo = 0, hi = keys.size() - 1;
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    (keys[mid].time <= t ? lo : hi) = mid;
  }
  const std::size_t i = lo;
  const RotationKey& a = keys[i];
  const RotationKey& b = keys[i + 1];
  const float span = b.time - a.time;
  const float u = (t - a.time) / span, u2 = u * u, u3 = u2 * u;
  // Cubic Hermite on the components; keys share one hemisphere, so each component is smooth.
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = (u3 - 2 * u2 + u) * span, h01 = -2 * u3 + 3 * u2, h11 = (u3 - u2) * span;
  return {h00 * a.value.x + h10 * a.tangent.x + h01 * b.value.x + h11 * b.tangent.x,
          h00 * a.value.y + h10 * a.tangent.y + h01 * b.value.y + h11 * b.tangent.y,
          h00 * a.value.z + h10 * a.tangent.z + h01 * b.value.z + h11 * b.tangent.z,
          h00 * a.value.w + h10 * a.tangent.w + h01 * b.value.w + h11 * b.tangent.w};
}

// ---- controllers ----

enum class ParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  int hash = 0;
  ParameterType type = ParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  ConditionMode mode = ConditionMode::If;
  int parameter = -1;  // index into the controller's parameters
  float threshold = 0;
};

struct AnimatorTransition {
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0;
  bool fixedDuration = true;  // duration in seconds, else a fraction of the source state
  float duration = 0;
  float offset = 0;             // normalised start time of the destination
  int destination = -1;         // state index; -1 leaves the machine through its exit
  int exitMachine = -1;         // the machine left when destination is -1
  int destinationMachine = -1;  // when it leads into a machine (through its entry)
  std::string destinationName;
};

// Most children a blend tree may have.
inline constexpr int kMaxChildren = 32;

// A clip, or a blend tree whose children play in step (one normalised time for all).
struct Motion {
  enum class Kind { Clip, Blend1D, Blend2D };
  struct Child {
    int motion = -1;
    float threshold = 0;
    Vector2 position;
  };
  Kind kind = Kind::Clip;
  int clip = -1;
  int parameterX = -1, parameterY = -1;
  std::vector<Child> children;  // 1-D trees sorted by threshold
};

struct AnimatorState {
  std::string name;
  std::string fullPath;  // "Base Layer.Air.Jump"
  int nameHash = 0, fullPathHash = 0;
  std::string tag;
  int tagHash = 0;
  int motion = -1;  // -1: an empty state
  float speed = 1;
  int speedParameter = -1;
  std::vector<std::string> behaviours;
  std::vector<AnimatorTransition> transitions;
  int machine = 0;
};

struct StateMachine {
  std::string name;
  std::string fullPath;
  int fullPathHash = 0;
  int parent = -1;
  int entry = -1;  // the state entering this machine leads to
  std::vector<AnimatorTransition> anyState;
  std::vector<AnimatorTransition> exits;  // taken, in the parent, on leaving through the exit
  std::vector<std::string> behaviours;
};

struct AnimatorLayer {
  std::string name;
  float defaultWeight = 1;
  bool additive = false;
  std::vector<std::string> mask;  // bones (and all below them); empty: every bone
  bool ikPass = false;
  std::vector<AnimatorState> states;
  std::vector<StateMachine> machines;  // [0] is the layer's own
  std::vector<Motion> motions;
  int defaultState = -1;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  std::vector<std::shared_ptr<const AnimationClip>> clips;

  int FindParameter(std::string_view parameterName) const;
};

// ---- reading ----

using ClipResolver = std::function<std::shared_ptr<const AnimationClip>(const std::string& name)>;

// Each throws AnimationDataError naming fileName and the place in the text.
std::shared_ptr<const Avatar> ParseAvatar(std::string_view text, const std::string& fileName);
std::shared_ptr<const AnimationClip> ParseClip(std::string_view text, const std::string& fileName);
std::shared_ptr<const AnimatorController> ParseController(std::string_view text, const std::string& fileName,
                                                          const ClipResolver& clips);

}  // namespace Engine
