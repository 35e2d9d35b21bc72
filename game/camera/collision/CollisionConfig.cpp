/*
 * Gives the camera collision's two modes their built-in parameters, with the same values in both.
 * Each mode gets a table from its own call of Table, so a later change to one mode's entries
 * leaves the other's alone.
 */
#include "game/camera/collision/CollisionConfig.h"

namespace Game::Character {

namespace {
ParamTable Table() {
  ParamTable t;
  t["MinDistance"] = std::make_unique<RangeParam>(0.5f, 0, 10);
  t["ReturnSpeed"] = std::make_unique<RangeParam>(0.4f, 0, 1);
  t["ClipSpeed"] = std::make_unique<RangeParam>(0.05f, 0, 1);
  t["IgnoreCollisionTag"] = std::make_unique<StringParam>("Player");
  t["TransparentCollisionTag"] = std::make_unique<StringParam>("CameraTransparent");
  t["TargetSphereRadius"] = std::make_unique<RangeParam>(0.5f, 0, 1);
  t["RaycastTolerance"] = std::make_unique<RangeParam>(0.5f, 0, 1);
  t["TargetClipSpeed"] = std::make_unique<RangeParam>(0.1f, 0, 1);
  t["ReturnTargetSpeed"] = std::make_unique<RangeParam>(0.1f, 0, 1);
  t["SphereCastRadius"] = std::make_unique<RangeParam>(0.1f, 0, 1);
  t["SphereCastTolerance"] = std::make_unique<RangeParam>(0.5f, 0, 1);
  t["CollisionAlgorithm"] =
      std::make_unique<SelectionParam>(0, std::vector<std::string>{"Simple", "Spherical", "Volumetric"});
  t["ConeRadius"] = std::make_unique<Vector2Param>(Engine::Vector2{0.5f, 1});
  // Kept as a float; VolumetricCollision::Process cuts it to a whole number, and the upper limit
  // of 10 equals its maxRays.
  t["ConeSegments"] = std::make_unique<RangeParam>(3, 3, 10);
  t["HeadOffset"] = std::make_unique<RangeParam>(1.6f, 0, 10);
  t["NearClipPlane"] = std::make_unique<RangeParam>(0.01f, 0, 1);
  return t;
}
}  // namespace

void CollisionConfig::BuildTables() {
  // This table has to come first: Config takes the keys to blend from the first table and checks a
  // file's kinds against it.
  Params["Default"] = Table();
  Params["Transformer"] = Table();
}

}  // namespace Game::Character
