#pragma once
// The profile store: typed values kept as JSON text in the string slots of the preference store.
//
//   BaseProfile::StoreValue(7, "QualityLevel");               // {"$content":7,"$type":"System.Int32"}
//   int level = BaseProfile::ResolveValue("QualityLevel", 7);  // the stored value, or 7 (then stored)
//
// Every write is saved before it returns. A read with a default never fails: whatever cannot be
// read as the asked type is replaced by the default. Arrays are kept as a count under K + "Length"
// and one value per element under K + "0", K + "1", ...
//
// Values may be bool, any integer, float, double, std::string, registered enumerations and
// records (by value or through std::shared_ptr), dictionaries, std::optional of a primitive, and
// GeneralObject itself.
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "game/foundation/serialization/JsonText.h"
#include "game/foundation/serialization/NumberRules.h"
#include "game/foundation/serialization/SolvaneSerializier.h"

namespace profile_detail {

using Game::GlobalComponent::GeneralObject;
using Game::GlobalComponent::PrimitiveValue;

template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class U>
struct IsSharedPtr<std::shared_ptr<U>> : std::true_type {};

using Game::GlobalComponent::number_rules::IsInteger;

[[noreturn]] void ConversionFailed(const char* from, const char* to);

// The platform's general conversions of primitive values (see BaseProfile::To).
bool ParseBool(std::string_view text, bool& out);
bool ParseWhole(std::string_view text, std::int64_t& out);
bool ParseWhole(std::string_view text, std::uint64_t& out);
bool ParseReal(std::string_view text, double& out);
std::string FormatReal(double value);
std::string FormatReal(float value);

template <class T>
T ConvertPrimitive(const PrimitiveValue& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return std::visit(
        [](const auto& v) -> bool {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::string>) {
            bool b = false;
            if (!ParseBool(v, b)) ConversionFailed("System.String", "System.Boolean");
            return b;
          } else {
            return v != V{};
          }
        },
        value);
  } else if constexpr (IsInteger<T>) {
    return std::visit(
        [](const auto& v) -> T {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, bool>) {
            return v ? T{1} : T{0};
          } else if constexpr (std::is_same_v<V, double>) {
            T rounded{};
            if (!Game::GlobalComponent::number_rules::RoundToWhole(v, rounded))
              ConversionFailed("System.Double", "a whole number");
            return rounded;
          } else if constexpr (std::is_same_v<V, std::string>) {
            std::int64_t s = 0;
            std::uint64_t u = 0;
            if (ParseWhole(v, s) && std::in_range<T>(s)) return static_cast<T>(s);
            if (ParseWhole(v, u) && std::in_range<T>(u)) return static_cast<T>(u);
            ConversionFailed("System.String", "a whole number");
          } else {
            if (!std::in_range<T>(v)) ConversionFailed("a whole number", "a narrower whole number");
            return static_cast<T>(v);
          }
        },
        value);
  } else if constexpr (std::is_floating_point_v<T>) {
    return std::visit(
        [](const auto& v) -> T {
          using V = std::decay_t<decltype(v)>;
          double d = 0;
          if constexpr (std::is_same_v<V, bool>) {
            d = v ? 1.0 : 0.0;
          } else if constexpr (std::is_same_v<V, std::string>) {
            if (!ParseReal(v, d)) ConversionFailed("System.String", "a real number");
          } else {
            d = static_cast<double>(v);
          }
          if constexpr (std::is_same_v<T, float>) {
            return Game::GlobalComponent::JsonText::NarrowToFloat(d);
          } else {
            return static_cast<T>(d);
          }
        },
        value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return std::visit(
        [](const auto& v) -> std::string {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, bool>) {
            return v ? "True" : "False";
          } else if constexpr (std::is_same_v<V, double>) {
            return FormatReal(v);
          } else if constexpr (std::is_same_v<V, std::string>) {
            return v;
          } else {
            return std::to_string(v);
          }
        },
        value);
  } else {
    // Enumerations, records and containers are never made from a bare primitive.
    ConversionFailed("a primitive value", "a composite value");
  }
}

}  // namespace profile_detail

class BaseProfile {
 public:
  BaseProfile() = delete;

  // Raised by GetValue when a key holds nothing readable.
  class NullValueStoredExeption : public std::exception {
   public:
    const char* what() const noexcept override { return "BaseProfile.NullValueStoredExeption"; }
  };
  // A stored value that To cannot convert, or an object of another type than the one asked.
  class ConversionError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  // A key as callers pass it; a null text is the empty key.
  class Key {
   public:
    Key(const char* text) : text_(text ? text : "") {}  // NOLINT: keys convert implicitly
    Key(std::string_view text) : text_(text) {}         // NOLINT
    Key(const std::string& text) : text_(text) {}       // NOLINT
    std::string_view View() const { return text_; }
    std::string With(std::string_view suffix) const {
      std::string key(text_);
      key += suffix;
      return key;
    }

   private:
    std::string_view text_;
  };

  // ---- single values

  template <class T>
  static void StoreValue(const T& value, Key key) {
    Engine::Prefs::SetString(key.View(), TextOf(value));
    Engine::Prefs::Save();
  }

  template <class T>
  static T ResolveValue(Key key, T defaultValue) {
    try {
      const GeneralObject stored = Game::GlobalComponent::SolvaneSerializier::JSONDeserialize(StoredText(key));
      if (!stored.IsNull()) return FromObject<T>(stored);
    } catch (const std::exception&) {
      // Text that is not JSON, or a value that does not fit T, ends as an absent value does.
    }
    StoreValue(defaultValue, key);
    return defaultValue;
  }
  static std::string ResolveValue(Key key, const char* defaultValue) {
    return ResolveValue<std::string>(key, defaultValue ? defaultValue : "");
  }

  // The stored value, or T's empty value when nothing readable is stored; writes nothing. Throws
  // ConversionError when the stored value does not convert to T.
  template <class T>
  static T ResolveValueWitoutDefault(Key key) {
    GeneralObject stored;
    try {
      stored = Game::GlobalComponent::SolvaneSerializier::JSONDeserialize(StoredText(key));
    } catch (const Game::GlobalComponent::JsonParseError&) {
      Engine::Log::Info("BaseProfile: Error loading value with key = {0}", key.View());
    }
    if (stored.IsNull()) return T{};
    return FromObject<T>(stored);
  }

  // As ResolveValueWitoutDefault, but nothing readable raises NullValueStoredExeption.
  template <class T>
  static T GetValue(Key key) {
    GeneralObject stored;
    try {
      stored = Game::GlobalComponent::SolvaneSerializier::JSONDeserialize(StoredText(key));
    } catch (const Game::GlobalComponent::JsonParseError&) {
      throw NullValueStoredExeption();
    }
    if (stored.IsNull()) throw NullValueStoredExeption();
    return FromObject<T>(stored);
  }

  // Converts a primitive value (none stands for null) to T: number to number with a range check
  // (fractions to whole numbers round half to even), number to bool as not zero, text parsed.
  // Throws ConversionError. An optional T takes null as empty.
  template <class T>
  static T To(const std::optional<Game::GlobalComponent::PrimitiveValue>& value) {
    if constexpr (profile_detail::IsOptional<T>::value) {
      if (!value) return T{};
      return T(To<typename T::value_type>(value));
    } else {
      if (!value) {
        if constexpr (std::is_same_v<T, std::string>) {
          return {};
        } else {
          profile_detail::ConversionFailed("null", "a value type");
        }
      }
      return profile_detail::ConvertPrimitive<T>(*value);
    }
  }

  // ---- arrays

  template <class T>
  static void StoreArray(const std::vector<T>& values, Key key) {
    StoreValue(static_cast<int>(values.size()), key.With(LengthSuffix));
    for (std::size_t i = 0; i < values.size(); ++i) {
      const T& element = values[i];
      StoreValue(element, key.With(std::to_string(i)));
    }
  }

  template <class T>
  static void StoreLastElementOfArray(const T& value, Key key) {
    const int count = ResolveValue(key.With(LengthSuffix), 0);
    // Wraps rather than overflows at the largest count.
    StoreValue(static_cast<int>(static_cast<unsigned>(count) + 1u), key.With(LengthSuffix));
    StoreValue(value, key.With(std::to_string(count)));
  }

  // Null for a count of 0 (stored as 0 when absent); empty for a negative count or one above
  // MaxArrayLength, which no array the game stores reaches (the stored count is outside data).
  template <class T>
  static std::optional<std::vector<T>> ResolveArray(Key key) {
    const int count = ResolveValue(key.With(LengthSuffix), 0);
    if (count == 0) return std::nullopt;
    std::vector<T> values;
    if (count > MaxArrayLength) {
      Engine::Log::Debug("Stored {0} {1} is above {2}; the array reads as empty", key.With(LengthSuffix), count,
                         MaxArrayLength);
      return values;
    }
    for (int i = 0; i < count; ++i) values.push_back(ResolveValueWitoutDefault<T>(key.With(std::to_string(i))));
    return values;
  }

  static void ClearArray(Key key);

  // ---- keys; deleting does not save by itself

  static void ClearValue(Key key);
  static bool HasKey(Key key);
  static void ClearProfile();
  // Wipes the game progress and keeps the system settings, the level records and every key that
  // no progress owner names: runs the rows the subsystems registered with ProgressWipe.
  static void ClearBaseProfileWithoutSystemSettings();

  // ---- stored settings

  static float SoundVolume();
  static void SetSoundVolume(float volume);
  static float MusicVolume();
  static void SetMusicVolume(float volume);
  static bool SkipTraining();
  static void SetSkipTraining(bool skip);

  static constexpr const char* LengthSuffix = "Length";
  // The longest array read back, or cleared element by element.
  static constexpr int MaxArrayLength = 1 << 20;

 private:
  using GeneralObject = Game::GlobalComponent::GeneralObject;

  static std::string StoredText(Key key) { return Engine::Prefs::GetString(key.View(), ""); }

  template <class T>
  static std::string TextOf(const T& value) {
    if constexpr (profile_detail::IsOptional<T>::value) {
      return value ? TextOf(*value) : Game::GlobalComponent::SolvaneSerializier::JSONSerialize(GeneralObject());
    } else {
      return Game::GlobalComponent::SolvaneSerializier::JSONSerialize(value);
    }
  }

  // A non-null stored object as T.
  template <class T>
  static T FromObject(const GeneralObject& stored) {
    if constexpr (std::is_same_v<T, GeneralObject>) {
      return stored;
    } else if constexpr (profile_detail::IsOptional<T>::value) {
      return T(FromObject<typename T::value_type>(stored));
    } else {
      if constexpr (std::is_same_v<T, std::string>) {
        // A float reads back as its own shortest text, not as that of its widened double.
        if (const float* f = stored.As<float>()) return profile_detail::FormatReal(*f);
      }
      if (auto primitive = stored.Primitive()) return To<T>(primitive);
      if constexpr (profile_detail::IsSharedPtr<T>::value) {
        if (auto shared = stored.Shared<typename T::element_type>()) return shared;
      } else if constexpr (!profile_detail::IsInteger<T> && !std::is_floating_point_v<T> && !std::is_same_v<T, bool> &&
                           !std::is_same_v<T, std::string>) {
        if (const T* value = stored.As<T>()) return *value;
      }
      profile_detail::ConversionFailed(stored.Type()->FullName().c_str(), "the asked type");
    }
  }
};
