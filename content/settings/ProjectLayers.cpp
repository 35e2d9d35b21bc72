/*
 * Turns a table of layer contacts into the physics world's pairwise ignore flags. Row gives one
 * layer's list, LayersMeet joins the lists of both layers, and ApplyLayers writes the negated
 * answer for each pair. The cull distances are a separate table that shares only the layer
 * numbers.
 */
#include "content/settings/ProjectLayers.h"

#include "engine/physics/PhysicsWorld.h"

namespace Content {

using namespace Engine;

namespace {

// The matrix as rows: each layer and the layers it meets. Symmetric pairs are listed from at least
// one side; LayersMeet answers for both orders.
LayerMask Row(int layer) {
  static const LayerMask movers = Masks::Of({Layer::Default, Layer::Character, Layer::BigDynamic});
  static const LayerMask common =
      movers | Masks::Of({Layer::Terrain, Layer::SmallDynamic, Layer::ComplexStaticObject, Layer::SimpleStaticObject,
                          Layer::Water, Layer::Interactive, Layer::CollisionSensor, Layer::AutopilotSensor,
                          Layer::PlayerSensor});
  switch (layer) {
    case Layer::Default:
    case Layer::Character:
    case Layer::BigDynamic:
      return common;
    case Layer::SmallDynamic:
      // Dropping a layer here works only because the PlayerSensor and Interactive rows omit
      // SmallDynamic too; one side listing the other is enough to make them meet.
      return common & ~Masks::Of({Layer::PlayerSensor, Layer::Interactive});
    case Layer::TrafficPseudoObstacles:
      return Masks::Of({Layer::CollisionSensor});
    case Layer::AutopilotSensor:
      return Masks::Of({Layer::Character, Layer::SmallDynamic, Layer::BigDynamic, Layer::ComplexStaticObject,
                        Layer::SimpleStaticObject});
    case Layer::AmbiantSound:
      return Masks::Of({Layer::PlayerSensor});
    case Layer::PlayerSensor:
      return Masks::Of({Layer::Character, Layer::BigDynamic, Layer::AmbiantSound, Layer::Interactive, Layer::Default});
    // An empty row doesn't isolate a layer: Terrain lands here, yet meets Default through
    // Default's row, though not itself.
    default:
      return LayerMask::Nothing();
  }
}

}  // namespace

bool LayersMeet(int a, int b) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return Row(a).Contains(b) || Row(b).Contains(a);
}

void ApplyLayers(World& world) {
  for (const auto& n : kLayerNames) Layers::SetName(n.layer, n.name);
  auto& physics = world.GetSystem<PhysicsWorld>();
  // Starting b at a covers each unordered pair once, a layer with itself included.
  for (int a = 0; a < kLayerCount; ++a)
    for (int b = a; b < kLayerCount; ++b) physics.IgnoreLayerCollision(a, b, !LayersMeet(a, b));
}

std::array<float, kLayerCount> LayerCullDistances() {
  std::array<float, kLayerCount> d;
  // Layers without an entry below keep this value.
  d.fill(500);
  d[Layer::Terrain] = 15000;
  d[Layer::SmallDynamic] = 200;
  d[Layer::ComplexStaticObject] = 1800;
  d[Layer::SimpleStaticObject] = 400;
  d[Layer::Skyline] = 15000;
  return d;
}

}  // namespace Content
