/*
 * Plays a controller's state machines on a hierarchy of objects. Rebind resolves names to indices
 * and handles once; Step then works on those tables: it advances times and transitions, calls
 * state hooks and clip events, lists the weighted clips, moves the root, writes the blended pose
 * and runs IK. The runtime arrays are indexed in the order of the controller's and avatar's lists,
 * so a new controller or avatar must go through Rebind. Hooks and handlers run in the middle of a
 * step and may destroy the object, hence the repeated liveness checks.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/IK.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace Engine {

// ---- small parts ----

bool AnimatorStateInfo::IsName(std::string_view name) const {
  // The caller may pass the bare state name or the full path, since either hash may match.
  const int h = AnimatorStringToHash(name);
  return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const { return AnimatorStringToHash(tag) == tagHash; }

void AnimationEventHandlers::Register(std::string functionName, Handler handler) {
  handlers_[std::move(functionName)] = std::move(handler);
}

void AnimationEventHandlers::Unregister(std::string_view functionName) {
  if (auto it = handlers_.find(functionName); it != handlers_.end()) handlers_.erase(it);
}

bool AnimationEventHandlers::Dispatch(const AnimationEvent& event) const {
  auto it = handlers_.find(event.functionName);
  if (it == handlers_.end()) return false;
  it->second(event);
  return true;
}

AnimationEventHandlers& AnimationEventHandlers::On(GameObject* object) {
  if (auto* h = object->GetComponent<AnimationEventHandlers>()) return *h;
  return *object->AddComponent<AnimationEventHandlers>();
}

namespace {

// A function-local static is built at the first call, so Register also works from a static
// initialiser in another source file.
std::unordered_map<std::string, StateBehaviours::Factory>& BehaviourFactories() {
  static std::unordered_map<std::string, StateBehaviours::Factory> factories;
  return factories;
}

const char* ParameterTypeName(ParameterType t) {
  switch (t) {
    case ParameterType::Float:
      return "float";
    case ParameterType::Int:
      return "int";
    case ParameterType::Bool:
      return "bool";
    case ParameterType::Trigger:
      break;
  }
  return "trigger";
}

// Receivers are components; only enabled ones on an active object hear the animator.
template <class T>
bool IsLive(T* receiver) {
  // A cross-cast from the receiver interface to its Component part; a receiver that is no
  // component counts as not live.
  auto* c = dynamic_cast<Component*>(receiver);
  return c && c->IsActiveAndEnabled();
}

Quaternion Scaled(Quaternion q, float w) { return {q.x * w, q.y * w, q.z * w, q.w * w}; }

// q and -q are the same rotation, so a term that points away from the sum is negated first. With a
// sum of (0, 0, 0, 0.5), adding (0, 0, 0, -1) at weight 0.5 gives w = 1; without the flip the two
// would cancel to zero.
[[gnu::always_inline]] inline void AddAligned(Quaternion& sum, Quaternion q, float w) {
  if (Quaternion::Dot(sum, q) < 0) w = -w;
  sum.x += q.x * w;
  sum.y += q.y * w;
  sum.z += q.z * w;
  sum.w += q.w * w;
}

// Exact enough for poses, and cheap: blending runs for every bone of every layer.
[[gnu::always_inline]] inline Quaternion FastNormalize(Quaternion q) {
  // The negated test also sends a NaN length to identity, along with a sum that cancelled out.
  const float sq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  if (!(sq > 1e-12f)) return Quaternion::Identity();
  const float k = 1.0f / std::sqrt(sq);
  return {q.x * k, q.y * k, q.z * k, q.w * k};
}

// The ends return their input exactly, without a square root or rounding. Between them the turn
// goes the short way round, though not at constant angular speed.
[[gnu::always_inline]] inline Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  Quaternion s = Scaled(a, 1 - t);
  AddAligned(s, b, t);
  return FastNormalize(s);
}

}  // namespace

void StateBehaviours::Register(std::string name, Factory factory) {
  BehaviourFactories()[std::move(name)] = std::move(factory);
}

// Runs the factory on each call, so every state that names a behaviour gets its own instance.
std::unique_ptr<StateBehaviour> StateBehaviours::Create(std::string_view name) {
  auto& f = BehaviourFactories();
  auto it = f.find(std::string(name));
  return it == f.end() ? nullptr : it->second();
}

// ---- life ----

Animator::~Animator() = default;

void Animator::Awake() {
  if (controller_) Rebind();
}

void Animator::OnEnable() { registered_ = AnimationSystem::Join(this); }

void Animator::OnDisable() { AnimationSystem::Leave(this, registered_); }

// A null controller leaves no layers, so isInitialized turns false and Step returns at once.
void Animator::SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  floats_.clear();
  Rebind();
}

// Bone indices come from the avatar, so the tables are rebuilt; with a controller set, this also
// restarts its states and parameters.
void Animator::SetAvatar(std::shared_ptr<const Avatar> avatar) {
  avatar_ = std::move(avatar);
  Rebind();
}

bool Animator::isInitialized() const { return controller_ && !layers_.empty() && IsActiveAndEnabled(); }

// Each distinct text is logged once per animator, as many callers would repeat it every frame.
// Rebind does not forget the texts.
void Animator::Warn(std::string_view text) const {
  if (warned_.insert(std::string(text)).second) Log::Warning("Animator on {0}: {1}", Name(), text);
}

void Animator::Rebind() {
  layers_.clear();
  if (!controller_) {
    BindBones();  // an avatar alone still maps the bones
    return;
  }
  // A restart forgets the parameters too, so no trigger set before it fires after it.
  const auto& params = controller_->parameters;
  floats_.assign(params.size(), 0);
  ints_.assign(params.size(), 0);
  bools_.assign(params.size(), false);
  dampVelocity_.assign(params.size(), 0);
  for (std::size_t i = 0; i < params.size(); ++i) {
    floats_[i] = params[i].defaultFloat;
    ints_[i] = params[i].defaultInt;
    bools_[i] = params[i].defaultBool;
  }
  // Order matters: ResetRuntime makes one LayerRun per layer, and BindBehaviours fills those runs,
  // so it must come after.
  BindBones();
  ResetRuntime();
  BindBehaviours();
}

void Animator::ResetRuntime() {
  // Clearing first makes resize build fresh runs; otherwise old times, transitions and behaviours
  // would survive.
  layers_.clear();
  layers_.resize(controller_->layers.size());
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    layers_[l].current = controller_->layers[l].defaultState;
    layers_[l].weight = l == 0 ? 1.0f : controller_->layers[l].defaultWeight;
  }
  deltaPosition_ = velocity_ = {};
  deltaRotation_ = Quaternion::Identity();
  rootRotation_ = transform()->Rotation();
  rootPosition_ = transform()->Position();
}

// Gives each state and machine a list of behaviours at its own index. run.behaviours owns the
// objects and the lists hold plain pointers; growing the owner moves its unique_ptrs, not the
// objects, so the pointers stay good. An unregistered name is warned about and left out.
void Animator::BindBehaviours() {
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    const AnimatorLayer& L = controller_->layers[l];
    LayerRun& run = layers_[l];
    auto make = [&](const std::vector<std::string>& names) {
      std::vector<StateBehaviour*> out;
      for (const auto& n : names) {
        if (auto b = StateBehaviours::Create(n)) {
          out.push_back(b.get());
          run.behaviours.push_back(std::move(b));
        } else {
          Warn("no state behaviour is registered as \"" + n + "\"");
        }
      }
      return out;
    };
    run.stateBehaviours.clear();
    run.machineBehaviours.clear();
    for (const auto& s : L.states) run.stateBehaviours.push_back(make(s.behaviours));
    for (const auto& m : L.machines) run.machineBehaviours.push_back(make(m.behaviours));
  }
}

// Builds the lookup tables from names and paths, so blending a pose needs no name lookup. bound_,
// rest_, rigParent_ and lookForward_ run in parallel: one entry per avatar bone in avatar order,
// then one for each extra transform a clip moves.
void Animator::BindBones() {
  bound_.clear();
  rest_.clear();
  rigParent_.clear();
  humanBound_.fill(-1);
  trackBinding_.clear();
  curveBinding_.clear();
  properties_.clear();
  layerMasks_.clear();
  lookForward_.clear();
  stepLines_.clear();
  Transform* root = transform();

  // A depth-first walk: children are pushed last to first, so the first is popped next.
  // try_emplace keeps the first transform of a name, so of two objects called Hand, the one under
  // the earlier child wins.
  std::unordered_map<std::string, Transform*> byName;
  std::vector<Transform*> stack{root};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t != root) byName.try_emplace(t->gameObject()->Name(), t);
    for (int i = t->ChildCount() - 1; i >= 0; --i) stack.push_back(t->GetChild(i));
  }

  if (avatar_) {
    std::vector<Quaternion> restWorld;
    // A bone with no matching object still gets its entries, with an empty handle, so avatar
    // indices stay valid in bound_.
    for (std::size_t i = 0; i < avatar_->bones.size(); ++i) {
      Transform* found = nullptr;
      for (const auto& n : avatar_->NamesOf(static_cast<int>(i))) {
        auto it = byName.find(n);
        if (it != byName.end()) {
          found = it->second;
          break;
        }
      }
      const RigBone& b = avatar_->bones[i];
      bound_.emplace_back(found);
      rest_.push_back(b.rotation);
      rigParent_.push_back(b.parent);
      // Chains the rest rotations down the rig. This reads the parent's entry, so the avatar must
      // list parents before their children.
      restWorld.push_back(b.parent >= 0 ? restWorld[static_cast<std::size_t>(b.parent)] * b.rotation : b.rotation);
      // World forward as seen from the bone at rest. RunIK multiplies it by the bone's current
      // rotation to learn where it faces now; for a bone at its rest rotation the two cancel and
      // give forward again.
      lookForward_.push_back(Quaternion::Inverse(restWorld.back()) * Vector3::Forward());
    }
    for (int h = 0; h < kHumanBoneCount; ++h) {
      const int b = avatar_->humanBones[static_cast<std::size_t>(h)];
      if (b >= 0 && bound_[static_cast<std::size_t>(b)]) humanBound_[static_cast<std::size_t>(h)] = b;
    }
  }

  if (!controller_) return;
  // trackBinding_[clip][track] and curveBinding_[clip][curve] hold indices into bound_ and
  // properties_, or -1 for a missing target, which ApplyPose skips.
  for (const auto& clip : controller_->clips) {
    std::vector<int> tracks;
    for (const auto& track : clip->tracks) {
      int b = -1;
      if (track.humanBone >= 0) {
        b = humanBound_[static_cast<std::size_t>(track.humanBone)];
      } else if (Transform* t = root->Find(track.path)) {
        // A path may lead to a bone the avatar already has; reusing its index keeps one transform
        // from being posed twice. Otherwise it is appended, with its present local rotation as
        // rest.
        for (std::size_t i = 0; i < bound_.size() && b < 0; ++i)
          if (bound_[i].Get() == t) b = static_cast<int>(i);
        if (b < 0) {
          b = static_cast<int>(bound_.size());
          bound_.emplace_back(t);
          rest_.push_back(t->LocalRotation());
          rigParent_.push_back(-1);
          lookForward_.push_back(Vector3::Forward());
        }
      }
      tracks.push_back(b);
    }
    trackBinding_.push_back(std::move(tracks));
    std::vector<int> curves;
    for (const auto& curve : clip->curves) {
      int p = -1;
      // Clips that animate the same property of the same path share one entry, so their values can
      // be blended.
      for (std::size_t i = 0; i < properties_.size() && p < 0; ++i)
        if (properties_[i].path == curve.path && properties_[i].property == curve.property) p = static_cast<int>(i);
      if (p < 0) {
        Transform* t = curve.path.empty() ? root : root->Find(curve.path);
        if (!t) {
          Warn("clip \"" + clip->name + "\" animates \"" + curve.path + "\", which is not below the animator");
        } else {
          p = static_cast<int>(properties_.size());
          properties_.push_back({curve.path, curve.property, t->gameObject()});
        }
      }
      curves.push_back(p);
    }
    curveBinding_.push_back(std::move(curves));
  }

  // Masks cover the named bones and everything below them.
  for (const auto& layer : controller_->layers) {
    // No mask means full cover; otherwise bones start at 0 and the named parts are raised to 1.
    // ApplyPose does not apply the mask of layer 0.
    std::vector<float> mask(bound_.size(), layer.mask.empty() ? 1.0f : 0.0f);
    for (const auto& name : layer.mask) {
      Transform* top = nullptr;
      // A human bone name is tried first, then an object name, which also serves when the human
      // bone is not bound. Names that match nothing are skipped.
      if (auto hb = ParseHumanBone(name); hb && humanBound_[static_cast<std::size_t>(*hb)] >= 0)
        top = bound_[static_cast<std::size_t>(humanBound_[static_cast<std::size_t>(*hb)])].Get();
      else if (auto it = byName.find(name); it != byName.end())
        top = it->second;
      if (!top) continue;
      for (std::size_t i = 0; i < bound_.size(); ++i)
        if (bound_[i] && bound_[i]->IsChildOf(top)) mask[i] = 1;
    }
    layerMasks_.push_back(std::move(mask));
  }

  renderers_.clear();
  renderLayers_.clear();
  bool first = true;
  Vector3 lo, hi;
  for (Renderer* r : gameObject()->GetComponentsInChildren<Renderer>(true)) {
    renderers_.emplace_back(r);
    const int layer = r->gameObject()->Layer();
    if (std::find(renderLayers_.begin(), renderLayers_.end(), layer) == renderLayers_.end())
      renderLayers_.push_back(layer);
    const Bounds b = r->bounds();
    const Vector3 c = root->InverseTransformPoint(b.center);
    // The half-diagonal gives a cube that holds the box however the root is turned: extents of (1,
    // 2, 2) give a radius of 3.
    const float radius = b.extents.Magnitude();
    const Vector3 e{radius, radius, radius};
    lo = first ? c - e : Vector3::Min(lo, c - e);
    hi = first ? c + e : Vector3::Max(hi, c + e);
    first = false;
  }
  // A quarter more all round, for limbs that swing out of the rest pose.
  const Vector3 size = (hi - lo) * 1.25f;
  localVisual_ = Bounds((lo + hi) * 0.5f, size);

  // The event times of every clip each state may play.
  eventTimes_.clear();
  for (std::size_t li = 0; li < controller_->layers.size(); ++li) {
    const AnimatorLayer& L = controller_->layers[li];
    std::vector<std::vector<float>> perState;
    for (const auto& st : L.states) {
      std::vector<float> times;
      std::vector<int> todo;
      if (st.motion >= 0) todo.push_back(st.motion);
      // Walks the blend tree with a stack and takes in every clip below it, whatever its weight
      // now, since later parameter values may bring it in.
      while (!todo.empty()) {
        const Motion& m = L.motions[static_cast<std::size_t>(todo.back())];
        todo.pop_back();
        if (m.kind == Motion::Kind::Clip) {
          for (const auto& e : controller_->clips[static_cast<std::size_t>(m.clip)]->events) times.push_back(e.time);
        } else {
          for (const auto& c : m.children) todo.push_back(c.motion);
        }
      }
      perState.push_back(std::move(times));
    }
    eventTimes_.push_back(std::move(perState));
  }

  // A pose sets the bones some clip moves; with an IK pass, every bone, since IK may touch any.
  written_.clear();
  bool ik = false;
  for (const auto& layer : controller_->layers) ik = ik || layer.ikPass;
  std::vector<bool> moved(bound_.size(), ik);
  for (const auto& tracks : trackBinding_)
    for (int b : tracks)
      if (b >= 0) moved[static_cast<std::size_t>(b)] = true;
  poseTargets_.clear();
  for (std::size_t i = 0; i < moved.size(); ++i)
    if (moved[i] && bound_[i]) {
      // written_ and poseTargets_ grow in pairs; ApplyPose relies on entry k of both meaning the
      // same bone.
      written_.push_back(static_cast<int>(i));
      const Quaternion& rest = rest_[i];
      // The raw pointer may be used only after the life record beside it says alive. The last flag
      // marks a rest rotation of exactly identity, for which ApplyPose can skip a product.
      poseTargets_.push_back({bound_[i].Raw(), bound_[i].LifeHandle().get(), rest,
                              rest.w == 1 && rest.x == 0 && rest.y == 0 && rest.z == 0});
    }
  // Comes last because it records the addresses of the tables built above; growing them afterwards
  // could move them.
  GatherPrefetch();
}

namespace {

constexpr std::uintptr_t kCacheLine = 64;

// Hints only: an address is never read through, so one whose object is gone costs nothing.
void PrefetchAt(std::uintptr_t at, std::size_t bytes) {
  for (std::uintptr_t line = at & ~(kCacheLine - 1); line < at + bytes; line += kCacheLine)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
}

void PrefetchBytes(const void* p, std::size_t bytes) { PrefetchAt(reinterpret_cast<std::uintptr_t>(p), bytes); }

template <class V>
void PrefetchBuffer(const V& v) {
  if (!v.empty()) PrefetchBytes(v.data(), v.size() * sizeof(v[0]));
}

void PrefetchLines(const std::vector<std::uintptr_t>& lines) {
  for (const std::uintptr_t line : lines) __builtin_prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace

// Lists the cache lines a step reads behind the tables and components, so Prefetch can ask for
// them without following pointers that may not have arrived. BindBones has emptied the list
// beforehand.
void Animator::GatherPrefetch() {
  // Kept as numbers: a line gone stale once the hierarchy changed costs one wasted hint, no more.
  auto add = [this](const void* p, std::size_t bytes) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    for (std::uintptr_t line = at & ~(kCacheLine - 1); line < at + bytes; line += kCacheLine)
      stepLines_.push_back(line);
  };
  auto addBuffer = [&add](const auto& v) {
    if (!v.empty()) add(v.data(), v.size() * sizeof(v[0]));
  };
  for (const auto& v : trackBinding_) addBuffer(v);
  for (const auto& v : curveBinding_) addBuffer(v);
  for (const auto& v : layerMasks_) addBuffer(v);
  for (const auto& perState : eventTimes_) {
    addBuffer(perState);
    for (const auto& v : perState) addBuffer(v);
  }
  // The object and its components, which the root motion looks through, and the first renderer,
  // which the culling asks.
  const GameObject* go = gameObject();
  add(go, sizeof(GameObject));
  add(transform(), sizeof(Transform));
  addBuffer(go->Components());
  for (const auto& c : go->Components()) add(c.get(), 1);
  if (!renderers_.empty() && renderers_.front()) {
    add(renderers_.front().LifeHandle().get(), sizeof(ObjectLife));
    add(renderers_.front().Raw(), sizeof(Component));
  }
  // Neighbouring items can share a line; sorting puts equal lines side by side, which unique needs
  // to drop them.
  std::sort(stepLines_.begin(), stepLines_.end());
  stepLines_.erase(std::unique(stepLines_.begin(), stepLines_.end()), stepLines_.end());
}

// Each stage reads what the one before asked for: 3 brings the animator itself, 2 the buffers its
// vectors point to, 1 what lies behind those. A later stage on its own would stall on the very
// memory it needs. Pose tables are fetched only if the last step wrote a pose, which serves as the
// guess for this one.
void Animator::Prefetch(int distance) const {
  switch (distance) {
    case 3:
      PrefetchBytes(this, sizeof(Animator));
      break;
    case 2:
      PrefetchBuffer(floats_);
      PrefetchBuffer(ints_);
      PrefetchBuffer(layers_);
      PrefetchBuffer(parts_);
      PrefetchBuffer(renderers_);
      PrefetchBuffer(renderLayers_);
      PrefetchBuffer(trackBinding_);
      PrefetchBuffer(curveBinding_);
      PrefetchBuffer(layerMasks_);
      PrefetchBuffer(eventTimes_);
      PrefetchBuffer(properties_);
      PrefetchBuffer(stepLines_);
      if (poseWritten_) {
        PrefetchBuffer(written_);
        PrefetchBuffer(poseTargets_);
      }
      break;
    case 1:
      PrefetchLines(stepLines_);
      for (const auto& p : parts_) PrefetchBuffer(p);
      for (const auto& r : layers_) PrefetchBuffer(r.stateBehaviours);
      if (poseWritten_)
        for (const PoseTarget& t : poseTargets_) {
          __builtin_prefetch(t.life);
          // The transform's own fields, which a new rotation sets; not the component part before them.
          PrefetchAt(reinterpret_cast<std::uintptr_t>(t.transform) + sizeof(Component),
                     sizeof(Transform) - sizeof(Component));
        }
      break;
    default:
      break;
  }
}

// ---- parameters ----

int Animator::ParamIndex(int id, ParameterType type, std::string_view nameForWarning) const {
  // Parameters match by hash, then by kind: Float and Int stand in for each other, and asking for
  // a Bool also finds a Trigger, but not the reverse. A wrong kind is passed over and so ends in
  // the same warning as an unknown name. Callers treat -1 as nothing to set, or as 0 or false when
  // reading.
  if (!controller_) return -1;
  const auto& params = controller_->parameters;
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i].hash != id) continue;
    const bool number = type == ParameterType::Float || type == ParameterType::Int;
    const bool isNumber = params[i].type == ParameterType::Float || params[i].type == ParameterType::Int;
    if (params[i].type == type || (number && isNumber) ||
        (type == ParameterType::Bool && params[i].type == ParameterType::Trigger))
      return static_cast<int>(i);
  }
  Warn(fmt::format("there is no {0} parameter \"{1}\"", ParameterTypeName(type),
                   nameForWarning.empty() ? std::to_string(id) : std::string(nameForWarning)));
  return -1;
}

int Animator::ParamIndex(std::string_view name, ParameterType type) const {
  return ParamIndex(AnimatorStringToHash(name), type, name);
}

namespace {
// Int parameters read as floats in blend trees and speed multipliers, and the other way round.
float ReadNumber(const AnimatorParameter& p, float f, int i) {
  // The parameter's own type picks which of its two stored copies counts.
  return p.type == ParameterType::Int ? static_cast<float>(i) : f;
}
}  // namespace

// Writes both the float and the int copy, as conditions and blends may read either; the int is cut
// towards zero, so -2.7 gives -2. Clearing the damping velocity makes a later damped call start
// from rest.
void Animator::SetFloat(std::string_view name, float value) {
  const int i = ParamIndex(name, ParameterType::Float);
  if (i < 0) return;
  floats_[static_cast<std::size_t>(i)] = value;
  ints_[static_cast<std::size_t>(i)] = static_cast<int>(value);
  dampVelocity_[static_cast<std::size_t>(i)] = 0;
}
void Animator::SetFloat(int id, float value) {
  const int i = ParamIndex(id, ParameterType::Float, {});
  if (i < 0) return;
  floats_[static_cast<std::size_t>(i)] = value;
  ints_[static_cast<std::size_t>(i)] = static_cast<int>(value);
  dampVelocity_[static_cast<std::size_t>(i)] = 0;
}
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
  DampFloat(ParamIndex(name, ParameterType::Float), value, dampTime, deltaTime);
}
void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
  DampFloat(ParamIndex(id, ParameterType::Float, {}), value, dampTime, deltaTime);
}
// SmoothDamp keeps its speed in dampVelocity_ between calls, so the value glides only if this is
// called again each frame. A dampTime of 0 or less sets it at once.
void Animator::DampFloat(int i, float value, float dampTime, float deltaTime) {
  if (i < 0) return;
  const auto k = static_cast<std::size_t>(i);
  if (dampTime <= 0) {
    floats_[k] = value;
    dampVelocity_[k] = 0;
  } else {
    floats_[k] = Mathf::SmoothDamp(floats_[k], value, dampVelocity_[k], dampTime, Mathf::Infinity, deltaTime);
  }
  ints_[k] = static_cast<int>(floats_[k]);
}
float Animator::GetFloat(std::string_view name) const { return ReadFloat(ParamIndex(name, ParameterType::Float)); }
float Animator::GetFloat(int id) const { return ReadFloat(ParamIndex(id, ParameterType::Float, {})); }
float Animator::ReadFloat(int i) const {
  if (i < 0) return 0;
  const auto k = static_cast<std::size_t>(i);
  return ReadNumber(controller_->parameters[k], floats_[k], ints_[k]);
}
void Animator::SetInteger(std::string_view name, int value) {
  const int i = ParamIndex(name, ParameterType::Int);
  if (i >= 0) {
    ints_[static_cast<std::size_t>(i)] = value;
    floats_[static_cast<std::size_t>(i)] = static_cast<float>(value);
  }
}
void Animator::SetInteger(int id, int value) {
  const int i = ParamIndex(id, ParameterType::Int, {});
  if (i >= 0) {
    ints_[static_cast<std::size_t>(i)] = value;
    floats_[static_cast<std::size_t>(i)] = static_cast<float>(value);
  }
}
int Animator::GetInteger(std::string_view name) const {
  const int i = ParamIndex(name, ParameterType::Int);
  return i < 0 ? 0 : ints_[static_cast<std::size_t>(i)];
}
int Animator::GetInteger(int id) const {
  const int i = ParamIndex(id, ParameterType::Int, {});
  return i < 0 ? 0 : ints_[static_cast<std::size_t>(i)];
}
// Can also set or clear a trigger, as ParamIndex accepts one where a Bool is asked for.
void Animator::SetBool(std::string_view name, bool value) {
  const int i = ParamIndex(name, ParameterType::Bool);
  if (i >= 0) bools_[static_cast<std::size_t>(i)] = value;
}
void Animator::SetBool(int id, bool value) {
  const int i = ParamIndex(id, ParameterType::Bool, {});
  if (i >= 0) bools_[static_cast<std::size_t>(i)] = value;
}
bool Animator::GetBool(std::string_view name) const {
  const int i = ParamIndex(name, ParameterType::Bool);
  return i >= 0 && bools_[static_cast<std::size_t>(i)];
}
bool Animator::GetBool(int id) const {
  const int i = ParamIndex(id, ParameterType::Bool, {});
  return i >= 0 && bools_[static_cast<std::size_t>(i)];
}
// The trigger stays set until a transition that tests it is taken, ResetTrigger or SetBool clears
// it, or Rebind restarts the parameters.
void Animator::SetTrigger(std::string_view name) {
  const int i = ParamIndex(name, ParameterType::Trigger);
  if (i >= 0) bools_[static_cast<std::size_t>(i)] = true;
}
void Animator::SetTrigger(int id) {
  const int i = ParamIndex(id, ParameterType::Trigger, {});
  if (i >= 0) bools_[static_cast<std::size_t>(i)] = true;
}
void Animator::ResetTrigger(std::string_view name) {
  const int i = ParamIndex(name, ParameterType::Trigger);
  if (i >= 0) bools_[static_cast<std::size_t>(i)] = false;
}
void Animator::ResetTrigger(int id) {
  const int i = ParamIndex(id, ParameterType::Trigger, {});
  if (i >= 0) bools_[static_cast<std::size_t>(i)] = false;
}

// ---- layers and state queries ----

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

int Animator::GetLayerIndex(std::string_view layerName) const {
  if (!controller_) return -1;
  for (std::size_t i = 0; i < controller_->layers.size(); ++i)
    if (controller_->layers[i].name == layerName) return static_cast<int>(i);
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || layer >= layerCount()) return 0;
  return layers_[static_cast<std::size_t>(layer)].weight;
}

// A layer at weight 0 still runs its states and hooks, but adds nothing to the pose and fires no
// clip events.
void Animator::SetLayerWeight(int layer, float weight) {
  if (layer < 0 || layer >= layerCount()) {
    Warn(fmt::format("there is no layer {0}", layer));
    return;
  }
  // The base layer always plays in full.
  if (layer > 0) layers_[static_cast<std::size_t>(layer)].weight = Mathf::Clamp01(weight);
}

// Takes the time as an argument because hooks are also told about a state being entered or just
// left, whose time is not the current state's. A state of -1 gives the default info.
AnimatorStateInfo Animator::InfoFor(int layer, int state, float time) const {
  AnimatorStateInfo info;
  if (state < 0) return info;
  const AnimatorState& s = controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  info.shortNameHash = s.nameHash;
  info.fullPathHash = s.fullPathHash;
  info.tagHash = s.tagHash;
  info.normalizedTime = time;
  info.length = StateLength(layer, state);
  info.speed = s.speed;
  info.speedMultiplier = 1;
  if (s.speedParameter >= 0) {
    const auto k = static_cast<std::size_t>(s.speedParameter);
    info.speedMultiplier = ReadNumber(controller_->parameters[k], floats_[k], ints_[k]);
  }
  if (s.motion >= 0) {
    const int clip = FirstClip(layer, s.motion);
    info.loop = clip >= 0 && controller_->clips[static_cast<std::size_t>(clip)]->loop;
  }
  return info;
}

// The clip MotionWeights lists first, found without listing: down each tree through the first child
// with weight that holds one. State hooks ask for it every update.
int Animator::FirstClip(int layer, int motion) const {
  const Motion& m = controller_->layers[static_cast<std::size_t>(layer)].motions[static_cast<std::size_t>(motion)];
  if (m.kind == Motion::Kind::Clip) return m.clip;
  // A fixed table on the stack avoids an allocation per node, so a node may have at most
  // kMaxChildren children.
  float w[kMaxChildren];
  ChildWeights(m, w);
  for (std::size_t i = 0; i < m.children.size(); ++i)
    if (w[i] > 0)
      if (const int clip = FirstClip(layer, m.children[i].motion); clip >= 0) return clip;
  return -1;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const LayerRun& r = layers_[static_cast<std::size_t>(layer)];
  return InfoFor(layer, r.current, r.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  const LayerRun& r = layers_[static_cast<std::size_t>(layer)];
  return InfoFor(layer, r.next, r.nextTime);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[static_cast<std::size_t>(layer)].next >= 0;
}

// Weighs only the current state, as if it played alone: during a transition its clips still add up
// to 1.
std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
  std::vector<AnimatorClipInfo> out;
  if (layer < 0 || layer >= layerCount()) return out;
  const LayerRun& r = layers_[static_cast<std::size_t>(layer)];
  if (r.current < 0) return out;
  const AnimatorState& s =
      controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(r.current)];
  if (s.motion < 0) return out;
  std::vector<Contribution> parts;
  MotionWeights(layer, s.motion, 1, r.time, 1, parts);
  for (const auto& p : parts)
    if (p.weight > 0) out.push_back({controller_->clips[static_cast<std::size_t>(p.clip)], p.weight});
  return out;
}

// Null when there is no avatar, the bone was not found at binding, or its object has gone since.
Transform* Animator::GetBoneTransform(HumanBone bone) const {
  const int h = static_cast<int>(bone);
  if (h < 0 || h >= kHumanBoneCount) return nullptr;
  const int b = humanBound_[static_cast<std::size_t>(h)];
  return b >= 0 ? bound_[static_cast<std::size_t>(b)].Get() : nullptr;
}

// ---- motions ----

void Animator::ChildWeights(const Motion& m, float* w) const {
  auto value = [&](int p) {
    const auto k = static_cast<std::size_t>(p);
    return ReadNumber(controller_->parameters[k], floats_[k], ints_[k]);
  };
  const auto& ch = m.children;
  const std::size_t n = ch.size();
  std::fill(w, w + n, 0.0f);
  if (m.kind == Motion::Kind::Blend1D) {
    const float x = value(m.parameterX);
    // Outside the range the end child plays alone; thresholds must be in rising order.
    if (x <= ch.front().threshold) {
      w[0] = 1;
    } else if (x >= ch.back().threshold) {
      w[n - 1] = 1;
    } else {
      for (std::size_t i = 0; i + 1 < n; ++i)
        if (x < ch[i + 1].threshold) {
          // The search stops at the first child above x, so x is not below child i and the divisor
          // is above zero even when thresholds repeat. With thresholds 0, 2 and 6 and x = 3, t =
          // (3 - 2) / (6 - 2) = 0.25, so the weights are 0, 0.75 and 0.25.
          const float t = (x - ch[i].threshold) / (ch[i + 1].threshold - ch[i].threshold);
          w[i] = 1 - t;
          w[i + 1] = t;
          break;
        }
    }
    return;
  }
  // Freeform cartesian: gradient bands between every pair of children.
  const Vector2 p{value(m.parameterX), value(m.parameterY)};
  float total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    float wi = 1;
    for (std::size_t j = 0; j < n && wi > 0; ++j) {
      if (i == j) continue;
      // Each pair gives a factor that is 1 at child i and falls to 0 at child j; the smallest
      // counts. With children at (0, 0), (2, 0) and (0, 2) and p at (0.5, 0), the first gets
      // min(0.75, 1) = 0.75, the second min(0.25, 0.625) = 0.25 and the third 0. Positions must
      // differ, as their distance is the divisor.
      const Vector2 ij = ch[j].position - ch[i].position;
      wi = std::min(wi, Mathf::Clamp01(1 - Vector2::Dot(p - ch[i].position, ij) / ij.SqrMagnitude()));
    }
    w[i] = wi;
    total += wi;
  }
  if (total > 0) {
    for (std::size_t i = 0; i < n; ++i) w[i] /= total;
    return;
  }
  // When no child got any weight, the closest plays alone, so the weights still add up to 1.
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((ch[i].position - p).SqrMagnitude() < (ch[nearest].position - p).SqrMagnitude()) nearest = i;
  w[nearest] = 1;
}

// Appends one entry per clip with weight, multiplying weights on the way down; out is not cleared,
// so Contributions can add two states to one list. The whole tree shares normalizedTime: at 0.5, a
// 1 s clip stands at 0.5 s and a 2 s clip at 1 s.
void Animator::MotionWeights(int layer, int motion, float weight, float normalizedTime, float rate,
                             std::vector<Contribution>& out) const {
  const Motion& m = controller_->layers[static_cast<std::size_t>(layer)].motions[static_cast<std::size_t>(motion)];
  if (m.kind == Motion::Kind::Clip) {
    const auto& clip = *controller_->clips[static_cast<std::size_t>(m.clip)];
    out.push_back({m.clip, normalizedTime * clip.length, weight, rate});
    return;
  }
  float w[kMaxChildren], len[kMaxChildren];
  ChildWeights(m, w);
  float treeLength = 0;
  for (std::size_t i = 0; i < m.children.size(); ++i)
    if (w[i] > 0) {
      // Set only for children with weight; the loop below skips the others and so reads no unset
      // entry.
      len[i] = MotionLength(layer, m.children[i].motion);
      treeLength += w[i] * len[i];
    }
  // Children play in step: each runs at the pace that fits its length into the tree's.
  for (std::size_t i = 0; i < m.children.size(); ++i) {
    // Children of 1 s and 0.5 s at equal weight make a tree of 0.75 s, so their rates are 1.33 and
    // 0.67 and both finish a pass together. Root motion uses this rate.
    if (w[i] <= 0) continue;
    MotionWeights(layer, m.children[i].motion, weight * w[i], normalizedTime,
                  treeLength > 0 ? rate * len[i] / treeLength : rate, out);
  }
}

// Seconds at speed 1. A tree's length follows its parameters and can change between updates, while
// state times, kept as fractions of a pass, hold their place.
float Animator::MotionLength(int layer, int motion) const {
  const Motion& m = controller_->layers[static_cast<std::size_t>(layer)].motions[static_cast<std::size_t>(motion)];
  if (m.kind == Motion::Kind::Clip) return controller_->clips[static_cast<std::size_t>(m.clip)]->length;
  // A tree lasts the weighted mean of its children.
  float w[kMaxChildren];
  ChildWeights(m, w);
  float len = 0;
  for (std::size_t i = 0; i < m.children.size(); ++i)
    if (w[i] > 0) len += w[i] * MotionLength(layer, m.children[i].motion);
  return len;
}

float Animator::StateSpeed(int layer, int state) const {
  const AnimatorState& s = controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  float v = s.speed;
  if (s.speedParameter >= 0) {
    const auto k = static_cast<std::size_t>(s.speedParameter);
    v *= ReadNumber(controller_->parameters[k], floats_[k], ints_[k]);
  }
  return v;
}

// The time one pass takes at the state's speed, with 1 s assumed for a state without motion. The
// sign does not matter: 2 s at speed -4 gives 0.5 s. Near zero the speed is left out, to avoid
// dividing by it.
float Animator::StateLength(int layer, int state) const {
  const AnimatorState& s = controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  const float len = s.motion >= 0 ? MotionLength(layer, s.motion) : 1.0f;
  const float v = std::fabs(StateSpeed(layer, state));
  return v > 1e-6f ? len / v : len;
}

// ---- transitions ----

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // All conditions must hold, and an empty list holds too; TryTransitions tests for that case
  // itself.
  for (const auto& c : t.conditions) {
    const auto k = static_cast<std::size_t>(c.parameter);
    const float v = ReadNumber(controller_->parameters[k], floats_[k], ints_[k]);
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = bools_[k];
        break;
      case ConditionMode::IfNot:
        ok = !bools_[k];
        break;
      case ConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case ConditionMode::Less:
        ok = v < c.threshold;
        break;
      case ConditionMode::Equals:
        // Both sides are whole numbers: a Float parameter at 2.9 equals a threshold of 2.5, since
        // each is cut to 2.
        ok = ints_[k] == static_cast<int>(c.threshold);
        break;
      case ConditionMode::NotEqual:
        ok = ints_[k] != static_cast<int>(c.threshold);
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Clears triggers but not Bools. A second call for the same transition changes nothing.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
  for (const auto& c : t.conditions)
    if (controller_->parameters[static_cast<std::size_t>(c.parameter)].type == ParameterType::Trigger)
      bools_[static_cast<std::size_t>(c.parameter)] = false;
}

// Finds where a state lands when it leaves its machine. The first exit whose conditions hold names
// a state, or a machine to exit in turn, and the loop climbs on. With no fitting exit, the parent
// machine's entry state is used. On reaching machine 0, or after 32 rounds of machines that lead
// to each other, the answer is the layer's default state.
int Animator::ResolveExit(int layer, int machine) {
  const AnimatorLayer& L = controller_->layers[static_cast<std::size_t>(layer)];
  for (int guard = 0; guard < 32 && machine > 0; ++guard) {
    const StateMachine& m = L.machines[static_cast<std::size_t>(machine)];
    const AnimatorTransition* taken = nullptr;
    for (const auto& t : m.exits)
      if (ConditionsHold(t)) {
        taken = &t;
        break;
      }
    if (!taken) return L.machines[static_cast<std::size_t>(m.parent)].entry;
    ConsumeTriggers(*taken);
    if (taken->destination >= 0) return taken->destination;
    machine = taken->exitMachine;
  }
  return L.defaultState;
}

// Takes at most one transition per call. Any-state transitions are tried even during a running
// transition, the current state's own only when none is running. Within a list the first that fits
// is taken, so order decides.
bool Animator::TryTransitions(int li) {
  LayerRun& r = layers_[static_cast<std::size_t>(li)];
  const AnimatorLayer& L = controller_->layers[static_cast<std::size_t>(li)];
  if (r.current < 0) return false;
  const AnimatorState& cur = L.states[static_cast<std::size_t>(r.current)];
  // Any-state transitions first, from the outermost machine in; they may cut a transition short.
  int chain[kMaxChain];
  // The chain is gathered from the inside out and then read backwards, which gives outer machines
  // the first word.
  int depth = 0;
  for (int m = cur.machine; m >= 0 && depth < kMaxChain; m = L.machines[static_cast<std::size_t>(m)].parent)
    chain[depth++] = m;
  for (int d = depth - 1; d >= 0; --d)
    for (const auto& t : L.machines[static_cast<std::size_t>(chain[d])].anyState) {
      // Never into what already plays: the state, or the machine it leads into.
      if (t.destination == r.current || t.destination == r.next) continue;
      if (t.destinationMachine >= 0 &&
          (InMachine(li, r.current, t.destinationMachine) || InMachine(li, r.next, t.destinationMachine)))
        continue;
      if (!ConditionsHold(t)) continue;
      // A layer holds only two states, so the incoming one becomes current at once and the new
      // transition starts from there.
      if (r.next >= 0) FinishTransition(li);
      StartTransition(li, t, t.destination);
      return true;
    }
  if (r.next >= 0) return false;
  const float frac = r.time - std::floor(r.time);
  for (const auto& t : cur.transitions) {
    if (t.hasExitTime) {
      // An exit time below 1 is a point within a pass, and counts as reached once a whole pass has
      // gone by: for 0.75, a time of 0.5 waits while 0.8 and 1.1 go. From 1 up it counts passes
      // since the start, so 2.5 waits for two and a half.
      const bool reached = t.exitTime >= 1 ? r.time >= t.exitTime : (frac >= t.exitTime || r.time >= 1);
      if (!reached) continue;
    } else if (t.conditions.empty()) {
      continue;  // nothing would ever hold it back
    }
    if (!ConditionsHold(t)) continue;
    int dest = t.destination;
    // Spent before ResolveExit looks at the machine's exits, so the trigger that let the state
    // leave cannot also choose the exit.
    ConsumeTriggers(t);
    if (dest < 0) dest = ResolveExit(li, t.exitMachine);
    StartTransition(li, t, dest);
    return true;
  }
  return false;
}

bool Animator::InMachine(int li, int state, int machine) const {
  if (state < 0) return false;
  const AnimatorLayer& L = controller_->layers[static_cast<std::size_t>(li)];
  for (int m = L.states[static_cast<std::size_t>(state)].machine; m >= 0;
       m = L.machines[static_cast<std::size_t>(m)].parent)
    if (m == machine) return true;
  return false;
}

// Both chains are listed outermost first, so machines that stay active form a common start and
// hear nothing. From 0, 2, 5 to 0, 3 the common length is 1: 5 and 2 exit, inner first, then 3
// enters. A from of -1 gives an empty chain, so the first start only enters machines.
void Animator::ChangeMachines(int li, int from, int to) {
  const AnimatorLayer& L = controller_->layers[static_cast<std::size_t>(li)];
  LayerRun& r = layers_[static_cast<std::size_t>(li)];
  auto chainOf = [&](int state, int* out) {
    int n = 0;
    if (state < 0) return 0;
    for (int m = L.states[static_cast<std::size_t>(state)].machine; m >= 0 && n < kMaxChain;
         m = L.machines[static_cast<std::size_t>(m)].parent)
      out[n++] = m;
    std::reverse(out, out + n);
    return n;
  };
  int a[kMaxChain], b[kMaxChain];
  const int na = chainOf(from, a), nb = chainOf(to, b);
  int common = 0;
  while (common < na && common < nb && a[common] == b[common]) ++common;
  for (int i = na - 1; i >= common; --i)
    for (StateBehaviour* sb : r.machineBehaviours[static_cast<std::size_t>(a[i])])
      sb->OnStateMachineExit(*this, L.machines[static_cast<std::size_t>(a[i])].fullPathHash);
  for (int i = common; i < nb; ++i)
    for (StateBehaviour* sb : r.machineBehaviours[static_cast<std::size_t>(b[i])])
      sb->OnStateMachineEnter(*this, L.machines[static_cast<std::size_t>(b[i])].fullPathHash);
}

// The length is worked out while the old state is still current, and next is set before
// OnStateEnter runs, so a hook that asks finds the layer in transition. A negative destination
// does nothing.
void Animator::StartTransition(int li, const AnimatorTransition& t, int destination) {
  LayerRun& r = layers_[static_cast<std::size_t>(li)];
  if (destination < 0) return;
  ConsumeTriggers(t);
  // Without fixedDuration the duration is a share of the current state's length: 0.25 of a 2 s
  // state is 0.5 s.
  r.duration = t.fixedDuration ? t.duration : t.duration * StateLength(li, r.current);
  r.elapsed = 0;
  ChangeMachines(li, r.current, destination);
  r.next = destination;
  r.nextTime = t.offset;
  for (StateBehaviour* sb : r.stateBehaviours[static_cast<std::size_t>(destination)])
    sb->OnStateEnter(*this, InfoFor(li, destination, r.nextTime), li);
  // A transition without length completes here, after its enter hooks; the exit hooks follow from
  // the queue in AdvanceLayer.
  if (r.duration <= 0) FinishTransition(li);
}

void Animator::CompleteSwitch(int li) {
  LayerRun& r = layers_[static_cast<std::size_t>(li)];
  r.current = r.next;
  // The new state keeps the time it gained while fading in, so its motion does not jump back.
  r.time = r.nextTime;
  r.next = -1;
  r.elapsed = r.duration = 0;
}

void Animator::FinishTransition(int li) {
  LayerRun& r = layers_[static_cast<std::size_t>(li)];
  if (r.next < 0) return;
  // Queued with the time the state had reached, because exit hooks run after the update hooks.
  pendingExits_.push_back({r.current, r.time});
  CompleteSwitch(li);
}

// ---- the update ----

void Animator::FireEvents(int li, int state, float from, float to) {
  // The span includes from and excludes to, so an event exactly at the end fires in the next
  // update and not twice. A paused or backwards state fires nothing.
  if (to <= from) return;
  const AnimatorState& s = controller_->layers[static_cast<std::size_t>(li)].states[static_cast<std::size_t>(state)];
  if (s.motion < 0) return;
  // Most updates pass no event of any clip the state may play: tell that without weighing the blend.
  if (!std::isfinite(to)) return;
  const auto& times = eventTimes_[static_cast<std::size_t>(li)][static_cast<std::size_t>(state)];
  // Passes are counted from the one the update started in; a huge step still speaks at most
  // kMaxPasses times.
  const double base = std::floor(static_cast<double>(from));
  bool any = false;
  // With from 1.9, to 2.1 and an event at 0.05, base is 1: pass 0 gives 1.05, too early, and pass
  // 1 gives 2.05, inside the span. Clips are treated as looping here; one that does not loop is
  // sorted out below.
  for (int k = 0; k <= kMaxPasses && base + k <= to && !any; ++k)
    for (float t : times) {
      const double at = base + k + t;
      if (at >= from && at < to) {
        any = true;
        break;
      }
    }
  if (!any) return;
  // Only the heaviest clip of a blend speaks, so a walk-run mix does not step twice.
  eventScratch_.clear();
  MotionWeights(li, s.motion, 1, from, 1, eventScratch_);
  const Contribution* best = nullptr;
  for (const auto& c : eventScratch_)
    if (!best || c.weight > best->weight) best = &c;
  if (!best) return;
  const AnimationClip& clip = *controller_->clips[static_cast<std::size_t>(best->clip)];
  if (clip.events.empty()) return;
  const AnimationEventHandlers* handlers = nullptr;
  bool looked = false;
  // A clip that does not loop has one pass, the first.
  const double first = clip.loop ? base : 0.0;
  const int passes = clip.loop ? kMaxPasses : 0;
  for (int k = 0; k <= passes && first + k <= to; ++k)
    for (const auto& e : clip.events) {
      const double at = first + k + e.time;
      if (at < from || at >= to) continue;
      if (!looked) {
        // Looked up once, and only when an event is due.
        handlers = gameObject()->GetComponent<AnimationEventHandlers>();
        looked = true;
      }
      if (!(handlers && handlers->Dispatch(e))) Warn("no handler for the clip event \"" + e.functionName + "\"");
      // The handler may have destroyed the animator or taken its controller away, and the clip
      // being read belongs to that controller.
      if (!IsAlive() || !controller_) return;
    }
}

// One layer's update in a fixed order: first enter, times, transitions, update hooks, exit hooks,
// clip events. Times are fractions of a pass, so 1.5 is half-way through the second.
void Animator::AdvanceLayer(int li, float dt) {
  LayerRun& r = layers_[static_cast<std::size_t>(li)];
  if (r.current < 0) return;
  // The default state's enter hooks wait for the first step, so they do not run while the animator
  // is being bound.
  if (!r.entered) {
    r.entered = true;
    ChangeMachines(li, -1, r.current);
    for (StateBehaviour* sb : r.stateBehaviours[static_cast<std::size_t>(r.current)])
      sb->OnStateEnter(*this, InfoFor(li, r.current, r.time), li);
  }
  // Copies of what played and over which span: the transitions below may change current and next,
  // yet the events must come from the states that ran.
  const int playing = r.current;
  const float playFrom = r.time;
  // Seconds become a fraction of a pass: 0.1 s at speed 2 on a 0.5 s motion adds 0.4. The lower
  // bound avoids dividing by a zero length.
  r.time += dt * StateSpeed(li, r.current) / std::max(1e-6f, MotionLengthOf(li, r.current));
  const float playTo = r.time;
  const int nextPlaying = r.next;
  const float nextFrom = r.nextTime;
  if (r.next >= 0) {
    r.nextTime += dt * StateSpeed(li, r.next) / std::max(1e-6f, MotionLengthOf(li, r.next));
    r.elapsed += dt;
  }
  const float nextTo = r.nextTime;
  // All layers share this queue, so it must be empty before this layer's first FinishTransition.
  pendingExits_.clear();
  // Finishing first lets the new state start its own transition in the same update.
  if (r.next >= 0 && r.elapsed >= r.duration) FinishTransition(li);
  TryTransitions(li);

  // Hooks: enters came with the transitions; now the steps of what plays, then the exits.
  for (StateBehaviour* sb : r.stateBehaviours[static_cast<std::size_t>(r.current)])
    sb->OnStateUpdate(*this, InfoFor(li, r.current, r.time), li);
  if (r.next >= 0)
    for (StateBehaviour* sb : r.stateBehaviours[static_cast<std::size_t>(r.next)])
      sb->OnStateUpdate(*this, InfoFor(li, r.next, r.nextTime), li);
  for (const auto& e : pendingExits_)
    for (StateBehaviour* sb : r.stateBehaviours[static_cast<std::size_t>(e.state)])
      sb->OnStateExit(*this, InfoFor(li, e.state, e.time), li);

  if (li > 0 && r.weight <= 0) return;
  FireEvents(li, playing, playFrom, playTo);
  if (nextPlaying >= 0 && IsAlive() && controller_) FireEvents(li, nextPlaying, nextFrom, nextTo);
}

// Leaves the speed out, unlike StateLength, because AdvanceLayer multiplies by it.
float Animator::MotionLengthOf(int li, int state) const {
  const int m = controller_->layers[static_cast<std::size_t>(li)].states[static_cast<std::size_t>(state)].motion;
  return m >= 0 ? MotionLength(li, m) : 1.0f;
}

// Splits the weight between the two states of a transition: 0.1 s into one of 0.4 s, t is 0.25, so
// the current state's clips share 0.75 and the next one's 0.25. A state without motion adds
// nothing, so the list may stay empty.
void Animator::Contributions(int li, std::vector<Contribution>& out) const {
  out.clear();
  const LayerRun& r = layers_[static_cast<std::size_t>(li)];
  if (r.current < 0) return;
  const float t = r.next >= 0 && r.duration > 0 ? Mathf::Clamp01(r.elapsed / r.duration) : 0.0f;
  const auto& states = controller_->layers[static_cast<std::size_t>(li)].states;
  const auto& cur = states[static_cast<std::size_t>(r.current)];
  if (cur.motion >= 0 && t < 1) MotionWeights(li, cur.motion, 1 - t, r.time, StateSpeed(li, r.current), out);
  if (r.next >= 0) {
    const auto& nxt = states[static_cast<std::size_t>(r.next)];
    if (nxt.motion >= 0 && t > 0) MotionWeights(li, nxt.motion, t, r.nextTime, StateSpeed(li, r.next), out);
  }
}

bool Animator::IsVisible() const { return IsVisible(AnimationSystem::CurrentViews()); }

bool Animator::IsVisible(const std::vector<CameraView>& views) const {
  // An animator that had no renderers at binding is not visible, so it is culled in every mode but
  // AlwaysAnimate.
  if (views.empty() || renderLayers_.empty()) return false;
  bool anyDrawn = false;
  for (const auto& r : renderers_)
    if (const Renderer* renderer = r.Get(); renderer && renderer->IsActiveAndEnabled()) {
      anyDrawn = true;
      break;
    }
  if (!anyDrawn) return false;
  // One box for the whole body, as the renderers' boxes would give, so a crowd is cheap to cull.
  const Bounds box = TransformBounds(transform()->LocalToWorldMatrix(), localVisual_);
  for (const CameraView& v : views) {
    if (!v.frustum.Intersects(box)) continue;
    for (int layer : renderLayers_) {
      if (!v.camera->CullingMask().Contains(layer)) continue;
      float distance;
      // The distance goes to the nearest part of the box: straight from the eye for spherical
      // culling, else as depth along the view direction.
      if (v.camera->LayerCullSpherical()) {
        distance = std::sqrt(box.SqrDistance(v.eye));
      } else {
        const Vector3 f = v.forward;
        // Half the box's size along the view direction. Looking along z at a box centred 50 ahead
        // with extents.z of 1, the distance comes to 49.
        const float reach =
            std::fabs(f.x) * box.extents.x + std::fabs(f.y) * box.extents.y + std::fabs(f.z) * box.extents.z;
        distance = Vector3::Dot(box.center - v.eye, f) - reach;
      }
      if (distance <= v.camera->CullDistanceOfLayer(layer)) return true;
    }
  }
  return false;
}

// Culls first, then runs states and hooks, then root motion, pose and IK. With views null, the
// cameras are collected for this animator alone.
void Animator::Step(float deltaTime, const std::vector<CameraView>* views) {
  if (!isInitialized()) return;
  const float dt = deltaTime * speed;
  bool writePose = true;
  if (cullingMode != AnimatorCullingMode::AlwaysAnimate && !(views ? IsVisible(*views) : IsVisible()))
    writePose = false;
  poseWritten_ = writePose;
  // CullCompletely stops time as well; the other culled mode goes on with states, events and root
  // motion and leaves out only the pose and IK.
  if (!writePose && cullingMode == AnimatorCullingMode::CullCompletely) return;
  // Turns null if a hook destroys this object; members must not be touched after that.
  Ref<Animator> self(this);
  // Transitions, state hooks and clip events, layer by layer.
  for (int li = 0; li < layerCount(); ++li) {
    AdvanceLayer(li, dt);
    if (!self || !isInitialized()) return;
  }

  // What each layer plays now, for the root motion and the pose.
  parts_.resize(layers_.size());
  // Without a pose only the base layer's clips are needed, for root motion.
  for (int li = 0; li < (writePose ? layerCount() : 1); ++li) Contributions(li, parts_[static_cast<std::size_t>(li)]);

  // Root motion comes from the base layer.
  Vector3 local;
  float yaw = 0;
  for (const auto& c : parts_[0]) {
    const AnimationClip& clip = *controller_->clips[static_cast<std::size_t>(c.clip)];
    // Clips at 2 and 4 units a second, half weight each and at rate 1, move the root 0.3 units in
    // 0.1 s.
    local += clip.rootVelocity * (c.weight * c.speed * dt);
    yaw += clip.rootYawRate * c.weight * c.speed * dt;
  }
  Transform* tr = transform();
  const Quaternion rot = tr->Rotation();
  deltaPosition_ = rot * local;
  deltaRotation_ = Quaternion::AngleAxis(yaw, Vector3::Up());
  rootPosition_ = tr->Position() + deltaPosition_;
  rootRotation_ = rot * deltaRotation_;
  // Divides by deltaTime, not dt, so the animator's speed shows in the velocity; a zero step gives
  // zero.
  velocity_ = deltaTime > 0 ? deltaPosition_ / deltaTime : Vector3{};
  AnimatorMoveReceiver* receiver = nullptr;
  // The first enabled receiver takes over the root motion: nothing is moved here then, and the
  // values set above are ready before its hook runs.
  for (const auto& c : gameObject()->Components())
    if (auto* r = dynamic_cast<AnimatorMoveReceiver*>(c.get()); r && c->IsActiveAndEnabled()) {
      receiver = r;
      break;
    }
  if (receiver) {
    receiver->OnAnimatorMove();
    if (!self) return;
  } else if (applyRootMotion) {
    tr->SetPositionAndRotation(rootPosition_, rootRotation_);
  }

  if (!writePose) return;
  ApplyPose();
  // IK runs after the whole pose is written, because it corrects the bones from where they ended
  // up.
  for (int li = 0; li < layerCount() && self; ++li)
    if (controller_->layers[static_cast<std::size_t>(li)].ikPass) RunIK(li);
}

// Blends rotations relative to rest, so identity means the rest pose. Each layer is first mixed
// from its clips, then laid over those below, and only the finished pose is written to the
// transforms.
void Animator::ApplyPose() {
  // Blending scratch, shared by every animator so it stays in cache: nothing a pose calls out to
  // runs before the pose is written.
  static thread_local std::vector<Quaternion> poseScratch, layerScratch;
  static thread_local std::vector<float> coverScratch;
  if (poseScratch.size() < bound_.size()) {
    poseScratch.resize(bound_.size());
    layerScratch.resize(bound_.size());
    coverScratch.resize(bound_.size());
  }
  Quaternion* const pose = poseScratch.data();
  Quaternion* const layerPose = layerScratch.data();
  float* const layerCover = coverScratch.data();
  for (auto& p : properties_) p.sum = p.weight = 0;
  for (int li = 0; li < layerCount(); ++li) {
    const float lw = layers_[static_cast<std::size_t>(li)].weight;
    if (li > 0 && lw <= 0) continue;
    const auto& contributions = parts_[static_cast<std::size_t>(li)];
    // An empty base state holds the rest pose, so the IK pass never builds on its own last result.
    if (contributions.empty() && li > 0) continue;
    float total = 0;
    const auto& mask = layerMasks_[static_cast<std::size_t>(li)];
    // Clearing written_ is enough, as every bone a track is bound to is in that list.
    for (int b : written_) {
      layerPose[b] = {0, 0, 0, 0};
      layerCover[b] = 0;
    }
    for (const auto& c : contributions) {
      const auto ci = static_cast<std::size_t>(c.clip);
      const AnimationClip& clip = *controller_->clips[ci];
      const float lt = clip.LocalTime(c.seconds);
      const auto& tracks = trackBinding_[ci];
      for (std::size_t k = 0; k < tracks.size(); ++k) {
        const int b = tracks[k];
        if (b < 0) continue;
        const auto bi = static_cast<std::size_t>(b);
        if (li > 0 && mask[bi] <= 0) continue;  // masked out: not worth sampling
        AddAligned(layerPose[bi], clip.SampleTrack(k, lt), c.weight);
        layerCover[bi] += c.weight;
      }
      const auto& curves = curveBinding_[ci];
      for (std::size_t k = 0; k < curves.size(); ++k)
        if (curves[k] >= 0) {
          auto& p = properties_[static_cast<std::size_t>(curves[k])];
          // Curves are averaged over the layers, not laid over each other: 0 from the base at
          // weight 1 and 1 from a layer at weight 0.5 give 0.5 / 1.5, about 0.33.
          const float w = c.weight * (li == 0 ? 1.0f : lw);
          p.sum += clip.curves[k].Evaluate(lt) * w;
          p.weight += w;
        }
      total += c.weight;
    }
    const bool additive = controller_->layers[static_cast<std::size_t>(li)].additive;
    for (const int bi : written_) {
      const auto b = static_cast<std::size_t>(bi);
      if (li > 0 && mask[b] <= 0) continue;
      // Clips that leave a bone alone hold it at rest.
      Quaternion q = layerPose[b];
      // If a clip at 0.6 moves the bone and one at 0.4 does not, identity is added at 0.4;
      // otherwise normalizing would give the first clip in full.
      if (total - layerCover[b] > 1e-6f) AddAligned(q, Quaternion::Identity(), total - layerCover[b]);
      q = layerCover[b] > 0 ? FastNormalize(q) : Quaternion::Identity();
      // Layer 0 fills the pose outright, ignoring its weight, mask and additive flag. The layers
      // above build on what it wrote, so it must go first.
      if (li == 0) {
        pose[b] = q;
      } else if (const float w = lw * mask[b]; w > 0) {
        // Additive turns the bone further by a share of q; otherwise the bone moves that share of
        // the way to q. A layer weight of 0.5 with mask 1 goes half-way.
        pose[b] = additive ? pose[b] * Nlerp(Quaternion::Identity(), q, w) : Nlerp(pose[b], q, w);
      }
    }
  }
  for (std::size_t k = 0; k < poseTargets_.size(); ++k) {
    const PoseTarget& target = poseTargets_[k];
    // Must come before the raw transform pointer is used, as the object may have been destroyed
    // since binding.
    if (!target.life->alive) continue;
    const Quaternion& q = pose[written_[k]];
    target.transform->SetLocalRotation(target.plainRest ? q : target.rest * q);
  }
  // A property that no clip touched this time is not written.
  for (const auto& p : properties_)
    if (p.weight > 0)
      if (GameObject* go = p.object.Get()) ApplyCurveProperty(go, p.property, p.sum / p.weight);
}

// Weights start at 0 for each pass, so a receiver must set them in every OnAnimatorIK; positions
// and rotations are kept. The look-at is solved before the limbs, so arms reach their goals from
// where the turned body puts them.
void Animator::RunIK(int li) {
  for (auto& g : goals_) g.positionWeight = g.rotationWeight = 0;
  hintWeights_.fill(0);
  lookWeights_.fill(0);
  Ref<Animator> self(this);
  for (auto* receiver : gameObject()->GetComponents<AnimatorIKReceiver>()) {
    if (!IsLive(receiver)) continue;
    receiver->OnAnimatorIK(li);
    if (!self) return;
  }
  // Row g belongs to goals_[g], hints_[g] and hintWeights_[g], so the rows must follow the order
  // of AvatarIKGoal and AvatarIKHint.
  static constexpr HumanBone kLimbs[4][3] = {
      {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot},
      {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot},
      {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand},
      {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand}};

  if (lookWeights_[0] > 0) {
    // Spine to head, each bone taking its share of the turn still left.
    const float weight = Mathf::Clamp01(lookWeights_[0]), body = Mathf::Clamp01(lookWeights_[1]),
                head = Mathf::Clamp01(lookWeights_[2]), clamp = Mathf::Clamp01(lookWeights_[4]);
    const int headBone = humanBound_[static_cast<int>(HumanBone::Head)];
    if (headBone >= 0) {
      Transform* headT = bound_[static_cast<std::size_t>(headBone)].Get();
      const Vector3 headFwd = lookForward_[static_cast<std::size_t>(headBone)];
      // Each share is of the turn still left, so the divisors even it out: with full weights the
      // spine takes about a third, the chest half of the remaining two thirds, and the upper chest
      // the rest. Parents must come before children here.
      const std::pair<HumanBone, float> chain[] = {{HumanBone::Spine, body / 3},
                                                   {HumanBone::Chest, body / 2},
                                                   {HumanBone::UpperChest, body},
                                                   {HumanBone::Neck, head / 2},
                                                   {HumanBone::Head, head}};
      // A clamp of 0 allows the full 180 degrees, 0.5 allows 90 and 1 no turn at all.
      const float maxAngle = 180.0f * (1 - clamp);
      for (const auto& [hb, share] : chain) {
        const int b = humanBound_[static_cast<std::size_t>(hb)];
        if (b < 0 || share <= 0) continue;
        Transform* t = bound_[static_cast<std::size_t>(b)].Get();
        // Measured again for each bone, because the turn just made has moved and turned the head.
        const Vector3 fwd = headT->Rotation() * headFwd;
        const Vector3 to = lookPosition_ - headT->Position();
        const Quaternion full = IK::FromTo(fwd, to);
        const Quaternion limited = Quaternion::RotateTowards(Quaternion::Identity(), full, maxAngle);
        t->SetRotation(Nlerp(Quaternion::Identity(), limited, share * weight) * t->Rotation());
      }
    }
  }
  for (std::size_t g = 0; g < 4; ++g) {
    const Goal& goal = goals_[g];
    if (goal.positionWeight <= 0 && goal.rotationWeight <= 0) continue;
    Transform* bones[3];
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      bones[k] = GetBoneTransform(kLimbs[g][k]);
      ok = ok && bones[k];
    }
    if (!ok) continue;
    if (goal.positionWeight > 0)
      IK::SolveTwoBone(*bones[0], *bones[1], *bones[2], goal.position, goal.positionWeight,
                       hintWeights_[g] > 0 ? &hints_[g] : nullptr, hintWeights_[g]);
    // Comes after the position, whose solution turns the bones above and would carry the end bone
    // along.
    if (goal.rotationWeight > 0)
      bones[2]->SetRotation(
          Quaternion::Slerp(bones[2]->Rotation(), goal.rotation, Mathf::Clamp01(goal.rotationWeight)));
  }
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
  lookWeights_ = {weight, bodyWeight, headWeight, eyesWeight, clampWeight};
}
void Animator::SetLookAtPosition(Vector3 position) { lookPosition_ = position; }
// Takes effect only with a position weight above 0, which has to be set anew for every pass.
void Animator::SetIKPosition(AvatarIKGoal goal, Vector3 position) {
  goals_[static_cast<std::size_t>(goal)].position = position;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
  goals_[static_cast<std::size_t>(goal)].positionWeight = Mathf::Clamp01(weight);
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quaternion rotation) {
  goals_[static_cast<std::size_t>(goal)].rotation = rotation;
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
  goals_[static_cast<std::size_t>(goal)].rotationWeight = Mathf::Clamp01(weight);
}
void Animator::SetIKHintPosition(AvatarIKHint hint, Vector3 position) {
  hints_[static_cast<std::size_t>(hint)] = position;
}
void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float weight) {
  hintWeights_[static_cast<std::size_t>(hint)] = Mathf::Clamp01(weight);
}
// Gives the goal last set, not where the hand or foot is now.
Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const { return goals_[static_cast<std::size_t>(goal)].position; }

}  // namespace Engine
