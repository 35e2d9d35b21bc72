#pragma once
// Where a character stands: over ground, over water, in water.
namespace Game::Character {

struct SurfaceStatePack {
  bool AboveGround = false;
  bool AboveWater = false;
  bool InWater = false;

  SurfaceStatePack() = default;
  SurfaceStatePack(bool aboveGround, bool aboveWater, bool inWater)
      : AboveGround(aboveGround), AboveWater(aboveWater), InWater(inWater) {}

  void SetTypePack(bool aboveGround, bool aboveWater, bool inWater) {
    AboveGround = aboveGround;
    AboveWater = aboveWater;
    InWater = inWater;
  }
};

}  // namespace Game::Character
