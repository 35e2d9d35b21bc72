#pragma once
// The registry of named virtual axes and buttons. On-screen controls write to it by name; gameplay
// reads it by name. Rules:
//   - registering a name that is already registered is refused with an error line, and the new axis
//     or button stays unregistered (its writes reach nobody);
//   - a name with nothing registered reads 0 or false;
//   - removing a name zeroes it first, so a control switched off never leaves a stuck value;
//   - a button's down and up each report once, in the frame they happen (by the world's frame count).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/World.h"

namespace Engine {

class VirtualInput;

// An axis a control owns and writes. Keep the handle: writes go to the registry while it is
// registered, and nowhere once it has been removed or was refused.
class VirtualAxis {
 public:
  explicit VirtualAxis(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  float GetValue() const { return value_; }
  void Update(float value) { value_ = value; }
  bool IsRegistered() const { return registered_; }

 private:
  friend class VirtualInput;
  std::string name_;
  float value_ = 0;
  bool registered_ = false;
};

class VirtualInput : public WorldSystem {
 public:
  explicit VirtualInput(World& world) : world_(world) {}
  // The current world's registry, or null when no world runs.
  static VirtualInput* Current();

  // ---- axes
  // Makes an axis and registers it; on a duplicate name logs an error and returns it unregistered.
  std::shared_ptr<VirtualAxis> CreateAxis(std::string name);
  // False (with an error line) when the name is taken by another axis.
  bool RegisterAxis(const std::shared_ptr<VirtualAxis>& axis);
  // Zeroes and unregisters; an unknown name does nothing.
  void RemoveAxis(std::string_view name);
  bool AxisExists(std::string_view name) const;
  // The registered axis, or null.
  VirtualAxis* FindAxis(std::string_view name) const;
  float GetAxis(std::string_view name) const;
  // Writes a registered axis; an unknown name does nothing.
  void SetAxis(std::string_view name, float value);

  // ---- buttons
  // False (with an error line) when the name is already registered.
  bool CreateButton(std::string name);
  // Releases silently and unregisters.
  void RemoveButton(std::string_view name);
  bool ButtonExists(std::string_view name) const;
  // Pressing a name nobody registered registers it, so a UI button can press a name that only
  // gameplay reads. Pressing a held button, or releasing a free one, changes nothing.
  void PressButton(std::string_view name);
  void ReleaseButton(std::string_view name);
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;

  std::uint64_t StateHash() const override;

 private:
  struct Button {
    bool held = false;
    std::int64_t pressedFrame = -1;
    std::int64_t releasedFrame = -1;
  };
  std::int64_t Frame() const { return world_.GetTime().frameCount; }

  World& world_;
  std::map<std::string, std::shared_ptr<VirtualAxis>, std::less<>> axes_;
  std::map<std::string, Button, std::less<>> buttons_;
};

}  // namespace Engine
