#pragma once
// The humanoid stand-in figure: the humanoid rig's bones drawn as one mannequin of capsules,
// spheres and boxes, each piece under the bone it belongs to. Limbs end in round caps around their
// joints and the knees, elbows and shoulders carry a joint ball, so no gap opens between two
// pieces however a joint turns. The rig's root marker has no piece. Each kind of character wears
// its own palette.
#include <span>

#include "engine/animation/AnimationData.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Geometry.h"
#include "engine/render/Mesh.h"

namespace Content {

struct MannequinPalette {
  Engine::Color skin;    // head, neck, forearms and hands
  Engine::Color top;     // chest, belly, upper arms, shoulders and elbows
  Engine::Color bottom;  // pelvis and legs
  Engine::Color shoes;
};

inline constexpr MannequinPalette kHeroPalette{
    {0.86f, 0.68f, 0.54f}, {0.12f, 0.42f, 0.78f}, {0.16f, 0.18f, 0.26f}, {0.08f, 0.08f, 0.09f}};
inline constexpr MannequinPalette kPedestrianPalette{
    {0.62f, 0.45f, 0.33f}, {0.9f, 0.6f, 0.15f}, {0.36f, 0.4f, 0.24f}, {0.32f, 0.2f, 0.12f}};
// The shooting range's dummies wear their side's colours.
inline constexpr MannequinPalette kGangPalette{
    {0.55f, 0.42f, 0.34f}, {0.72f, 0.1f, 0.12f}, {0.1f, 0.1f, 0.12f}, {0.05f, 0.05f, 0.05f}};
inline constexpr MannequinPalette kPlayerSidePalette{
    {0.8f, 0.64f, 0.5f}, {0.18f, 0.62f, 0.32f}, {0.85f, 0.85f, 0.8f}, {0.2f, 0.2f, 0.2f}};

// One drawn piece: a primitive at a place in its bone's rest frame (the humanoid rig's rest
// rotations are zero, so that frame is the character's own). A capsule's length runs along y.
struct MannequinPiece {
  const char* bone;  // the rig's own bone name
  Engine::PrimitiveType type;
  Engine::Vector3 centre;
  Engine::Vector3 size;  // the primitive's extent along its own axes
  Engine::Color MannequinPalette::*colour;
};

// Every piece of the figure, for the look and for its checks.
std::span<const MannequinPiece> MannequinPieces();

// Draws the rig's bones found below root (made by Engine::BuildRigModel without drawing, in either
// naming) in the palette. Pieces are named "<bone> Look".
void DressMannequin(const Engine::Avatar& rig, Engine::Transform* root, const MannequinPalette& palette);
// The rig's bones below parent, drawn; the root bone's object.
Engine::GameObject* BuildMannequin(const Engine::Avatar& rig, Engine::Transform* parent,
                                   const MannequinPalette& palette);

}  // namespace Content
