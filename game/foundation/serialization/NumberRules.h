#pragma once
// The number rules that the serializer and the profile store share: which types count as whole
// numbers, their range as doubles, and how a real number becomes a whole one (rounded half to even,
// refused when not finite or out of range).
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace Game::GlobalComponent::number_rules {

template <class T>
inline constexpr bool IsCharacter =
    std::is_same_v<T, char> || std::is_same_v<T, wchar_t> || std::is_same_v<T, char8_t> ||
    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>;
// Integral types that hold numbers: neither bool nor a character type.
template <class T>
inline constexpr bool IsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && !IsCharacter<T>;

// Bounds of a whole-number type as doubles: low is exact, high is the first value above the range.
// Both are powers of two (or zero), so exact in a double.
template <class T>
requires IsInteger<T>
constexpr std::pair<double, double> WholeRange() {
  using L = std::numeric_limits<T>;
  return {static_cast<double>(L::min()), 2.0 * static_cast<double>(L::max() / 2 + 1)};
}

// The value rounded to the nearest whole number, ties to even; false (out untouched) when it is
// not finite or the result is outside T.
template <class T>
requires IsInteger<T>
bool RoundToWhole(double value, T& out) {
  if (!std::isfinite(value)) return false;
  // The default rounding mode rounds half to even.
  const double rounded = std::nearbyint(value);
  const auto [low, high] = WholeRange<T>();
  if (rounded < low || rounded >= high) return false;
  out = static_cast<T>(rounded);
  return true;
}

}  // namespace Game::GlobalComponent::number_rules
