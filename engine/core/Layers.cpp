/*
 * Keeps one process-wide table of layer names, which the look-ups, SetName and Reset share. An
 * unnamed layer is an empty string in it.
 */
#include "engine/core/Layers.h"

namespace Engine {
namespace {

std::array<std::string, kLayerCount>& Names() {
  static std::array<std::string, kLayerCount> names = [] {
    std::array<std::string, kLayerCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  // Unnamed slots are empty strings, so without this check an empty name would match the first of
  // them, layer 3 with the built-in names.
  if (name.empty()) return -1;
  auto& names = Names();
  for (int i = 0; i < kLayerCount; ++i)
    if (names[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

std::string Layers::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  return Names()[static_cast<std::size_t>(layer)];
}

bool Layers::SetName(int layer, std::string_view name) {
  if (layer < 0 || layer >= kLayerCount) return false;
  // Duplicates are accepted; NameToLayer then finds the lowest layer with the name.
  Names()[static_cast<std::size_t>(layer)] = std::string(name);
  return true;
}

void Layers::Reset() {
  auto& names = Names();
  for (auto& n : names) n.clear();
  names[0] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[5] = "UI";
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask mask;
  // An unknown name gives -1, which Of turns into an empty mask. "Water" and "UI" at 4 and 5 give
  // 0x10 | 0x20 = 0x30.
  for (auto n : names) mask = mask | Of(Layers::NameToLayer(n));
  return mask;
}

}  // namespace Engine
