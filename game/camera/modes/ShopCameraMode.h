#pragma once
// The shop's camera: eases toward a viewpoint beside the item on show, covering a fixed share of
// the remaining way each frame step. It has no parameter store.
#include "game/camera/modes/CameraMode.h"

namespace Engine {
class GameObject;
}

namespace Game::Character {

class ShopCameraMode : public CameraMode {
 public:
  // The share of the way to the viewpoint covered each frame step.
  float CameraSpeed = 0.01f;
  // The viewpoint, "Position Finder", beside the target under the target's parent.
  Engine::Ref<Engine::GameObject> positionFinder;

  Modes::Type Type() const override { return Modes::Type::Shop; }
  void Init() override;
  void SetCameraTarget(Engine::Transform* target) override;
  void GameUpdate() override;
  // Without a store there is nothing to switch.
  void SetCameraConfigMode(const std::string&) override {}

 protected:
  void PositionFinderInit();
};

}  // namespace Game::Character
