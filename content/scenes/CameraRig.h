#pragma once
// The game camera of the game scene: the camera manager on "Main Camera" with the third-person,
// dead and first-person modes on its sibling objects, the collision service on the camera, the
// camera effects the game plays, and a wall and a glass panel on the demo walk that show the
// camera pulling in and an occluder fading.
#include <vector>

#include "engine/core/World.h"

namespace Engine {
class Camera;
}

namespace Content {

// Returns the camera, for the scene to set its far clip and culling.
Engine::Camera* BuildCameraRig(Engine::Transform* hero);
// Beside the hero's start, wherever that is.
void BuildCameraDemoProps(Engine::Vector3 heroStart);

// Logs once a second, at debug level, how far the camera stands from its look-at point and the
// alpha of every occluder being faded; and each camera effect that starts or stops.
class CameraMonitor : public Engine::Component {
 public:
  float every = 1;
  void Update() override;

 private:
  void LogEffects();
  float since_ = 0;
  std::vector<bool> playing_;
};

}  // namespace Content
