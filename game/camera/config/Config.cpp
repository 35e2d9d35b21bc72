/*
 * Keeps camera parameters by mode, blends between modes and reads and writes them as JSON. Params
 * holds the stored values of each mode, currParams the live ones and oldParams those a blend
 * started from. LoadDefault fills the last two and must come before a live read; SetCameraMode
 * starts a blend and BlendStep, called once a frame, moves the live values toward the current
 * mode's table. Floats and vectors asked for by key alone come from the live values, except
 * through GetVector3Direct, while limits, bools, strings and selections come from the stored table
 * and so change at once with the mode. Setters and files change the stored side only.
 */
#include "game/camera/config/Config.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/TextResources.h"
#include "game/foundation/serialization/Collections.h"
#include "game/foundation/serialization/JsonTree.h"
#include "game/foundation/serialization/SolvaneSerializier.h"
#include "game/foundation/utils/IO.h"

namespace Game::Character {

using GlobalComponent::Dictionary;
using GlobalComponent::GeneralObject;
using Map = Dictionary<std::string, GeneralObject>;

namespace {

// Far above any file that Serialize writes or a person edits, and low enough that a hostile one
// cannot hold up the start for long.
constexpr std::uint64_t kMaxFileBytes = 4ull << 20;

// An entry of a file as its message names it.
std::string Where(std::string_view mode, std::string_view key) {
  return Engine::NameForLog(mode) + "." + Engine::NameForLog(key);
}

// The one error of a refused parameter file.
bool Refuse(const std::string& source, std::string_view why) {
  // Returns false so that a caller can report and fail in one statement.
  Engine::Log::Error("{0}: {1}; the built-in camera parameters are used", source, why);
  return false;
}

// Null passes through, which lets a getter choose its own fallback for a missing entry. A wrong
// kind throws instead, and that check is what makes the static_cast below valid.
template <class P>
const P* As(const Param* p, ConfigValue kind, std::string_view key) {
  if (!p) return nullptr;
  if (p->Type() != kind)
    throw ConfigError(fmt::format("camera parameter \"{0}\" is a {1}, not a {2}", key, ConfigValueName(p->Type()),
                                  ConfigValueName(kind)));
  return static_cast<const P*>(p);
}

template <class P>
P* AsMutable(Param* p, ConfigValue kind, std::string_view key) {
  // Casting const away is sound because the caller handed in a mutable Param.
  return const_cast<P*>(As<P>(p, kind, key));
}

}  // namespace

// The closing slash is part of the result, since DefaultConfigPath appends the file name directly.
std::string Config::ResourceDir() { return (Engine::DataFolder::Path() / "Resources").string() + "/"; }

std::string Config::DefaultConfigPath() const { return ResourceDir() + KindName() + ".json"; }

// The live and old tables get copies, so blending does not write into the stored "Default". Both
// start equal, and no transition callback is run.
void Config::LoadDefault() {
  currentMode = "Default";
  transitionTime = 0;
  if (const ParamTable* defaults = Params.Find("Default")) {
    CopyParams(*defaults, currParams);
    CopyParams(*defaults, oldParams);
  }
}

// An entry of the same kind is overwritten in place, so its Param object survives the copy; a
// missing one or one of another kind is replaced by a clone. Keys found only in the destination
// stay.
void Config::CopyParams(const ParamTable& source, ParamTable& destination) {
  for (const auto& [key, param] : source) {
    if (auto* existing = destination.Find(key); existing && *existing && (*existing)->Type() == param->Type()) {
      (*existing)->Set(*param);
    } else {
      destination[key] = param->Clone();
    }
  }
}

// False means nothing changed: the mode is unknown or already current.
bool Config::SetCameraMode(std::string_view name) {
  if (!Params.Contains(name) || name == currentMode) return false;
  // Runs before the name is replaced, so the callback gets the old mode first and the new one
  // second, and still sees the old state.
  if (TransitionStartCallback) TransitionStartCallback(currentMode, std::string(name));
  currentMode = std::string(name);
  transitionTime = 0;
  // The blend starts from the live values, not from the old mode's table, so a switch in the
  // middle of a blend goes on from the point reached without a jump.
  CopyParams(currParams, oldParams);
  return true;
}

// A mode with no time, or a time of zero, counts as fully blended. Otherwise 0.1 seconds into a
// 0.4 second transition gives 0.25, and the result stays at 1 once the time has run out.
float Config::GetTransitionTime(std::string_view mode) const {
  const float* time = Transitions.Find(mode);
  // Written as a negated comparison so that a NaN is caught as well.
  if (!time || !(*time > 0)) return 1;
  return std::min(transitionTime / *time, 1.0f);
}

void Config::BlendStep() {
  transitionTime += Engine::Time::DeltaTime();
  const float t = GetTransitionTime(currentMode);
  // Called strictly between the ends, so a listener gets no call for the step that completes the
  // blend.
  if (t > 0 && t < 1 && TransitCallback) TransitCallback(currentMode, t);
  if (Params.Empty()) return;
  // Looked up anew each step, and the loop below goes on after the blend is over with t at 1. This
  // is how a value written to the current mode's table reaches the live ones.
  const ParamTable* target = Params.Find(currentMode);
  if (!target) return;
  // The first table supplies the keys, so an entry that only a later mode has is not blended.
  for (const auto& [key, stored] : Params.begin()->second) {
    auto* live = currParams.Find(key);
    const auto* old = oldParams.Find(key);
    const auto* goal = target->Find(key);
    // A key missing from any of the three tables keeps its live value, if it has one.
    if (!live || !old || !goal) continue;
    // Kinds always agree: a file cannot give a mode a key of another kind than "Default"'s.
    if ((*live)->Type() != (*goal)->Type() || (*old)->Type() != (*goal)->Type()) continue;
    (*live)->Interpolate(**old, **goal, t);
  }
}

void Config::AddMode(std::string_view name) {
  if (Params.Contains(name)) {
    Engine::Log::Error("{0}: camera parameter mode \"{1}\" already exists", KindName(), name);
    return;
  }
  // The copy is built apart from Params, so the table being read is not disturbed by adding the
  // new mode. Without a "Default" the mode starts empty.
  ParamTable table;
  if (const ParamTable* defaults = Params.Find("Default"))
    for (const auto& [key, param] : *defaults) table[key] = param->Clone();
  Params[name] = std::move(table);
  Transitions[name] = DefaultTransitionTime;
}

// The current mode's name and the live values stay. If the deleted mode was current, BlendStep
// finds no target and leaves those values as they are.
void Config::DeleteMode(std::string_view name) {
  Params.Erase(name);
  Transitions.Erase(name);
  ModeIndex = 0;
}

void Config::RefreshResourceAsset() {
  const std::string relative = ResourceDirRel() + KindName() + ".json";
  // Empty when there is none, so the search runs once.
  ResourceAsset = std::string();
  const auto file = Engine::TextResources::Locate(relative);
  if (!file) return;
  std::string error;
  // A missing text with no error message is passed over silently; only a failed read is reported.
  // In both cases the asset stays empty.
  if (auto text = Engine::ReadWholeFile(*file, &error, kMaxFileBytes))
    ResourceAsset = std::move(*text);
  else if (!error.empty())
    Refuse(relative, "cannot be read: " + error);
}

// ---- reads

const Param* Config::Stored(std::string_view mode, std::string_view key) const {
  // An unknown mode and an unknown key give the same null.
  const ParamTable* table = Params.Find(mode);
  if (!table) return nullptr;
  const auto* p = table->Find(key);
  return p ? p->get() : nullptr;
}

// Shares the const lookup; the cast is sound because this object is not const here.
Param* Config::Stored(std::string_view mode, std::string_view key) {
  return const_cast<Param*>(static_cast<const Config*>(this)->Stored(mode, key));
}

// A missing live entry throws, unlike a missing stored one, because no fallback could stand in for
// a blended value.
const Param& Config::Live(std::string_view key) const {
  const auto* p = currParams.Find(key);
  if (!p) throw ConfigError(fmt::format("{0}: no live camera parameter \"{1}\"", KindName(), key));
  return **p;
}

// Gives the blended value, which during a transition may lie between those of the two modes.
float Config::GetFloat(std::string_view key) const {
  return As<RangeParam>(&Live(key), ConfigValue::Range, key)->value;
}
float Config::GetFloat(std::string_view mode, std::string_view key) const {
  const auto* p = As<RangeParam>(Stored(mode, key), ConfigValue::Range, key);
  // A missing entry reads as -1, which a caller cannot tell from a stored -1. The limits below do
  // the same.
  return p ? p->value : -1;
}
// The limits come from the current mode's stored entry, so they switch at once while the value
// itself is still blending.
float Config::GetFloatMin(std::string_view key) const { return GetFloatMin(currentMode, key); }
float Config::GetFloatMin(std::string_view mode, std::string_view key) const {
  const auto* p = As<RangeParam>(Stored(mode, key), ConfigValue::Range, key);
  return p ? p->min : -1;
}
float Config::GetFloatMax(std::string_view key) const { return GetFloatMax(currentMode, key); }
float Config::GetFloatMax(std::string_view mode, std::string_view key) const {
  const auto* p = As<RangeParam>(Stored(mode, key), ConfigValue::Range, key);
  return p ? p->max : -1;
}
Engine::Vector3 Config::GetVector3(std::string_view key) const {
  return As<Vector3Param>(&Live(key), ConfigValue::Vector3, key)->value;
}
Engine::Vector3 Config::GetVector3(std::string_view mode, std::string_view key) const {
  const auto* p = As<Vector3Param>(Stored(mode, key), ConfigValue::Vector3, key);
  return p ? p->value : Engine::Vector3{};
}
// Gives the value the blend is heading for, where GetVector3 gives the one reached so far. It
// throws when the entry is missing, while the overload with a mode returns a default vector.
Engine::Vector3 Config::GetVector3Direct(std::string_view key) const {
  const auto* p = As<Vector3Param>(Stored(currentMode, key), ConfigValue::Vector3, key);
  if (!p)
    throw ConfigError(fmt::format("{0}: no camera parameter \"{1}\" in mode \"{2}\"", KindName(), key, currentMode));
  return p->value;
}
Engine::Vector2 Config::GetVector2(std::string_view key) const {
  return As<Vector2Param>(&Live(key), ConfigValue::Vector2, key)->value;
}
Engine::Vector2 Config::GetVector2(std::string_view mode, std::string_view key) const {
  const auto* p = As<Vector2Param>(Stored(mode, key), ConfigValue::Vector2, key);
  return p ? p->value : Engine::Vector2{};
}
bool Config::GetBool(std::string_view key) const { return GetBool(currentMode, key); }
bool Config::GetBool(std::string_view mode, std::string_view key) const {
  const auto* p = As<BoolParam>(Stored(mode, key), ConfigValue::Bool, key);
  // A missing entry reads as false.
  return p && p->value;
}
std::optional<std::string> Config::GetString(std::string_view key) const { return GetString(currentMode, key); }
std::optional<std::string> Config::GetString(std::string_view mode, std::string_view key) const {
  const auto* p = As<StringParam>(Stored(mode, key), ConfigValue::String, key);
  // No value means no such entry; an entry that holds an empty string still returns that string.
  if (!p) return std::nullopt;
  return p->value;
}
// Avoids a copy, which suits the collision classes' tag lookups for each hit. The view points into
// the stored Param, so it must not be kept across a SetString on that entry, a DeleteMode of that
// mode or a file being applied. A missing entry gives an empty view.
std::string_view Config::GetStringView(std::string_view key) const {
  const auto* p = As<StringParam>(Stored(currentMode, key), ConfigValue::String, key);
  return p ? std::string_view(p->value) : std::string_view();
}
std::optional<std::string> Config::GetSelection(std::string_view key) const { return GetSelection(currentMode, key); }
std::optional<std::string> Config::GetSelection(std::string_view mode, std::string_view key) const {
  const auto* p = As<SelectionParam>(Stored(mode, key), ConfigValue::Selection, key);
  // The index is checked on reading because SetSelection by index stores it unchecked. With three
  // options, -1 and 3 both give no value.
  if (!p || p->index < 0 || p->index >= static_cast<int>(p->value.size())) return std::nullopt;
  return p->value[static_cast<std::size_t>(p->index)];
}
bool Config::IsBool(std::string_view key) const { return Stored(currentMode, key) != nullptr; }

// ---- writes

void Config::SetFloat(std::string_view mode, std::string_view key, float value) {
  // A missing mode or key is ignored and an entry of another kind throws; the other setters behave
  // alike. The live value follows at the next BlendStep if the mode is current.
  if (auto* p = AsMutable<RangeParam>(Stored(mode, key), ConfigValue::Range, key)) p->value = value;
}
void Config::SetVector3(std::string_view mode, std::string_view key, Engine::Vector3 value) {
  if (auto* p = AsMutable<Vector3Param>(Stored(mode, key), ConfigValue::Vector3, key)) p->value = value;
}
void Config::SetVector2(std::string_view mode, std::string_view key, Engine::Vector2 value) {
  if (auto* p = AsMutable<Vector2Param>(Stored(mode, key), ConfigValue::Vector2, key)) p->value = value;
}
void Config::SetString(std::string_view mode, std::string_view key, std::string value) {
  if (auto* p = AsMutable<StringParam>(Stored(mode, key), ConfigValue::String, key)) p->value = std::move(value);
}
void Config::SetBool(std::string_view mode, std::string_view key, bool value) {
  if (auto* p = AsMutable<BoolParam>(Stored(mode, key), ConfigValue::Bool, key)) p->value = value;
}
void Config::SetSelection(std::string_view mode, std::string_view key, int index) {
  if (auto* p = AsMutable<SelectionParam>(Stored(mode, key), ConfigValue::Selection, key)) p->index = index;
}
void Config::SetSelection(std::string_view mode, std::string_view key, std::string_view option) {
  if (auto* p = AsMutable<SelectionParam>(Stored(mode, key), ConfigValue::Selection, key)) {
    // An option that is not in the list leaves the selection as it was.
    if (int i = p->Find(option); i >= 0) p->index = i;
  }
}

// ---- files

void Config::Serialize(const std::string& path) const {
  // The file is a map of modes, each a map from key to a parameter array, which is the shape
  // ApplyFile reads back.
  Map root;
  for (const auto& [mode, table] : Params) {
    Map entries;
    for (const auto& [key, param] : table) entries[key] = GeneralObject::Box(param->Serialize());
    root[mode] = GeneralObject::Box(std::move(entries));
  }
  // With a single mode there is nothing to blend between, so the times are left out. They share
  // the top level with the modes, so "Transitions" cannot serve as a mode's name in a file.
  if (Params.Size() > 1) {
    Map times;
    for (const auto& [mode, time] : Transitions) times[mode] = GeneralObject::Box(time);
    root["Transitions"] = GeneralObject::Box(std::move(times));
  }
  const std::string text = GlobalComponent::SolvaneSerializier::JSONSerialize(root);
  // An empty result is not written, so a file already there keeps its contents.
  if (text.empty()) return;
  std::error_code ec;
  // With an error code the call does not throw when the folder cannot be made.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  Utils::IO::WriteTextFile(path, text);
}

// A file that exists but cannot be read is refused with the tables unchanged. One that is missing
// or empty falls back to the resource of the same kind, and if that is empty too nothing changes.
void Config::Deserialize(const std::string& path) {
  std::string error;
  std::optional<std::string> text = Engine::ReadWholeFile(path, &error, kMaxFileBytes);
  std::string source = path;
  if (!text && !error.empty()) {
    Refuse(source, "cannot be read: " + error);
    return;
  }
  if (!text || text->empty()) {
    // An unset asset means the search has not run yet; an empty one means it ran without a usable
    // result and is not repeated.
    if (!ResourceAsset) RefreshResourceAsset();
    text = ResourceAsset;
    // Errors from here on must name the resource, since the text no longer comes from the path.
    source = ResourceDirRel() + KindName() + ".json";
  }
  if (!text || text->empty()) return;
  ApplyFile(*text, source);
}

// The file is laid over the present tables: modes and keys it does not mention keep their values,
// and modes it adds are accepted. True means the new tables are in place, false that one error was
// logged and nothing changed.
bool Config::ApplyFile(const std::string& text, const std::string& source) {
  GeneralObject root;
  try {
    root = GlobalComponent::SolvaneSerializier::JSONDeserialize(text);
  } catch (const GlobalComponent::JsonParseError& e) {
    return Refuse(source, Engine::EscapeForLog(e.what()));
  }
  const Map* modes = root.As<Map>();
  if (!modes) return Refuse(source, "not a map of parameter modes");
  // Read into copies and keep them only when the whole file is good: a refused file leaves the
  // tables as they were, never half of it applied.
  OrderedTable<ParamTable> params;
  params.Reserve(Params.Size() + modes->size());
  // The new tables start empty, so CopyParams clones every entry and shares none with the tables
  // in use.
  for (const auto& [mode, table] : Params) CopyParams(table, params[mode]);
  OrderedTable<float> transitions = Transitions;
  auto bad = [&](std::string_view where, std::string_view why) {
    return Refuse(source, fmt::format("{0}: {1}", where, why));
  };
  for (const auto& [name, value] : *modes) {
    const Map* entries = value.As<Map>();
    if (!entries) return bad(Engine::NameForLog(name), "not a map of parameters");
    if (name == "Transitions") {
      for (const auto& [mode, time] : *entries) {
        const auto seconds = ParamFloat(time);
        // Zero is allowed and makes the switch to that mode immediate, as GetTransitionTime
        // returns 1 for it.
        if (!seconds || *seconds < 0)
          return bad("Transitions." + Engine::NameForLog(mode), "not a finite number of seconds, 0 or more");
        transitions[mode] = *seconds;
      }
      continue;
    }
    for (const auto& [key, array] : *entries) {
      const auto* values = array.As<std::vector<GeneralObject>>();
      if (!values || values->empty()) return bad(Where(name, key), "not a parameter array");
      // The first element names the kind, which decides the Param to make; the whole array then
      // goes to that Param's Deserialize.
      const std::string* kindName = (*values)[0].As<std::string>();
      const auto kind = kindName ? ConfigValueFromName(*kindName) : std::nullopt;
      if (!kind) return bad(Where(name, key), "no parameter kind");
      // Blending pairs every mode's entry with "Default"'s, so they must agree in kind.
      if (const auto* earlier = params.Empty() ? nullptr : params.begin()->second.Find(key);
          earlier && (*earlier)->Type() != *kind)
        return bad(Where(name, key), "another kind than the first mode's");
      // A new Param is filled rather than the copied one, so nothing of the former entry remains
      // in it.
      std::unique_ptr<Param> param = Param::Make(*kind);
      if (!param->Deserialize(*values)) {
        // Looks at the numbers again only to choose the wording; the array is refused either way.
        const bool unfit = std::any_of(values->begin(), values->end(), IsUnfitNumber);
        return bad(Where(name, key),
                   unfit ? "a number that is not finite or beyond a float's range" : "a bad parameter array");
      }
      params[name][key] = std::move(param);
    }
  }
  // Replaces the tables after the last check that can refuse. The former Param objects end here,
  // so pointers and string views into them are dead, while the live values stay until BlendStep or
  // LoadDefault takes up the new ones.
  Params = std::move(params);
  Transitions = std::move(transitions);
  return true;
}

}  // namespace Game::Character
