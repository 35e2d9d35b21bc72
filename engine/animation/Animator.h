#pragma once
// The animator: plays an animator controller on the object's bones, with parameters, layers, state
// machines, blend trees, root motion, clip events, state behaviours and an IK pass.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationData.h"
#include "engine/animation/StateBehaviour.h"
#include "engine/core/Transform.h"

namespace Engine {

class Renderer;
class GameObject;
struct CameraView;

enum class AnimatorUpdateMode { Normal, AnimatePhysics, UnscaledTime };
enum class AnimatorCullingMode { AlwaysAnimate, CullUpdateTransforms, CullCompletely };
enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };
enum class AvatarIKHint { LeftKnee = 0, RightKnee = 1, LeftElbow = 2, RightElbow = 3 };

struct AnimatorStateInfo {
  int shortNameHash = 0;
  int fullPathHash = 0;
  int tagHash = 0;
  float normalizedTime = 0;  // whole loops count: 2.5 is halfway through the third pass
  float length = 0;          // seconds of one pass at the state's speed
  float speed = 1;
  float speedMultiplier = 1;
  bool loop = false;
  // By the short name ("Idle") or the full path ("Base Layer.Idle").
  bool IsName(std::string_view name) const;
  bool IsTag(std::string_view tag) const;
};

struct AnimatorClipInfo {
  std::shared_ptr<const AnimationClip> clip;
  float weight = 0;
};

// Components on the animator's object that take over the root motion.
class AnimatorMoveReceiver {
 public:
  virtual ~AnimatorMoveReceiver() = default;
  virtual void OnAnimatorMove() = 0;
};

// Components on the animator's object that set IK goals and look-at for a layer with an IK pass.
class AnimatorIKReceiver {
 public:
  virtual ~AnimatorIKReceiver() = default;
  virtual void OnAnimatorIK(int layerIndex) = 0;
};

// Handlers of clip events by function name, for the object they sit on. The animator and the clip
// player of the object call them.
class AnimationEventHandlers : public Component {
 public:
  using Handler = std::function<void(const AnimationEvent&)>;
  void Register(std::string functionName, Handler handler);
  void Unregister(std::string_view functionName);
  // False when no handler has the name.
  bool Dispatch(const AnimationEvent& event) const;
  // The object's handlers, added on first use.
  static AnimationEventHandlers& On(GameObject* object);

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

class Animator : public Component {
 public:
  static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

  std::shared_ptr<const AnimatorController> runtimeAnimatorController() const { return controller_; }
  // A new controller starts from its defaults: parameters, states and weights.
  void SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller);
  std::shared_ptr<const Avatar> avatar() const { return avatar_; }
  void SetAvatar(std::shared_ptr<const Avatar> avatar);

  float speed = 1;
  bool applyRootMotion = false;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  AnimatorCullingMode cullingMode = AnimatorCullingMode::AlwaysAnimate;

  // Bound to a controller, on an active object and enabled.
  bool isInitialized() const;
  // Finds the bones again below the object (after a model switch) and restarts the controller:
  // default states, and every parameter back to its default.
  void Rebind();

  void SetFloat(std::string_view name, float value);
  void SetFloat(int id, float value);
  // Moves toward value by critically damped smoothing over dampTime seconds.
  void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
  void SetFloat(int id, float value, float dampTime, float deltaTime);
  float GetFloat(std::string_view name) const;
  float GetFloat(int id) const;
  void SetInteger(std::string_view name, int value);
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int id) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int id) const;
  void SetTrigger(std::string_view name);
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int id);

  int layerCount() const;
  int GetLayerIndex(std::string_view layerName) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;

  // Root motion of the last update, in world space.
  Vector3 deltaPosition() const { return deltaPosition_; }
  Quaternion deltaRotation() const { return deltaRotation_; }
  // The object's rotation with this update's turn.
  Quaternion rootRotation() const { return rootRotation_; }
  Vector3 rootPosition() const { return rootPosition_; }
  Vector3 velocity() const { return velocity_; }

  // Null when the avatar does not map the bone or the model lacks it.
  Transform* GetBoneTransform(HumanBone bone) const;

  // IK, for use inside OnAnimatorIK; the goals hold for the one pass.
  void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1, float eyesWeight = 0,
                       float clampWeight = 0.5f);
  void SetLookAtPosition(Vector3 position);
  void SetIKPosition(AvatarIKGoal goal, Vector3 position);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  void SetIKHintPosition(AvatarIKHint hint, Vector3 position);
  void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
  Vector3 GetIKPosition(AvatarIKGoal goal) const;
  // The look-at of the last IK pass: weight, body, head, eyes and clamp, all zero when nobody set them.
  Vector3 GetLookAtPosition() const { return lookPosition_; }
  std::array<float, 5> GetLookAtWeights() const { return lookWeights_; }

  // One update of the given length, as the animation system runs it (with the cameras' views of
  // this update, or null to look them up).
  void Step(float deltaTime, const std::vector<CameraView>* views = nullptr);
  // For loops that step many animators in turn: called on the animators a few places ahead of the
  // one stepping, at each distance from kPrefetchDistance down to 1, for nearer data at each. What a
  // step reads lies all over memory (this object, its buffers, the bones and their handles); asked
  // for early, those loads overlap the steps in between instead of each waiting in turn. It changes
  // nothing.
  static constexpr int kPrefetchDistance = 3;
  void Prefetch(int distance) const;
  // Whether a camera sees the renderers below the object: their box at the last Rebind, loosened for
  // the moving pose, where it is now; with each camera's culling mask and layer distances.
  bool IsVisible() const;
  bool IsVisible(const std::vector<CameraView>& views) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  ~Animator() override;

 private:
  struct Contribution {
    int clip;
    float seconds;  // into the clip
    float weight;
    float speed;  // effective playback rate, for the root motion
  };
  struct LayerRun {
    int current = -1;
    float time = 0;  // normalised
    int next = -1;
    float nextTime = 0;
    float elapsed = 0, duration = 0;
    float weight = 0;
    bool entered = false;
    std::vector<std::unique_ptr<StateBehaviour>> behaviours;  // flat, see stateBehaviours
    std::vector<std::vector<StateBehaviour*>> stateBehaviours, machineBehaviours;
  };
  struct Goal {
    Vector3 position;
    Quaternion rotation;
    float positionWeight = 0, rotationWeight = 0;
  };
  struct Property {
    std::string path;
    CurveProperty property;
    Ref<GameObject> object;
    float sum = 0, weight = 0;
  };

  static constexpr int kMaxChain = 18;
  static constexpr int kMaxPasses = 8;
  struct Exit {
    int state;
    float time;
  };
  float MotionLengthOf(int layer, int state) const;
  void ChildWeights(const Motion& m, float* weights) const;
  bool InMachine(int layer, int state, int machine) const;
  void CompleteSwitch(int layer);
  int ParamIndex(int id, ParameterType type, std::string_view nameForWarning) const;
  int ParamIndex(std::string_view name, ParameterType type) const;
  void Warn(std::string_view text) const;
  float ReadFloat(int index) const;
  void DampFloat(int index, float value, float dampTime, float deltaTime);
  void ResetRuntime();
  void BindBones();
  void BindBehaviours();
  void GatherPrefetch();
  int FirstClip(int layer, int motion) const;

  bool ConditionsHold(const AnimatorTransition& t) const;
  void ConsumeTriggers(const AnimatorTransition& t);
  float StateLength(int layer, int state) const;
  float StateSpeed(int layer, int state) const;
  void MotionWeights(int layer, int motion, float weight, float normalizedTime, float rate,
                     std::vector<Contribution>& out) const;
  float MotionLength(int layer, int motion) const;
  int ResolveExit(int layer, int machine);  // uses up the triggers of the exit it takes
  bool TryTransitions(int layerIndex);
  void StartTransition(int layerIndex, const AnimatorTransition& t, int destination);
  void ChangeMachines(int layerIndex, int from, int to);
  void FinishTransition(int layerIndex);
  AnimatorStateInfo InfoFor(int layer, int state, float time) const;
  void AdvanceLayer(int layerIndex, float dt);
  void FireEvents(int layer, int state, float from, float to);
  void Contributions(int layerIndex, std::vector<Contribution>& out) const;
  void ApplyPose();
  void RunIK(int layer);

  std::shared_ptr<const AnimatorController> controller_;
  std::shared_ptr<const Avatar> avatar_;
  bool registered_ = false;

  std::vector<float> floats_;
  std::vector<int> ints_;
  std::vector<bool> bools_;
  std::vector<float> dampVelocity_;
  std::vector<LayerRun> layers_;
  mutable std::set<std::string, std::less<>> warned_;

  // Bound transforms: the rig's bones first, then other paths the clips name.
  std::vector<Ref<Transform>> bound_;
  std::vector<Quaternion> rest_;
  std::vector<int> rigParent_;  // within bound_, -1 for none
  std::array<int, kHumanBoneCount> humanBound_ = [] {
    std::array<int, kHumanBoneCount> a{};
    a.fill(-1);
    return a;
  }();
  std::vector<std::vector<int>> trackBinding_;  // per controller clip, per track
  std::vector<std::vector<int>> curveBinding_;  // per controller clip, per curve
  std::vector<Property> properties_;
  std::vector<std::vector<float>> layerMasks_;  // per layer, per bound transform
  std::vector<Ref<Renderer>> renderers_;
  Bounds localVisual_;  // the renderers' box in the animator's frame
  std::vector<int> renderLayers_;
  std::vector<int> written_;                                 // the bound transforms a pose sets
  std::vector<std::vector<std::vector<float>>> eventTimes_;  // per layer, per state
  std::vector<Vector3> lookForward_;                         // per bound bone, the body's forward in the bone's frame
  // For Prefetch: the cache lines a step reads outside this object's own buffers and the bones, as
  // bound, and whether the last step wrote the pose, the likely case for the next.
  std::vector<std::uintptr_t> stepLines_;
  bool poseWritten_ = true;
  // Per written bone, in the order of written_: what writing the pose needs, side by side.
  struct PoseTarget {
    Transform* transform;
    const ObjectLife* life;  // held by bound_
    Quaternion rest;
    bool plainRest;  // identity, so the product would only cost
  };
  std::vector<PoseTarget> poseTargets_;

  // Scratch kept between updates, so a steady update allocates nothing.
  std::vector<std::vector<Contribution>> parts_;  // per layer, this update
  std::vector<Contribution> eventScratch_;
  std::vector<Exit> pendingExits_;

  Vector3 deltaPosition_, velocity_, rootPosition_;
  Quaternion deltaRotation_, rootRotation_;

  std::array<Goal, 4> goals_{};
  std::array<Vector3, 4> hints_{};
  std::array<float, 4> hintWeights_{};
  Vector3 lookPosition_;
  std::array<float, 5> lookWeights_{};
};

}  // namespace Engine
