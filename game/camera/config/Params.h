#pragma once
// The typed parameters of a camera parameter store, and the small ordered table they live in.
// Each kind blends from an old value to a new one, copies itself and round-trips through the
// array form of the parameter files: element 0 names the kind, the rest are its values.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math/Vector.h"
#include "game/foundation/serialization/GeneralObject.h"

namespace Game::Character {

enum class ConfigValue { Bool = 0, Range = 1, Vector3 = 2, Vector2 = 3, String = 4, Selection = 5 };

// The name a kind goes by in the parameter files ("Bool", "Range", ...); null for none.
const char* ConfigValueName(ConfigValue kind);
std::optional<ConfigValue> ConfigValueFromName(std::string_view name);
// A number of a parameter file as a float; nothing for other values, and for a number no float
// holds (NaN, an infinity or one beyond a float's range).
std::optional<float> ParamFloat(const GlobalComponent::GeneralObject& value);
// Whether the value is a number that ParamFloat refuses.
bool IsUnfitNumber(const GlobalComponent::GeneralObject& value);

class Param {
 public:
  using Values = std::vector<GlobalComponent::GeneralObject>;
  virtual ~Param() = default;

  virtual ConfigValue Type() const = 0;
  virtual Values Serialize() const = 0;
  // False, leaving the value as it was, when the array is too short or holds the wrong values.
  virtual bool Deserialize(const Values& values) = 0;
  // Both parameters are of this kind; t runs from 0 (p0) to 1 (p1).
  virtual void Interpolate(const Param& p0, const Param& p1, float t) = 0;
  virtual void Set(const Param& p) = 0;
  virtual std::unique_ptr<Param> Clone() const = 0;

  // A new parameter of the kind, with default content.
  static std::unique_ptr<Param> Make(ConfigValue kind);
};

class BoolParam final : public Param {
 public:
  explicit BoolParam(bool v = false) : value(v) {}
  bool value;
  ConfigValue Type() const override { return ConfigValue::Bool; }
  Values Serialize() const override;
  bool Deserialize(const Values& values) override;
  void Interpolate(const Param& p0, const Param& p1, float t) override;
  void Set(const Param& p) override;
  std::unique_ptr<Param> Clone() const override { return std::make_unique<BoolParam>(*this); }
};

// min and max bound only the editing widgets; the value is never clamped.
class RangeParam final : public Param {
 public:
  RangeParam(float v = 0, float lo = 0, float hi = 1) : value(v), min(lo), max(hi) {}
  float value, min, max;
  ConfigValue Type() const override { return ConfigValue::Range; }
  Values Serialize() const override;
  bool Deserialize(const Values& values) override;
  void Interpolate(const Param& p0, const Param& p1, float t) override;
  void Set(const Param& p) override;
  std::unique_ptr<Param> Clone() const override { return std::make_unique<RangeParam>(*this); }
};

class Vector3Param final : public Param {
 public:
  explicit Vector3Param(Engine::Vector3 v = {}) : value(v) {}
  Engine::Vector3 value;
  ConfigValue Type() const override { return ConfigValue::Vector3; }
  Values Serialize() const override;
  bool Deserialize(const Values& values) override;
  void Interpolate(const Param& p0, const Param& p1, float t) override;
  void Set(const Param& p) override;
  std::unique_ptr<Param> Clone() const override { return std::make_unique<Vector3Param>(*this); }
};

class Vector2Param final : public Param {
 public:
  explicit Vector2Param(Engine::Vector2 v = {}) : value(v) {}
  Engine::Vector2 value;
  ConfigValue Type() const override { return ConfigValue::Vector2; }
  Values Serialize() const override;
  bool Deserialize(const Values& values) override;
  void Interpolate(const Param& p0, const Param& p1, float t) override;
  void Set(const Param& p) override;
  std::unique_ptr<Param> Clone() const override { return std::make_unique<Vector2Param>(*this); }
};

class StringParam final : public Param {
 public:
  explicit StringParam(std::string v = {}) : value(std::move(v)) {}
  std::string value;
  ConfigValue Type() const override { return ConfigValue::String; }
  Values Serialize() const override;
  bool Deserialize(const Values& values) override;
  void Interpolate(const Param& p0, const Param& p1, float t) override;
  void Set(const Param& p) override;
  std::unique_ptr<Param> Clone() const override { return std::make_unique<StringParam>(*this); }
};

// The options belong to the stored parameter; blending and Set move only the index.
class SelectionParam final : public Param {
 public:
  SelectionParam(int i = 0, std::vector<std::string> options = {}) : index(i), value(std::move(options)) {}
  int index;
  std::vector<std::string> value;
  ConfigValue Type() const override { return ConfigValue::Selection; }
  Values Serialize() const override;
  // Refuses an index outside the options.
  bool Deserialize(const Values& values) override;
  void Interpolate(const Param& p0, const Param& p1, float t) override;
  void Set(const Param& p) override;
  std::unique_ptr<Param> Clone() const override { return std::make_unique<SelectionParam>(*this); }
  // The index of the first option equal to the text, or -1.
  int Find(std::string_view option) const;
};

// A table kept in insertion order, with a hash index: a parameter file may name any number of
// modes, and reading one must stay linear in its size.
template <class V>
class OrderedTable {
 public:
  using Entry = std::pair<std::string, V>;

  V* Find(std::string_view key) {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V* Find(std::string_view key) const { return const_cast<OrderedTable*>(this)->Find(key); }
  bool Contains(std::string_view key) const { return index_.find(key) != index_.end(); }
  // The entry of the key, appended at the end when new.
  V& operator[](std::string_view key) {
    if (V* v = Find(key)) return *v;
    entries_.emplace_back(std::string(key), V{});
    index_.emplace(entries_.back().first, entries_.size() - 1);
    return entries_.back().second;
  }
  // Later entries keep their order.
  bool Erase(std::string_view key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return false;
    const std::size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < entries_.size(); ++i) index_[entries_[i].first] = i;
    return true;
  }
  void Clear() {
    index_.clear();
    entries_.clear();
  }
  void Reserve(std::size_t size) {
    entries_.reserve(size);
    index_.reserve(size);
  }
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  // Iteration may change the values, never the keys.
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

using ParamTable = OrderedTable<std::unique_ptr<Param>>;

}  // namespace Game::Character
