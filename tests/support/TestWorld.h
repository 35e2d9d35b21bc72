#pragma once
// A world for tests: steps frames of a chosen length and captures the log.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine::Testing {

class TestWorld {
 public:
  explicit TestWorld(WorldSettings settings = {}) : log_(LogLevel::Debug), world_(settings) {}

  World& world() { return world_; }
  LogCapture& log() { return log_; }

  void Frames(int n, float frameSeconds = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) world_.Step(frameSeconds);
  }
  void Seconds(float seconds, float frameSeconds = 1.0f / 60.0f) { world_.Advance(seconds, frameSeconds); }

 private:
  LogCapture log_;
  World world_;
};

// Records every hook it receives as "name:Hook", in one shared list.
class HookRecorder : public Component {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string label;
  bool recordSteps = false;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override {
    if (recordSteps) Note("FixedUpdate");
  }
  void Update() override {
    if (recordSteps) Note("Update");
  }
  void LateUpdate() override {
    if (recordSteps) Note("LateUpdate");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) {
    if (journal) journal->push_back((label.empty() ? Name() : label) + ":" + hook);
  }
};

}  // namespace Engine::Testing
