/*
 * Turns camera parameters into arrays of boxed values and back, and blends one value into another.
 * Head puts the kind's name in element 0, so content starts at element 1 in both directions.
 * Reading passes each element through small converters that answer nothing for a value that does
 * not fit, and a parameter is assigned only once its elements have converted. Deserialize,
 * Interpolate and Set do not check the kind: the caller must pair each parameter with its own
 * class, since the casts are unchecked.
 */
#include "game/camera/config/Params.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "game/foundation/utils/Interpolation.h"

namespace Game::Character {

using GlobalComponent::GeneralObject;
using Utils::Interpolation;

namespace {

// Indexed by the enum's numeric value, so the order must follow ConfigValue. A new kind needs a
// name here, a higher bound than 6 in both name lookups and a case in Param::Make.
constexpr const char* kNames[] = {"Bool", "Range", "Vector3", "Vector2", "String", "Selection"};

// Booleans and text give nothing, so true is not read as 1 and the text "5" is not parsed.
std::optional<double> Number(const GeneralObject& o) {
  const auto p = o.Primitive();
  if (!p) return std::nullopt;
  return std::visit(
      [](const auto& v) -> std::optional<double> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string>) {
          return std::nullopt;
        } else {
          return static_cast<double>(v);
        }
      },
      *p);
}

std::optional<float> Float(const GeneralObject& o) { return ParamFloat(o); }

// 2.0 gives 2, while 2.5 gives nothing. NaN fails the first comparison because it differs from
// itself, and an infinity fails the range test; both must be gone before the cast, which is
// undefined for a value an int cannot hold.
std::optional<int> Whole(const GeneralObject& o) {
  const auto d = Number(o);
  if (!d || std::trunc(*d) != *d || *d < std::numeric_limits<int>::min() || *d > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*d);
}

// A finite number other than 0 is true, so 0.5 is true. NaN is turned away because it compares
// unequal to 0 and would pass for true.
std::optional<bool> Truth(const GeneralObject& o) {
  if (const bool* b = o.As<bool>()) return *b;
  if (auto d = Number(o); d && std::isfinite(*d)) return *d != 0;
  return std::nullopt;
}

// Numbers and booleans are accepted as text: 12 becomes "12" and true becomes "True".
std::optional<std::string> Text(const GeneralObject& o) {
  const auto p = o.Primitive();
  if (!p) return std::nullopt;
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "True" : "False";
        } else {
          return fmt::format("{}", v);
        }
      },
      *p);
}

Param::Values Head(ConfigValue kind) { return {GeneralObject::Box(std::string(ConfigValueName(kind)))}; }

template <class P>
const P& Same(const Param& p) {
  return static_cast<const P&>(p);
}

}  // namespace

std::optional<float> ParamFloat(const GeneralObject& value) {
  const auto d = Number(value);
  if (!d || IsUnfitNumber(value)) return std::nullopt;
  return static_cast<float>(*d);
}

// False for text and booleans, so a true answer tells a number out of range from a value of the
// wrong type. The comparison is negated so that NaN, which fails every ordering test, counts as
// unfit.
bool IsUnfitNumber(const GeneralObject& value) {
  const auto d = Number(value);
  // Beyond a float's range the conversion itself is undefined.
  return d && !(std::fabs(*d) <= static_cast<double>(std::numeric_limits<float>::max()));
}

const char* ConfigValueName(ConfigValue kind) {
  const int i = static_cast<int>(kind);
  return i >= 0 && i < 6 ? kNames[i] : nullptr;
}

std::optional<ConfigValue> ConfigValueFromName(std::string_view name) {
  for (int i = 0; i < 6; ++i)
    if (name == kNames[i]) return static_cast<ConfigValue>(i);
  return std::nullopt;
}

std::unique_ptr<Param> Param::Make(ConfigValue kind) {
  switch (kind) {
    case ConfigValue::Bool:
      return std::make_unique<BoolParam>();
    case ConfigValue::Range:
      return std::make_unique<RangeParam>();
    case ConfigValue::Vector3:
      return std::make_unique<Vector3Param>();
    case ConfigValue::Vector2:
      return std::make_unique<Vector2Param>();
    case ConfigValue::String:
      return std::make_unique<StringParam>();
    case ConfigValue::Selection:
      return std::make_unique<SelectionParam>();
  }
  return nullptr;
}

// ---- Bool

Param::Values BoolParam::Serialize() const {
  Values v = Head(Type());
  v.push_back(GeneralObject::Box(value));
  return v;
}
bool BoolParam::Deserialize(const Values& values) {
  if (values.size() < 2) return false;
  const auto b = Truth(values[1]);
  if (!b) return false;
  value = *b;
  return true;
}
// A boolean has no halfway state, so the new value holds from the first step, even at t = 0.
void BoolParam::Interpolate(const Param&, const Param& p1, float) { value = Same<BoolParam>(p1).value; }
void BoolParam::Set(const Param& p) { value = Same<BoolParam>(p).value; }

// ---- Range

Param::Values RangeParam::Serialize() const {
  Values v = Head(Type());
  v.push_back(GeneralObject::Box(value));
  v.push_back(GeneralObject::Box(min));
  v.push_back(GeneralObject::Box(max));
  return v;
}
// Three numbers are needed after the name, as in "Range", 60, 20, 100. They are converted before
// the first assignment, so a bad max cannot leave a new value beside old bounds.
bool RangeParam::Deserialize(const Values& values) {
  if (values.size() < 4) return false;
  const auto v = Float(values[1]), lo = Float(values[2]), hi = Float(values[3]);
  if (!v || !lo || !hi) return false;
  value = *v;
  min = *lo;
  max = *hi;
  return true;
}
// The bounds blend along with the value. Each line reads only the field it writes, so this
// parameter may itself be p0 or p1.
void RangeParam::Interpolate(const Param& p0, const Param& p1, float t) {
  const auto &a = Same<RangeParam>(p0), &b = Same<RangeParam>(p1);
  value = Interpolation::LerpS2(a.value, b.value, t);
  min = Interpolation::LerpS2(a.min, b.min, t);
  max = Interpolation::LerpS2(a.max, b.max, t);
}
void RangeParam::Set(const Param& p) {
  const auto& r = Same<RangeParam>(p);
  value = r.value;
  min = r.min;
  max = r.max;
}

// ---- Vector3

Param::Values Vector3Param::Serialize() const {
  Values v = Head(Type());
  for (float c : {value.x, value.y, value.z}) v.push_back(GeneralObject::Box(c));
  return v;
}
bool Vector3Param::Deserialize(const Values& values) {
  if (values.size() < 4) return false;
  const auto x = Float(values[1]), y = Float(values[2]), z = Float(values[3]);
  if (!x || !y || !z) return false;
  value = {*x, *y, *z};
  return true;
}
void Vector3Param::Interpolate(const Param& p0, const Param& p1, float t) {
  value = Interpolation::LerpS2(Same<Vector3Param>(p0).value, Same<Vector3Param>(p1).value, t);
}
void Vector3Param::Set(const Param& p) { value = Same<Vector3Param>(p).value; }

// ---- Vector2

Param::Values Vector2Param::Serialize() const {
  Values v = Head(Type());
  for (float c : {value.x, value.y}) v.push_back(GeneralObject::Box(c));
  return v;
}
bool Vector2Param::Deserialize(const Values& values) {
  if (values.size() < 3) return false;
  const auto x = Float(values[1]), y = Float(values[2]);
  if (!x || !y) return false;
  value = {*x, *y};
  return true;
}
void Vector2Param::Interpolate(const Param& p0, const Param& p1, float t) {
  value = Interpolation::LerpS2(Same<Vector2Param>(p0).value, Same<Vector2Param>(p1).value, t);
}
void Vector2Param::Set(const Param& p) { value = Same<Vector2Param>(p).value; }

// ---- String

Param::Values StringParam::Serialize() const {
  Values v = Head(Type());
  v.push_back(GeneralObject::Box(value));
  return v;
}
bool StringParam::Deserialize(const Values& values) {
  if (values.size() < 2) return false;
  auto s = Text(values[1]);
  if (!s) return false;
  value = std::move(*s);
  return true;
}
void StringParam::Interpolate(const Param&, const Param& p1, float) { value = Same<StringParam>(p1).value; }
void StringParam::Set(const Param& p) { value = Same<StringParam>(p).value; }

// ---- Selection

Param::Values SelectionParam::Serialize() const {
  Values v = Head(Type());
  v.push_back(GeneralObject::Box(index));
  for (const std::string& option : value) v.push_back(GeneralObject::Box(option));
  return v;
}
// Options are gathered aside and moved in last, so a refusal keeps the old list. With "Selection",
// 1, "A", "B" the index picks B; an index of 2 is refused, and so is an array with no options,
// whatever its index.
bool SelectionParam::Deserialize(const Values& values) {
  if (values.size() < 2) return false;
  const auto i = Whole(values[1]);
  if (!i) return false;
  std::vector<std::string> options;
  for (std::size_t k = 2; k < values.size(); ++k) {
    auto s = Text(values[k]);
    if (!s) return false;
    options.push_back(std::move(*s));
  }
  // An index the options cannot answer would be read past their end later.
  if (*i < 0 || *i >= static_cast<int>(options.size())) return false;
  index = *i;
  value = std::move(options);
  return true;
}
// The index is copied without a check against this parameter's own options, so both must hold the
// same list, as clones do.
void SelectionParam::Interpolate(const Param&, const Param& p1, float) { index = Same<SelectionParam>(p1).index; }
void SelectionParam::Set(const Param& p) { index = Same<SelectionParam>(p).index; }
int SelectionParam::Find(std::string_view option) const {
  for (std::size_t i = 0; i < value.size(); ++i)
    if (value[i] == option) return static_cast<int>(i);
  return -1;
}

}  // namespace Game::Character
