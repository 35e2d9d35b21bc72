#pragma once
// Per-frame input state and where it comes from. A source (the desktop window, or the headless
// runner's input script) feeds events; the input system turns them into this frame's state at the
// start of each frame.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/KeyCode.h"

namespace Engine {

class InputSystem;

// Something that produces input events; polled once per frame with the real time since start-up.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Poll(double realtime, InputSystem& input) = 0;
};

class InputSystem : public WorldSystem {
 public:
  explicit InputSystem(World& world) : world_(world) {}

  void SetSource(std::shared_ptr<InputSource> source) { source_ = std::move(source); }

  // Events from a source (or a test) for the frame being built.
  void PressKey(KeyCode key);
  void ReleaseKey(KeyCode key);

  bool GetKey(KeyCode key) const { return held_.contains(static_cast<int>(key)); }
  bool GetKeyDown(KeyCode key) const { return down_.contains(static_cast<int>(key)); }
  bool GetKeyUp(KeyCode key) const { return up_.contains(static_cast<int>(key)); }
  bool AnyKey() const { return !held_.empty(); }
  bool AnyKeyDown() const { return !down_.empty(); }

  void BeginFrame() override;
  std::uint64_t StateHash() const override;

 private:
  World& world_;
  std::shared_ptr<InputSource> source_;
  std::unordered_set<int> held_, down_, up_;
  std::unordered_set<int> pendingDown_, pendingUp_;
};

// Static reads of the current world's input, in the form gameplay code uses.
class Input {
 public:
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool AnyKey();
  static bool AnyKeyDown();
  // Null when no world runs.
  static InputSystem* System();
};

}  // namespace Engine
