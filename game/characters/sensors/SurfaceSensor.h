#pragma once
// A water sensor that also casts a short ray down for the ground and the water below.
#include <array>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/math/Vector.h"
#include "engine/physics/PhysicsTypes.h"
#include "game/characters/sensors/WaterSensor.h"

namespace Game::Character {

class SurfaceSensor : public WaterSensor {
 public:
  static constexpr int MaxHits = 10;

  // Logs each change of the surface state.
  bool PSS_DebugLog = false;
  Engine::LayerMask SurfaceLayerMask = Engine::LayerMask::Everything();
  Engine::Vector3 TransformPositionOffset;
  float CheckingRayLenght = 3;
  std::vector<Engine::RaycastHit> surfaceRaycastHits;
  std::array<Engine::RaycastHit, MaxHits> currentHits{};
  float groundHeight = UnknownHeight;

  bool AboveGround() const { return currSurfaceStatePack.AboveGround; }
  void SetAboveGround(bool value) { currSurfaceStatePack.AboveGround = value; }
  float CurrGroundSurfaceHeight() const { return groundHeight; }
  const SurfaceStatePack& CurrSurfaceStatePack() const { return currSurfaceStatePack; }

  void Awake() override;
  void CheckSurface() override;

 private:
  SurfaceStatePack lastLogged;
};

}  // namespace Game::Character
