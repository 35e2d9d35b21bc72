#pragma once
// Stand-in behaviours for the scenes until the real subsystems fill them.
#include <string>

#include "engine/core/World.h"

namespace Content {

// Turns its object about the vertical axis.
class Spinner : public Engine::Component {
 public:
  float degreesPerSecond = 45;
  void Update() override;
};

// Loads the next scene in the background after a wait, or at once when Return is pressed.
class TimedSceneSwitch : public Engine::Component {
 public:
  std::string nextScene;
  float seconds = 2;
  void Start() override;
  void Update() override;

 private:
  Engine::Routine WaitThenSwitch();
  void Switch();
  bool switching_ = false;
};

// Heads for a random point near home, picking a new one every few seconds.
class Wanderer : public Engine::Component {
 public:
  float radius = 10, speed = 2, repick = 2;
  void Start() override;
  void Update() override;

 private:
  Engine::Vector3 home_, target_;
};

}  // namespace Content
