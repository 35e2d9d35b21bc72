/*
 * Keeps two maps keyed by name, one of shared axis handles and one of button records, that
 * controls write and gameplay polls. An axis value lives in the shared handle, so a write through
 * the handle and a write by name land in the same place. A button stores its held flag and the
 * frame numbers of its last press and release; the down and up queries compare those with the
 * world's current frame, so no step has to clear them.
 */
#include "engine/input/VirtualInput.h"

#include <cmath>

#include "engine/core/Log.h"

namespace Engine {

VirtualInput* VirtualInput::Current() {
  World* w = World::Current();
  return w ? &w->GetSystem<VirtualInput>() : nullptr;
}

std::shared_ptr<VirtualAxis> VirtualInput::CreateAxis(std::string name) {
  auto axis = std::make_shared<VirtualAxis>(std::move(name));
  RegisterAxis(axis);
  return axis;
}

bool VirtualInput::RegisterAxis(const std::shared_ptr<VirtualAxis>& axis) {
  if (!axis) return false;
  auto it = axes_.find(axis->Name());
  if (it != axes_.end()) {
    // Handles are compared by identity, not by name: registering the same axis twice succeeds and
    // changes nothing.
    if (it->second == axis) return true;
    Log::Error("Virtual axis '{0}' is already registered", axis->Name());
    return false;
  }
  axes_.emplace(axis->Name(), axis);
  axis->registered_ = true;
  return true;
}

void VirtualInput::RemoveAxis(std::string_view name) {
  auto it = axes_.find(name);
  if (it == axes_.end()) return;
  // The owner's handle can outlive the map entry, so it is zeroed and marked before the erase ends
  // the registry's hold on it.
  it->second->value_ = 0;
  it->second->registered_ = false;
  axes_.erase(it);
}

bool VirtualInput::AxisExists(std::string_view name) const { return axes_.find(name) != axes_.end(); }

VirtualAxis* VirtualInput::FindAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? nullptr : it->second.get();
}

float VirtualInput::GetAxis(std::string_view name) const {
  VirtualAxis* a = FindAxis(name);
  return a ? a->GetValue() : 0.0f;
}

void VirtualInput::SetAxis(std::string_view name, float value) {
  if (VirtualAxis* a = FindAxis(name)) a->Update(value);
}

bool VirtualInput::CreateButton(std::string name) {
  if (buttons_.contains(name)) {
    Log::Error("Virtual button '{0}' is already registered", name);
    return false;
  }
  buttons_.emplace(std::move(name), Button{});
  return true;
}

void VirtualInput::RemoveButton(std::string_view name) {
  if (auto it = buttons_.find(name); it != buttons_.end()) buttons_.erase(it);
}

bool VirtualInput::ButtonExists(std::string_view name) const { return buttons_.find(name) != buttons_.end(); }

void VirtualInput::PressButton(std::string_view name) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Button{}).first;
  // Leaving here keeps the stamp of the first press, so a control that presses again each frame
  // while held reports one down.
  if (it->second.held) return;
  it->second.held = true;
  it->second.pressedFrame = Frame();
}

void VirtualInput::ReleaseButton(std::string_view name) {
  auto it = buttons_.find(name);
  if (it == buttons_.end() || !it->second.held) return;
  it->second.held = false;
  it->second.releasedFrame = Frame();
}

bool VirtualInput::GetButton(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.held;
}

bool VirtualInput::GetButtonDown(std::string_view name) const {
  auto it = buttons_.find(name);
  // A press in frame 120 answers true throughout frame 120 and false from 121, held or not. A
  // press and release inside one frame makes down and up both true while GetButton is already
  // false.
  return it != buttons_.end() && it->second.pressedFrame == Frame();
}

bool VirtualInput::GetButtonUp(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.releasedFrame == Frame();
}

std::uint64_t VirtualInput::StateHash() const {
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ULL;
  };
  for (const auto& [name, axis] : axes_) {
    mix(std::hash<std::string>{}(name));
    // Rounding to four decimals hides float noise: 0.5 and 0.50001 both mix in 5000.
    mix(static_cast<std::uint64_t>(std::llround(static_cast<double>(axis->GetValue()) * 1e4)));
  }
  // A free button adds nothing, and the frame stamps stay out of the hash.
  for (const auto& [name, b] : buttons_)
    if (b.held) mix(std::hash<std::string>{}(name));
  return h;
}

}  // namespace Engine
