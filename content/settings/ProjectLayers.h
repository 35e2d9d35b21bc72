#pragma once
// The project's layers, tags, collision matrix, layer masks and cull distances: the one place that
// names them. Code that needs a layer uses these constants, never a bare number.
#include <array>
#include <initializer_list>
#include <string_view>

#include "engine/core/Layers.h"
#include "engine/core/World.h"

namespace Content {

namespace Layer {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int Terrain = 8;
inline constexpr int Character = 9;
inline constexpr int SmallDynamic = 12;
inline constexpr int BigDynamic = 13;
inline constexpr int ComplexStaticObject = 14;
inline constexpr int TrafficPseudoObstacles = 15;
inline constexpr int CollisionSensor = 16;
inline constexpr int AutopilotSensor = 17;
inline constexpr int AmbiantSound = 18;
inline constexpr int PlayerSensor = 19;
inline constexpr int ShopRoom = 20;
inline constexpr int MiniMap = 21;
inline constexpr int Interactive = 22;
inline constexpr int SimpleStaticObject = 27;
inline constexpr int Skyline = 30;
}  // namespace Layer

struct LayerName {
  int layer;
  std::string_view name;
};
// Every named layer, the engine's own included.
inline constexpr std::array<LayerName, 20> kLayerNames{{
    {Layer::Default, "Default"},
    {Layer::TransparentFX, "TransparentFX"},
    {Layer::IgnoreRaycast, "Ignore Raycast"},
    {Layer::Water, "Water"},
    {Layer::UI, "UI"},
    {Layer::Terrain, "Terrain"},
    {Layer::Character, "Character"},
    {Layer::SmallDynamic, "SmallDynamic"},
    {Layer::BigDynamic, "BigDynamic"},
    {Layer::ComplexStaticObject, "ComplexStaticObject"},
    {Layer::TrafficPseudoObstacles, "TrafficPseudoObstacles"},
    {Layer::CollisionSensor, "CollisionSensor"},
    {Layer::AutopilotSensor, "AutopilotSensor"},
    {Layer::AmbiantSound, "AmbiantSound"},
    {Layer::PlayerSensor, "PlayerSensor"},
    {Layer::ShopRoom, "ShopRoom"},
    {Layer::MiniMap, "MiniMap"},
    {Layer::Interactive, "Interactive"},
    {Layer::SimpleStaticObject, "SimpleStaticObject"},
    {Layer::Skyline, "Skyline"},
}};

namespace Tag {
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Robot = "Robot";
inline constexpr std::string_view Untweakable = "Untweakable";
inline constexpr std::string_view Racer = "Racer";
inline constexpr std::string_view PlayerRacer = "PlayerRacer";
inline constexpr std::string_view Untagged = Engine::kUntagged;
inline constexpr std::string_view GunPickUp = "GunPickUp";
inline constexpr std::string_view CameraTransparent = "CameraTransparent";
inline constexpr std::string_view MainCamera = "MainCamera";
}  // namespace Tag

namespace Masks {
using Engine::LayerMask;
constexpr LayerMask Of(std::initializer_list<int> layers) {
  LayerMask m;
  for (int l : layers) m = m | LayerMask::Of(l);
  return m;
}
inline constexpr LayerMask RopeWalls = Of({Layer::ComplexStaticObject});
inline constexpr LayerMask RopeDrag = Of({Layer::Character, Layer::SmallDynamic, Layer::BigDynamic, Layer::Default});
inline constexpr LayerMask RopeDoNotShootThrough = Of({Layer::SimpleStaticObject});
inline constexpr LayerMask Shooting = Of({Layer::Default, Layer::Terrain, Layer::Character, Layer::SmallDynamic,
                                          Layer::BigDynamic, Layer::ComplexStaticObject, Layer::SimpleStaticObject});
inline constexpr LayerMask Aiming = Of({Layer::Character, Layer::BigDynamic});
inline constexpr LayerMask Explosion = Of({Layer::Default, Layer::Character, Layer::SmallDynamic, Layer::BigDynamic});
inline constexpr LayerMask ExplosionBlockers = Of({Layer::Terrain, Layer::ComplexStaticObject});
inline constexpr LayerMask Ground =
    Of({Layer::Default, Layer::Terrain, Layer::BigDynamic, Layer::ComplexStaticObject, Layer::SimpleStaticObject});
inline constexpr LayerMask VaultObstacles =
    Of({Layer::BigDynamic, Layer::ComplexStaticObject, Layer::SimpleStaticObject});
inline constexpr LayerMask TransformerSpace =
    Of({Layer::Terrain, Layer::BigDynamic, Layer::ComplexStaticObject, Layer::SimpleStaticObject});
inline constexpr LayerMask MainCamera = ~Of({Layer::ShopRoom, Layer::MiniMap});
inline constexpr LayerMask MapCamera = Of({Layer::MiniMap});
inline constexpr LayerMask RoomCamera = Of({Layer::ShopRoom});
}  // namespace Masks

// Whether two layers collide or raise trigger events in the game's matrix.
bool LayersMeet(int a, int b);
// Names the layers (process-wide) and sets the world's collision matrix.
void ApplyLayers(Engine::World& world);
// Per-layer cull distances for the main camera: 500 m, with the ground and skyline far, the static
// layers in between and small dynamic bodies near.
std::array<float, Engine::kLayerCount> LayerCullDistances();

}  // namespace Content
