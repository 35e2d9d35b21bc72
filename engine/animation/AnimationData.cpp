/*
 * Reads rigs, clips and animator controllers from JSON text and evaluates the float curves of
 * clips. The three Parse functions turn text into a JSON document and walk it with small typed
 * readers; these carry a Place, so a value that breaks a rule throws AnimationDataError naming the
 * file and the path in it. Controllers need two steps per layer: ReadMachine collects states,
 * machines and motions while queueing transitions and defaults, and the queued names become
 * indices once the layer is complete. The finished data refers to its parts by index into vectors,
 * so reordering those vectors would break it. A throw abandons the object being built, so callers
 * never receive a half-read one.
 */
#include "engine/animation/AnimationData.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"

namespace Engine {

using Json = nlohmann::json;

int AnimatorStringToHash(std::string_view name) {
  // FNV-1a: stable across runs and machines, so ids may be kept in data and tests.
  std::uint32_t h = 2166136261u;
  // Taken as unsigned char so that bytes above 127 are not sign-extended; otherwise names outside
  // ASCII would hash differently where char is signed.
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  // The same 32 bits read as a signed number, so an id may be negative and its sign means nothing.
  return static_cast<int>(h);
}

// Returns the index of the first bone with this name, or -1. The search is linear, which is why
// ParseAvatar keeps a map of its own while reading.
int Avatar::FindBone(std::string_view boneName) const {
  for (std::size_t i = 0; i < bones.size(); ++i)
    if (bones[i].name == boneName) return static_cast<int>(i);
  return -1;
}

// Lists the names a bone answers to: its own first, then the names given in the file for each
// humanoid bone mapped to it, without repeats. `bone` must be a valid index; the -1 that FindBone
// returns for a miss must not be passed in.
std::vector<std::string> Avatar::NamesOf(int bone) const {
  std::vector<std::string> out{bones[static_cast<std::size_t>(bone)].name};
  for (int h = 0; h < kHumanBoneCount; ++h)
    if (humanBones[static_cast<std::size_t>(h)] == bone)
      for (const auto& n : humanNames[static_cast<std::size_t>(h)])
        if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  return out;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameterName) return static_cast<int>(i);
  return -1;
}

// ---- sampling ----

namespace {

// Hermite weights for a cubic through p1..p2 with Catmull-Rom tangents.
template <class T, class Add>
T CatmullRom(const T& p0, const T& p1, const T& p2, const T& p3, float t0, float t1, float t2, float t3, float t,
             Add add) {
  // The times need not be evenly spaced, so each tangent is scaled by this segment's share of the
  // time between its outer keys. With even spacing both factors are 1/2, and halfway through the
  // weights of p0 to p3 are -1/16, 9/16, 9/16 and -1/16, which sum to 1.
  const float span = t2 - t1;
  const float u = span > 0 ? (t - t1) / span : 0.0f;
  // At the first segment the caller passes the same key as p0 and p1, so the factor becomes 1 and
  // the tangent is the plain slope to p2. The last segment works the same way through p2 and p3.
  const float m1 = t2 > t0 ? span / (t2 - t0) : 0.0f;
  const float m2 = t3 > t1 ? span / (t3 - t1) : 0.0f;
  const float u2 = u * u, u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  // p(u) = h00 p1 + h10 m1 (p2 - p0) + h01 p2 + h11 m2 (p3 - p1)
  return add({{h00, p1}, {h10 * m1, p2}, {-h10 * m1, p0}, {h01, p2}, {h11 * m2, p3}, {-h11 * m2, p1}});
}

template <class Key>
std::size_t SegmentOf(const std::vector<Key>& keys, float t) {
  // Finds the first key later than t, so the key before it is the last one at or before t. The
  // keys must rise in time, which ParseClip enforces. A t before the first key gives 0 instead of
  // stepping below it.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  std::size_t i = static_cast<std::size_t>(it - keys.begin());
  return i == 0 ? 0 : i - 1;
}

}  // namespace

float FloatCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  // Outside the keys the curve holds its end values. These two returns also ensure that a
  // following key exists, so i + 1 below stays inside the vector.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const std::size_t i = SegmentOf(keys, time);
  if (property == CurveProperty::Active) return keys[i].value;  // a flag steps, it does not slide
  // The outer neighbours are clamped to the ends, so a curve of two keys works: i0 falls on key 0
  // and i3 on key 1, and the result is a straight line.
  const std::size_t i0 = i == 0 ? 0 : i - 1, i2 = i + 1, i3 = std::min(i + 2, keys.size() - 1);
  using Term = std::pair<float, float>;
  return CatmullRom<float>(keys[i0].value, keys[i].value, keys[i2].value, keys[i3].value, keys[i0].time, keys[i].time,
                           keys[i2].time, keys[i3].time, time,
                           [](std::initializer_list<std::pair<float, float>> terms) {
                             float s = 0;
                             for (const Term& tm : terms) s += tm.first * tm.second;
                             return s;
                           });
}

float AnimationClip::LocalTime(float seconds) const {
  // ParseClip refuses such lengths, but a clip built another way may have one, and there is no
  // range to wrap or clamp into.
  if (length <= 0) return 0;
  if (loop) return Mathf::Repeat(seconds, length);
  // Five seconds into a clip of 2 seconds is time 2 here, the held last pose, and time 1 in a
  // loop.
  return Mathf::Clamp(seconds, 0.0f, length);
}

namespace {

// Catmull-Rom tangents: the slope between the neighbours, one-sided at the ends.
void SetTangents(std::vector<RotationKey>& keys) {
  // A tangent is the change of the four components per second, not a rotation, so it is not of
  // unit length. Differences make sense only once the neighbours are final and in one hemisphere,
  // so this runs after a whole track has been read.
  const std::size_t n = keys.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t lo = i == 0 ? 0 : i - 1, hi = std::min(i + 1, n - 1);
    // A track with one key has itself as both neighbours; dt is 0 and the tangent is left at zero.
    const float dt = keys[hi].time - keys[lo].time;
    const Quaternion& p = keys[lo].value;
    const Quaternion& q = keys[hi].value;
    keys[i].tangent = dt > 0 ? Quaternion{(q.x - p.x) / dt, (q.y - p.y) / dt, (q.z - p.z) / dt, (q.w - p.w) / dt}
                             : Quaternion{0, 0, 0, 0};
  }
}

}  // namespace

// ---- reading ----

namespace {

// Bounds the recursion of ReadMachine and ReadTree, so a deeply nested file fails with a message
// instead of exhausting the stack. Depth counts from 0 and is refused above this value, so 17
// levels pass.
constexpr int kMaxNesting = 16;

// Where in which file a value sits, for error texts. Keys may come from the file (bone names), so
// they are written as a log shows a name from a file.
struct Place {
  // A reference, so the file name must outlive each Place made from it. At returns a longer copy
  // and leaves its own path alone, giving paths such as "/bones/2/parent".
  const std::string& file;
  std::string path;
  Place At(std::string_view key) const { return {file, path + "/" + NameForLog(key)}; }
  Place At(std::size_t index) const { return {file, path + "/" + std::to_string(index)}; }
  // The readers rely on this not returning: they use a pointer or a lookup result straight after
  // the check that may call it.
  [[noreturn]] void Fail(const std::string& what) const {
    throw AnimationDataError(file + ": " + (path.empty() ? "/" : path) + ": " + what);
  }
};

// parse_error derives from exception, so its handler must come first or the byte position would be
// lost. Both become AnimationDataError, so callers need not know the JSON library.
Json ParseText(std::string_view text, const std::string& fileName) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    throw AnimationDataError(fileName + ": at byte " + std::to_string(e.byte) + ": not valid JSON");
  } catch (const Json::exception&) {
    // Numbers too large for a double, and the like.
    throw AnimationDataError(fileName + ": not valid JSON (a value out of range)");
  }
}

// A name from the file inside an error text.
std::string Quoted(std::string_view name) { return "\"" + NameForLog(name) + "\""; }

// Returns its argument, so a check can wrap a lookup in one expression, as Array does too.
const Json& Object(const Json& j, const Place& p) {
  if (!j.is_object()) p.Fail("expected an object");
  return j;
}
const Json& Array(const Json& j, const Place& p) {
  if (!j.is_array()) p.Fail("expected an array");
  return j;
}
// Null means the key is absent. A key whose value is JSON null is found, so most readers then
// refuse it by type; "parent" and "exitTime" test for null themselves and treat it as absent.
const Json* Find(const Json& obj, std::string_view key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}
const Json& Need(const Json& obj, std::string_view key, const Place& p) {
  const Json* v = Find(obj, key);
  if (!v) p.Fail("missing " + Quoted(key));
  return *v;
}
float Number(const Json& j, const Place& p) {
  if (!j.is_number()) p.Fail("expected a number");
  const double d = j.get<double>();
  // The limit also keeps later casts to int within range, for integer parameters and event
  // arguments, as 1e9 is below the largest 32-bit int.
  if (!std::isfinite(d) || std::fabs(d) > 1e9) p.Fail("number out of range");
  return static_cast<float>(d);
}
// The fallback stands in for a missing key only. A value of the wrong type still fails, here and
// in the other Or readers, so a typing mistake is not hidden by a default.
float NumberOr(const Json& obj, std::string_view key, float fallback, const Place& p) {
  const Json* v = Find(obj, key);
  return v ? Number(*v, p.At(key)) : fallback;
}
std::string Text(const Json& j, const Place& p) {
  if (!j.is_string()) p.Fail("expected a string");
  return j.get<std::string>();
}
std::string TextOr(const Json& obj, std::string_view key, std::string fallback, const Place& p) {
  const Json* v = Find(obj, key);
  return v ? Text(*v, p.At(key)) : fallback;
}
bool FlagOr(const Json& obj, std::string_view key, bool fallback, const Place& p) {
  const Json* v = Find(obj, key);
  if (!v) return fallback;
  if (!v->is_boolean()) p.At(key).Fail("expected true or false");
  return v->get<bool>();
}
Vector3 Vec3(const Json& j, const Place& p) {
  if (!j.is_array() || j.size() != 3) p.Fail("expected [x, y, z]");
  return {Number(j[0], p.At(0)), Number(j[1], p.At(1)), Number(j[2], p.At(2))};
}
Vector3 Vec3Or(const Json& obj, std::string_view key, Vector3 fallback, const Place& p) {
  const Json* v = Find(obj, key);
  return v ? Vec3(*v, p.At(key)) : fallback;
}
// A missing key gives an empty list.
std::vector<std::string> Names(const Json& obj, std::string_view key, const Place& p) {
  std::vector<std::string> out;
  const Json* v = Find(obj, key);
  if (!v) return out;
  const Place at = p.At(key);
  Array(*v, at);
  for (std::size_t i = 0; i < v->size(); ++i) out.push_back(Text((*v)[i], at.At(i)));
  return out;
}

// ---- rig ----

}  // namespace

std::shared_ptr<const Avatar> ParseAvatar(std::string_view text, const std::string& fileName) {
  const Json doc = ParseText(text, fileName);
  const Place root{fileName, ""};
  Object(doc, root);
  auto rig = std::make_shared<Avatar>();
  rig->name = TextOr(doc, "name", fileName, root);
  // -1 marks a humanoid bone the rig does not map; 0 would mean the root bone. It has to be filled
  // in before "human" is read, since that part sets only the bones it lists.
  rig->humanBones.fill(-1);
  const Place bonesAt = root.At("bones");
  const Json& bones = Array(Need(doc, "bones", root), bonesAt);
  if (bones.empty()) bonesAt.Fail("a rig needs at least one bone");
  // Bone names to indices, so a rig of many bones reads in time linear in its size.
  std::unordered_map<std::string, int> boneIndex;
  auto findBone = [&](const std::string& name) {
    auto it = boneIndex.find(name);
    return it == boneIndex.end() ? -1 : it->second;
  };
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const Place p = bonesAt.At(i);
    const Json& b = Object(bones[i], p);
    RigBone bone;
    bone.name = Text(Need(b, "name", p), p.At("name"));
    if (bone.name.empty()) p.At("name").Fail("empty bone name");
    // Entered before the parent is looked up, so a bone naming itself as parent is found at its
    // own index; the check below refuses exactly that case.
    if (!boneIndex.emplace(bone.name, static_cast<int>(i)).second)
      p.At("name").Fail("duplicate bone " + Quoted(bone.name));
    if (const Json* parent = Find(b, "parent"); parent && !parent->is_null()) {
      const std::string parentName = Text(*parent, p.At("parent"));
      bone.parent = findBone(parentName);
      // Only bones read so far are in the map, so an accepted parent has a lower index than its
      // child. Going through the bones from front to back therefore meets parents first.
      if (bone.parent < 0 || bone.parent == static_cast<int>(i))
        p.At("parent").Fail("unknown bone " + Quoted(parentName) + " (parents come first)");
    } else if (i > 0) {
      // With the check above, which rejects a parent on the first bone, this makes bone 0 the one
      // and only root.
      p.Fail("only the first bone may be without a parent");
    }
    bone.position = Vec3Or(b, "position", {}, p);
    bone.rotation = Quaternion::Euler(Vec3Or(b, "rotation", {}, p));
    bone.size = Vec3Or(b, "size", {0.1f, 0.1f, 0.1f}, p);
    rig->bones.push_back(std::move(bone));
  }
  if (const Json* human = Find(doc, "human")) {
    const Place hp = root.At("human");
    Object(*human, hp);
    for (const auto& [key, value] : human->items()) {
      const Place p = hp.At(key);
      const auto hb = ParseHumanBone(key);
      if (!hb) p.Fail("unknown humanoid bone " + Quoted(key));
      std::vector<std::string> names;
      // A humanoid bone may be given one name or a list of them.
      if (value.is_string()) {
        names.push_back(value.get<std::string>());
      } else {
        Array(value, p);
        for (std::size_t i = 0; i < value.size(); ++i) names.push_back(Text(value[i], p.At(i)));
      }
      if (names.empty()) p.Fail("no bone names");
      int bone = -1;
      // The first listed name that the rig has wins. With ["a", "b"] on a rig holding only b, the
      // index is b's, yet both names are kept so that NamesOf can offer them.
      for (const auto& n : names)
        if (bone < 0) bone = findBone(n);
      if (bone < 0) p.Fail("none of the names is a bone of the rig");
      const auto idx = static_cast<std::size_t>(*hb);
      rig->humanBones[idx] = bone;
      rig->humanNames[idx] = std::move(names);
    }
  }
  return rig;
}

namespace {

CurveProperty ParseProperty(const std::string& s, const Place& p) {
  // Built once, on first use. Rotation curves are given per axis here, unlike bone keys, which
  // give the three angles together.
  static const std::map<std::string, CurveProperty, std::less<>> kProps = {
      {"localPosition.x", CurveProperty::PositionX},
      {"localPosition.y", CurveProperty::PositionY},
      {"localPosition.z", CurveProperty::PositionZ},
      {"localRotation.x", CurveProperty::RotationX},
      {"localRotation.y", CurveProperty::RotationY},
      {"localRotation.z", CurveProperty::RotationZ},
      {"localScale.x", CurveProperty::ScaleX},
      {"localScale.y", CurveProperty::ScaleY},
      {"localScale.z", CurveProperty::ScaleZ},
      {"alpha", CurveProperty::Alpha},
      {"active", CurveProperty::Active}};
  auto it = kProps.find(s);
  if (it == kProps.end()) p.Fail("unknown property " + Quoted(s));
  return it->second;
}

}  // namespace

std::shared_ptr<const AnimationClip> ParseClip(std::string_view text, const std::string& fileName) {
  const Json doc = ParseText(text, fileName);
  const Place root{fileName, ""};
  Object(doc, root);
  auto clip = std::make_shared<AnimationClip>();
  clip->name = TextOr(doc, "name", fileName, root);
  clip->length = NumberOr(doc, "length", 1, root);
  if (!(clip->length > 0)) root.At("length").Fail("the length must be above 0");
  clip->loop = FlagOr(doc, "loop", false, root);
  // Both ends count as inside, so a key may sit exactly at the clip's length.
  auto checkTime = [&](float t, const Place& p) {
    if (t < 0 || t > clip->length) p.Fail("time outside the clip's length");
  };

  if (const Json* keys = Find(doc, "keys")) {
    const Place kp = root.At("keys");
    Array(*keys, kp);
    // Maps a bone's name to the index of its track. An index is kept because a pointer would
    // dangle when the vector of tracks grows.
    std::map<std::string, std::size_t> trackOf;
    for (std::size_t i = 0; i < keys->size(); ++i) {
      const Place p = kp.At(i);
      const Json& key = Object((*keys)[i], p);
      const float t = Number(Need(key, "time", p), p.At("time"));
      checkTime(t, p.At("time"));
      const Place bp = p.At("bones");
      const Json& bones = Object(Need(key, "bones", p), bp);
      for (const auto& [boneName, euler] : bones.items()) {
        const Place ep = bp.At(boneName);
        // The size before the push is the index the new track will get; for a known bone,
        // try_emplace changes nothing and returns the old index.
        auto [it, added] = trackOf.try_emplace(boneName, clip->tracks.size());
        if (added) {
          RotationTrack track;
          // A humanoid bone name makes a track that fits whatever bone a rig maps to it; another
          // name is kept as a path.
          if (auto hb = ParseHumanBone(boneName))
            track.humanBone = static_cast<int>(*hb);
          else
            track.path = boneName;
          clip->tracks.push_back(std::move(track));
        }
        // Taken after the push above, which may move the tracks in memory.
        auto& track = clip->tracks[it->second];
        // Checked per track. Two entries may share a time if they name different bones, but for
        // one bone times must strictly rise, as the search by time and the tangents need.
        if (!track.keys.empty() && track.keys.back().time >= t) p.At("time").Fail("key times must rise");
        Quaternion q = Quaternion::Euler(Vec3(euler, ep));
        // One hemisphere for all keys of a track, so the curve does not take the long way.
        if (!track.keys.empty() && Quaternion::Dot(track.keys.back().value, q) < 0) q = {-q.x, -q.y, -q.z, -q.w};
        // The tangent stays blank until SetTangents, which needs the key after this one as well.
        track.keys.push_back({t, q, {}});
      }
    }
  }
  for (auto& track : clip->tracks) SetTangents(track.keys);
  if (const Json* curves = Find(doc, "curves")) {
    const Place cp = root.At("curves");
    Array(*curves, cp);
    // One curve per path and property, so two curves cannot compete for the same value.
    std::set<std::pair<std::string, CurveProperty>> seen;
    for (std::size_t i = 0; i < curves->size(); ++i) {
      const Place p = cp.At(i);
      const Json& c = Object((*curves)[i], p);
      FloatCurve curve;
      curve.path = TextOr(c, "path", "", p);
      curve.property = ParseProperty(Text(Need(c, "property", p), p.At("property")), p.At("property"));
      const Place kp = p.At("keys");
      const Json& keys = Array(Need(c, "keys", p), kp);
      if (keys.empty()) kp.Fail("a curve needs at least one key");
      for (std::size_t k = 0; k < keys.size(); ++k) {
        const Place pk = kp.At(k);
        if (!keys[k].is_array() || keys[k].size() != 2) pk.Fail("expected [time, value]");
        // Curve keys are [time, value] pairs, with time on the same scale as the clip's length.
        FloatKey key{Number(keys[k][0], pk.At(0)), Number(keys[k][1], pk.At(1))};
        checkTime(key.time, pk.At(0));
        if (!curve.keys.empty() && curve.keys.back().time >= key.time) pk.At(0).Fail("key times must rise");
        curve.keys.push_back(key);
      }
      if (!seen.emplace(curve.path, curve.property).second) p.Fail("duplicate curve");
      clip->curves.push_back(std::move(curve));
    }
  }
  if (const Json* rm = Find(doc, "rootMotion")) {
    const Place p = root.At("rootMotion");
    Object(*rm, p);
    clip->rootVelocity = Vec3Or(*rm, "velocity", {}, p);
    clip->rootYawRate = NumberOr(*rm, "yawRate", 0, p);
  }
  if (const Json* events = Find(doc, "events")) {
    const Place ep = root.At("events");
    Array(*events, ep);
    for (std::size_t i = 0; i < events->size(); ++i) {
      const Place p = ep.At(i);
      const Json& e = Object((*events)[i], p);
      AnimationEvent ev;
      ev.time = Number(Need(e, "time", p), p.At("time"));
      // Event times are shares of the clip, not seconds as for keys: 0.5 in a clip of 2 seconds
      // lies 1 second in.
      if (ev.time < 0 || ev.time > 1) p.At("time").Fail("normalised time outside 0 to 1");
      ev.functionName = Text(Need(e, "function", p), p.At("function"));
      if (ev.functionName.empty()) p.At("function").Fail("empty function name");
      // A string goes to the string parameter. A number fills both the float and the int, the
      // latter cut towards 0, so 2.7 gives 2.7 and 2. Anything else fails in Number.
      if (const Json* arg = Find(e, "argument")) {
        if (arg->is_string()) {
          ev.stringParameter = arg->get<std::string>();
        } else {
          ev.floatParameter = Number(*arg, p.At("argument"));
          ev.intParameter = static_cast<int>(ev.floatParameter);
        }
      }
      clip->events.push_back(std::move(ev));
    }
    // Events may stand in the file in any order. The stable sort keeps those with equal times in
    // file order.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  return clip;
}

// ---- controller ----

namespace {

// Fills an AnimatorController from its document, one layer at a time. The layer being read is the
// last in c_.layers, which the helpers rely on, so a layer is pushed before its machines are read.
// It keeps references to the file name, the resolver and the output, so those must outlive it;
// Read is meant to run once.
class ControllerReader {
 public:
  ControllerReader(const std::string& file, const ClipResolver& clips, AnimatorController& out)
      : file_(file), clips_(clips), c_(out) {}

  void Read(const Json& doc) {
    const Place root{file_, ""};
    Object(doc, root);
    // Parameters come first because speeds, blend trees and conditions look them up as soon as
    // they are read.
    ReadParameters(doc, root);
    const Place lp = root.At("layers");
    const Json& layers = Array(Need(doc, "layers", root), lp);
    if (layers.empty()) lp.Fail("a controller needs at least one layer");
    for (std::size_t i = 0; i < layers.size(); ++i) ReadLayer(layers[i], lp.At(i));
  }

 private:
  // Says which vector a transition lives in, and so what ownerIndex counts: states for State,
  // machines for AnyState and Exits.
  enum class Owner { State, AnyState, Exits };
  // Remembers where a transition sits by indices instead of a pointer, since states and machines
  // are still being added and their vectors may move.
  struct PendingTransition {
    Owner owner;
    int ownerIndex;
    std::size_t slot;
    int lookupMachine;  // the machine whose names the destination is looked up in
    Place place;
  };

  void ReadParameters(const Json& doc, const Place& root) {
    const Json* params = Find(doc, "parameters");
    if (!params) return;
    const Place pp = root.At("parameters");
    Array(*params, pp);
    for (std::size_t i = 0; i < params->size(); ++i) {
      const Place p = pp.At(i);
      const Json& j = Object((*params)[i], p);
      AnimatorParameter param;
      param.name = Text(Need(j, "name", p), p.At("name"));
      if (param.name.empty()) p.At("name").Fail("empty parameter name");
      // The map gets the index that the parameter will have once it is pushed at the end of this
      // pass.
      if (!parameterIndex_.emplace(param.name, static_cast<int>(c_.parameters.size())).second)
        p.At("name").Fail("duplicate parameter " + Quoted(param.name));
      param.hash = AnimatorStringToHash(param.name);
      const std::string type = Text(Need(j, "type", p), p.At("type"));
      const Place dp = p.At("default");
      const Json* def = Find(j, "default");
      if (type == "float") {
        param.type = ParameterType::Float;
        if (def) param.defaultFloat = Number(*def, dp);
      } else if (type == "int") {
        param.type = ParameterType::Int;
        // A fraction is dropped, not refused: a default of 2.9 becomes 2.
        if (def) param.defaultInt = static_cast<int>(Number(*def, dp));
      } else if (type == "bool") {
        param.type = ParameterType::Bool;
        param.defaultBool = FlagOr(j, "default", false, p);
      } else if (type == "trigger") {
        param.type = ParameterType::Trigger;
        param.defaultBool = FlagOr(j, "default", false, p);
      } else {
        p.At("type").Fail("unknown parameter type " + Quoted(type) + " (float, int, bool or trigger)");
      }
      c_.parameters.push_back(std::move(param));
    }
  }

  int Parameter(const Json& j, const Place& p) {
    const std::string name = Text(j, p);
    auto it = parameterIndex_.find(name);
    if (it == parameterIndex_.end()) p.Fail("unknown parameter " + Quoted(name));
    return it->second;
  }

  void ReadLayer(const Json& j, const Place& p) {
    Object(j, p);
    AnimatorLayer layer;
    layer.name = Text(Need(j, "name", p), p.At("name"));
    if (!layerNames_.insert(layer.name).second) p.At("name").Fail("duplicate layer " + Quoted(layer.name));
    // The layer is not yet in the list, so an empty list means this is the first one. It defaults
    // to full weight and later layers to 0, so they stay silent until given a weight.
    layer.defaultWeight = Mathf::Clamp01(NumberOr(j, "weight", c_.layers.empty() ? 1.0f : 0.0f, p));
    const std::string blending = TextOr(j, "blending", "override", p);
    if (blending == "additive")
      layer.additive = true;
    else if (blending != "override")
      p.At("blending").Fail("blending is override or additive");
    layer.mask = Names(j, "mask", p);
    layer.ikPass = FlagOr(j, "ikPass", false, p);
    c_.layers.push_back(std::move(layer));
    // The queues hold indices into one layer, so leftovers from the previous layer would point at
    // the wrong states.
    pending_.clear();
    pendingEntries_.clear();
    const Place mp = p.At("stateMachine");
    ReadMachine(Need(j, "stateMachine", p), mp, -1, c_.layers.back().name, 0);
    // Transitions and entries name states anywhere, so they are resolved once all are read.
    AnimatorLayer& L = c_.layers.back();
    statePaths_.clear();
    machinePaths_.clear();
    // Full paths, such as "Base.Air.Fall", are unique within a layer because names are unique
    // within each machine and contain no dots.
    for (std::size_t i = 0; i < L.states.size(); ++i) statePaths_.emplace(L.states[i].fullPath, static_cast<int>(i));
    for (std::size_t i = 0; i < L.machines.size(); ++i)
      machinePaths_.emplace(L.machines[i].fullPath, static_cast<int>(i));
    // Sub-machines were queued before the machine holding them, so their entries are known first.
    for (auto& [machine, name, place] : pendingEntries_)
      L.machines[static_cast<std::size_t>(machine)].entry = ResolveEntry(machine, name, place);
    // Must follow the entries, because a transition that names a machine is turned into that
    // machine's entry state.
    ResolveTransitions();
    // ReadMachine adds a machine before its sub-machines, so index 0 is the layer's root machine.
    L.defaultState = L.machines[0].entry;
  }

  // Reads one machine and, by recursion, those inside it. Machines get their indices on the way
  // down, parents first, while their defaults are queued on the way up, children first. `parent`
  // is -1 for the layer's root, which takes the layer's name.
  void ReadMachine(const Json& j, const Place& p, int parent, const std::string& path, int depth) {
    if (depth > kMaxNesting) p.Fail("state machines nested too deep");
    Object(j, p);
    AnimatorLayer& L = c_.layers.back();
    const int index = static_cast<int>(L.machines.size());
    {
      StateMachine m;
      m.name = parent < 0 ? L.name : Text(Need(j, "name", p), p.At("name"));
      m.fullPath = path;
      m.fullPathHash = AnimatorStringToHash(path);
      m.parent = parent;
      m.behaviours = Names(j, "behaviours", p);
      // Pushed before its contents are read, so that `index` holds and inner machines can refer to
      // it. From here on it is reached by index, as the recursion may move the vector.
      L.machines.push_back(std::move(m));
    }
    const Place sp = p.At("states");
    const Json& states = Array(Need(j, "states", p), sp);
    // Shared by states and sub-machines, so a name within this machine cannot mean both.
    std::set<std::string> names;
    for (std::size_t i = 0; i < states.size(); ++i) {
      const Place stp = sp.At(i);
      const Json& s = Object(states[i], stp);
      AnimatorState st;
      st.name = Text(Need(s, "name", stp), stp.At("name"));
      // The dot separates the parts of a full path; a name holding one could be mistaken for a
      // path into another machine.
      if (st.name.empty() || st.name.find('.') != std::string::npos)
        stp.At("name").Fail("a state name is not empty and has no dot");
      if (!names.insert(st.name).second) stp.At("name").Fail("duplicate state " + Quoted(st.name));
      st.fullPath = path + "." + st.name;
      st.nameHash = AnimatorStringToHash(st.name);
      st.fullPathHash = AnimatorStringToHash(st.fullPath);
      st.tag = TextOr(s, "tag", "", stp);
      st.tagHash = AnimatorStringToHash(st.tag);
      st.speed = NumberOr(s, "speed", 1, stp);
      if (const Json* sm = Find(s, "speedParameter")) st.speedParameter = FloatParameter(*sm, stp.At("speedParameter"));
      st.behaviours = Names(s, "behaviours", stp);
      st.machine = index;
      const Json* clip = Find(s, "clip");
      const Json* tree = Find(s, "blendTree");
      // Having neither is allowed, and the state then keeps its default motion value.
      if (clip && tree) stp.Fail("a state has a clip or a blend tree, not both");
      if (clip) st.motion = ClipMotion(*clip, stp.At("clip"));
      if (tree) st.motion = ReadTree(*tree, stp.At("blendTree"), 0);
      L.states.push_back(std::move(st));
      // The state has to be in the list by now, since ReadTransitions appends to it through its
      // index.
      ReadTransitions(s, "transitions", stp, Owner::State, static_cast<int>(L.states.size()) - 1, index);
    }
    if (const Json* subs = Find(j, "machines")) {
      const Place mp = p.At("machines");
      Array(*subs, mp);
      for (std::size_t i = 0; i < subs->size(); ++i) {
        const Place sub = mp.At(i);
        const std::string name = Text(Need(Object((*subs)[i], sub), "name", sub), sub.At("name"));
        if (name.empty() || name.find('.') != std::string::npos)
          sub.At("name").Fail("a machine name is not empty and has no dot");
        if (!names.insert(name).second) sub.At("name").Fail("duplicate name " + Quoted(name));
        ReadMachine((*subs)[i], sub, index, path + "." + name, depth + 1);
      }
    }
    ReadTransitions(j, "anyState", p, Owner::AnyState, index, index);
    // An exit leads out of this machine, so its targets are looked up among the parent's names.
    // The root has no parent and its "exits" are not read.
    if (parent >= 0) ReadTransitions(j, "exits", p, Owner::Exits, index, parent);
    const Place dp = p.At("default");
    // Queued, because the default may name a state inside a sub-machine or a sub-machine itself.
    // Coming after the recursion, it puts inner defaults ahead of this one.
    pendingEntries_.emplace_back(index, Text(Need(j, "default", p), dp), dp);
  }

  // Takes ints as well as floats; a bool or trigger is refused here, while reading.
  int FloatParameter(const Json& j, const Place& p) {
    const int i = Parameter(j, p);
    const auto t = c_.parameters[static_cast<std::size_t>(i)].type;
    if (t != ParameterType::Float && t != ParameterType::Int) p.Fail("a number parameter is needed here");
    return i;
  }

  int ClipMotion(const Json& j, const Place& p) {
    const std::string name = Text(j, p);
    // An empty resolver is treated like a name it does not know.
    std::shared_ptr<const AnimationClip> clip = clips_ ? clips_(name) : nullptr;
    if (!clip) p.Fail("unknown clip " + Quoted(name));
    // Clips are shared across the whole controller: the same clip object used in two states gets
    // one entry in c_.clips, though each use gets its own Motion. The key must be taken before the
    // pointer is moved below.
    auto [it, added] = clipIndex_.try_emplace(clip.get(), static_cast<int>(c_.clips.size()));
    const int index = it->second;
    if (added) c_.clips.push_back(std::move(clip));
    Motion m;
    m.kind = Motion::Kind::Clip;
    m.clip = index;
    auto& motions = c_.layers.back().motions;
    motions.push_back(std::move(m));
    return static_cast<int>(motions.size()) - 1;
  }

  // Adds a blend tree to the layer's motions and returns its index. Children are added first, so a
  // tree has a higher index than what it blends: a tree of two clips in an empty layer gets 2, its
  // clips 0 and 1.
  int ReadTree(const Json& j, const Place& p, int depth) {
    if (depth > kMaxNesting) p.Fail("blend trees nested too deep");
    Object(j, p);
    Motion m;
    const std::string type = Text(Need(j, "type", p), p.At("type"));
    if (type == "1D") {
      m.kind = Motion::Kind::Blend1D;
      m.parameterX = FloatParameter(Need(j, "parameter", p), p.At("parameter"));
    } else if (type == "2D") {
      m.kind = Motion::Kind::Blend2D;
      m.parameterX = FloatParameter(Need(j, "parameterX", p), p.At("parameterX"));
      m.parameterY = FloatParameter(Need(j, "parameterY", p), p.At("parameterY"));
    } else {
      p.At("type").Fail("a blend tree is 1D or 2D");
    }
    const Place cp = p.At("children");
    const Json& children = Array(Need(j, "children", p), cp);
    if (children.empty()) cp.Fail("a blend tree needs children");
    if (children.size() > static_cast<std::size_t>(kMaxChildren)) cp.Fail("more than 32 children");
    for (std::size_t i = 0; i < children.size(); ++i) {
      const Place chp = cp.At(i);
      const Json& ch = Object(children[i], chp);
      Motion::Child child;
      const Json* clip = Find(ch, "clip");
      const Json* tree = Find(ch, "blendTree");
      // True when both are given or both are missing, so exactly one passes.
      if (!clip == !tree) chp.Fail("a child has a clip or a blend tree");
      child.motion = clip ? ClipMotion(*clip, chp.At("clip")) : ReadTree(*tree, chp.At("blendTree"), depth + 1);
      if (m.kind == Motion::Kind::Blend1D) {
        child.threshold = Number(Need(ch, "threshold", chp), chp.At("threshold"));
        // Refusing equal thresholds makes them strictly rise after the sort below, so neighbours
        // always have a gap between them.
        for (const auto& other : m.children)
          if (other.threshold == child.threshold) chp.At("threshold").Fail("duplicate threshold");
      } else {
        const Place pp = chp.At("position");
        const Json& pos = Need(ch, "position", chp);
        if (!pos.is_array() || pos.size() != 2) pp.Fail("expected [x, y]");
        child.position = {Number(pos[0], pp.At(0)), Number(pos[1], pp.At(1))};
        for (const auto& other : m.children)
          if (other.position == child.position) pp.Fail("duplicate position");
      }
      m.children.push_back(child);
    }
    // Thresholds may be listed in any order in the file; children of a 2D tree keep theirs, as
    // points in a plane have no single order.
    if (m.kind == Motion::Kind::Blend1D)
      std::stable_sort(m.children.begin(), m.children.end(),
                       [](const Motion::Child& a, const Motion::Child& b) { return a.threshold < b.threshold; });
    auto& motions = c_.layers.back().motions;
    motions.push_back(std::move(m));
    return static_cast<int>(motions.size()) - 1;
  }

  void ReadTransitions(const Json& j, std::string_view key, const Place& p, Owner owner, int ownerIndex,
                       int lookupMachine) {
    const Json* list = Find(j, key);
    // The list is optional, and without it the owner has no transitions of this kind.
    if (!list) return;
    const Place tp = p.At(key);
    Array(*list, tp);
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Place xp = tp.At(i);
      const Json& t = Object((*list)[i], xp);
      AnimatorTransition tr;
      tr.destinationName = Text(Need(t, "to", xp), xp.At("to"));
      // A missing or null exit time leaves hasExitTime unset, which differs from an exit time of
      // 0.
      if (const Json* et = Find(t, "exitTime"); et && !et->is_null()) {
        tr.hasExitTime = true;
        tr.exitTime = Number(*et, xp.At("exitTime"));
        if (tr.exitTime < 0) xp.At("exitTime").Fail("exit time below 0");
      }
      tr.duration = NumberOr(t, "duration", 0, xp);
      if (tr.duration < 0) xp.At("duration").Fail("duration below 0");
      tr.fixedDuration = FlagOr(t, "fixedDuration", true, xp);
      tr.offset = NumberOr(t, "offset", 0, xp);
      if (const Json* conds = Find(t, "conditions")) {
        const Place cp = xp.At("conditions");
        Array(*conds, cp);
        for (std::size_t k = 0; k < conds->size(); ++k) tr.conditions.push_back(ReadCondition((*conds)[k], cp.At(k)));
      }
      auto& vec = Transitions(owner, ownerIndex);
      // vec.size() is the slot the transition takes in the next line, so this push has to come
      // first.
      pending_.push_back({owner, ownerIndex, vec.size(), lookupMachine, xp});
      vec.push_back(std::move(tr));
    }
  }

  std::vector<AnimatorTransition>& Transitions(Owner owner, int index) {
    AnimatorLayer& L = c_.layers.back();
    const auto i = static_cast<std::size_t>(index);
    switch (owner) {
      case Owner::State:
        return L.states[i].transitions;
      case Owner::AnyState:
        return L.machines[i].anyState;
      case Owner::Exits:
        // Leaves the switch for the return below it, so the function returns a reference on every
        // path.
        break;
    }
    return L.machines[i].exits;
  }

  void ResolveTransitions() {
    AnimatorLayer& L = c_.layers.back();
    for (const PendingTransition& pt : pending_) {
      AnimatorTransition& tr = Transitions(pt.owner, pt.ownerIndex)[pt.slot];
      // Tested before the lookup, so the bare word always means leaving. A state called Exit can
      // still be reached by its dotted path.
      if (tr.destinationName != "Exit") {
        // destinationMachine is written only when the name turns out to be a machine; the
        // destination is then that machine's entry state.
        tr.destination = ResolveName(pt.lookupMachine, tr.destinationName, pt.place.At("to"), &tr.destinationMachine);
        continue;
      }
      if (pt.owner == Owner::AnyState) pt.place.At("to").Fail("an any-state transition cannot go to Exit");
      // A state leaves its own machine; a machine's exit leaves the machine it sits in.
      tr.exitMachine =
          pt.owner == Owner::State ? L.states[static_cast<std::size_t>(pt.ownerIndex)].machine : pt.lookupMachine;
    }
  }

  AnimatorCondition ReadCondition(const Json& j, const Place& p) {
    Object(j, p);
    static const std::map<std::string, ConditionMode, std::less<>> kModes = {
        {"If", ConditionMode::If},     {"IfNot", ConditionMode::IfNot},   {"Greater", ConditionMode::Greater},
        {"Less", ConditionMode::Less}, {"Equals", ConditionMode::Equals}, {"NotEqual", ConditionMode::NotEqual}};
    AnimatorCondition c;
    const std::string mode = Text(Need(j, "mode", p), p.At("mode"));
    auto it = kModes.find(mode);
    if (it == kModes.end()) p.At("mode").Fail("unknown condition mode " + Quoted(mode));
    c.mode = it->second;
    c.parameter = Parameter(Need(j, "parameter", p), p.At("parameter"));
    const auto type = c_.parameters[static_cast<std::size_t>(c.parameter)].type;
    const bool flag = type == ParameterType::Bool || type == ParameterType::Trigger;
    const bool needsFlag = c.mode == ConditionMode::If || c.mode == ConditionMode::IfNot;
    // Catches both mismatches at once: a flag tested as a number and a number tested as a flag.
    if (flag != needsFlag)
      p.At("mode").Fail(needsFlag ? "If and IfNot test a bool or trigger" : "a number test needs a float or int");
    // Floats are limited to Greater and Less, since computed floats rarely match a value exactly.
    if ((c.mode == ConditionMode::Equals || c.mode == ConditionMode::NotEqual) && type != ParameterType::Int)
      p.At("mode").Fail("Equals and NotEqual test an int");
    if (!needsFlag) c.threshold = Number(Need(j, "threshold", p), p.At("threshold"));
    return c;
  }

  // A name in the machine: a state, a sub-machine (its entry), "Exit", or a full dotted path.
  int ResolveName(int machine, const std::string& name, const Place& p, int* intoMachine = nullptr) {
    const AnimatorLayer& L = c_.layers.back();
    const std::string& base = L.machines[static_cast<std::size_t>(machine)].fullPath;
    // Tries the nearest meaning first. In machine "Base.Air" the name "Fall" is tried as
    // "Base.Air.Fall", then "Base.Fall", then "Fall"; a full path such as "Base.Ground.Idle"
    // matches on the last try.
    for (const std::string& path : {base + "." + name, L.name + "." + name, name}) {
      if (auto s = statePaths_.find(path); s != statePaths_.end()) return s->second;
      if (auto m = machinePaths_.find(path); m != machinePaths_.end()) {
        // A machine stands for its entry state, so that entry must be resolved before anything can
        // refer to the machine.
        const int entry = L.machines[static_cast<std::size_t>(m->second)].entry;
        if (entry < 0) p.Fail("machine " + Quoted(name) + " has no entry state");
        if (intoMachine) *intoMachine = m->second;
        return entry;
      }
    }
    // Does not return, so the function needs no value here.
    p.Fail("unknown state " + Quoted(name));
  }

  int ResolveEntry(int machine, const std::string& name, const Place& p) {
    const AnimatorLayer& L = c_.layers.back();
    const std::string& base = L.machines[static_cast<std::size_t>(machine)].fullPath;
    // Only what lies inside the machine may be its entry.
    const int s = ResolveName(machine, name, p);
    // ResolveName also searches from the layer's root and could find a state elsewhere, so the
    // result must start with this machine's path. The added dot keeps "Base.Air" from accepting
    // "Base.Airborne.Glide".
    if (L.states[static_cast<std::size_t>(s)].fullPath.rfind(base + ".", 0) != 0)
      p.Fail("the default " + Quoted(name) + " is not inside this machine");
    return s;
  }

 private:
  const std::string& file_;
  const ClipResolver& clips_;
  AnimatorController& c_;
  std::vector<PendingTransition> pending_;
  std::vector<std::tuple<int, std::string, Place>> pendingEntries_;
  // Lookups by name, so a controller reads in time linear in its size.
  std::unordered_map<std::string, int> parameterIndex_;
  // Kept for the whole controller, as are the parameter and clip lookups, while the two path maps
  // are rebuilt for each layer.
  std::unordered_set<std::string> layerNames_;
  std::unordered_map<const AnimationClip*, int> clipIndex_;
  std::unordered_map<std::string, int> statePaths_, machinePaths_;  // of the layer being read
};

}  // namespace

std::shared_ptr<const AnimatorController> ParseController(std::string_view text, const std::string& fileName,
                                                          const ClipResolver& clips) {
  const Json doc = ParseText(text, fileName);
  auto controller = std::make_shared<AnimatorController>();
  // Set from the file name alone; unlike a rig or a clip, a controller's document has no "name"
  // that is read.
  controller->name = fileName;
  ControllerReader reader(fileName, clips, *controller);
  reader.Read(doc);
  return controller;
}

}  // namespace Engine
