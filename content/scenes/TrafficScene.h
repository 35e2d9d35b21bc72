#pragma once
// The game scene's traffic: the city's sector grid, the traffic manager with its cars, drivers and
// pedestrians, the fast-spawn area, a monitor of what the manager has out, and a demo key that
// sets the police on the player.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"

namespace Content {

// Logs "Traffic: <n> cars, <n> pedestrians, <n> police" whenever the manager's counts change.
class TrafficMonitor : public Engine::Component {
 public:
  void Update() override;

 private:
  int cars_ = -1, pedestrians_ = -1, police_ = -1;
};

// Demo aid, until crimes raise the police: each press of the key lowers the player's relation
// with the police by 2, one star's worth.
class PoliceDemoKey : public Engine::Component {
 public:
  Engine::KeyCode key = Engine::KeyCode::P;
  void Update() override;
};

// Wakes the sector grid once the camera has come to the viewer it follows (or late enough that it
// never stays asleep), then turns itself off.
class SectorGridStart : public Engine::Component {
 public:
  Engine::Ref<Engine::GameObject> grid;
  Engine::Ref<Engine::Transform> viewer;
  void LateUpdate() override;

 private:
  float waited_ = 0;
};

// Builds the traffic under the city root; its markers (the pedestrian mixes, the fast-spawn area)
// come from the city builder.
void BuildTraffic(Engine::GameObject* city, Engine::GameObject* hero);

}  // namespace Content
