#pragma once
// The 32 named layers, layer masks and tags.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Engine {

inline constexpr int kLayerCount = 32;

class Layers {
 public:
  // -1 when no layer has the name.
  static int NameToLayer(std::string_view name);
  // Empty when the layer is unnamed or out of range.
  static std::string LayerToName(int layer);
  static bool SetName(int layer, std::string_view name);
  // Back to the built-in names only.
  static void Reset();
};

struct LayerMask {
  std::uint32_t value = 0;

  constexpr LayerMask() = default;
  constexpr explicit LayerMask(std::uint32_t v) : value(v) {}
  static constexpr LayerMask Everything() { return LayerMask(0xffffffffu); }
  static constexpr LayerMask Nothing() { return LayerMask(0u); }
  static constexpr LayerMask Of(int layer) {
    return layer >= 0 && layer < kLayerCount ? LayerMask(1u << layer) : LayerMask();
  }
  // Mask of the named layers; unknown names add nothing.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);

  constexpr bool Contains(int layer) const { return layer >= 0 && layer < kLayerCount && (value & (1u << layer)) != 0; }
  friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return LayerMask(a.value | b.value); }
  friend constexpr LayerMask operator&(LayerMask a, LayerMask b) { return LayerMask(a.value & b.value); }
  friend constexpr LayerMask operator~(LayerMask a) { return LayerMask(~a.value); }
  friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.value == b.value; }
};

inline constexpr std::string_view kUntagged = "Untagged";

}  // namespace Engine
