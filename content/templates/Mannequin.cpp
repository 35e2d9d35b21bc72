/*
 * Draws a humanoid rig as a figure of primitives taken from one fixed table. DressMannequin looks
 * up the rig index of the bone a piece names, finds the transform below the root that bears one of
 * that bone's names, and hangs the primitive there in its palette colour. BuildMannequin makes the
 * bones undrawn first and dresses them afterwards, since a piece needs an existing transform to
 * hang on.
 */
#include "content/templates/Mannequin.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/animation/RigModel.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace Content {

using namespace Engine;

namespace {

using P = MannequinPalette;
constexpr PrimitiveType kBox = PrimitiveType::Cube;
constexpr PrimitiveType kBall = PrimitiveType::Sphere;
constexpr PrimitiveType kLimb = PrimitiveType::Capsule;

// Bone origins at rest (metres above the feet): hips 1.0, spine 1.1, chest 1.3, neck 1.55, head 1.65,
// shoulders at ±0.05 and the arms at ±0.2 at 1.5, elbows 1.2, wrists 0.93, hips' joints at ±0.1
// at 0.95, knees 0.5, ankles 0.05. Each limb reaches a few centimetres past both of its joints.
// clang-format off
constexpr MannequinPiece kPieces[] = {
    {"hips",        kBall, {0, 0, 0},          {0.32f, 0.28f, 0.21f}, &P::bottom},
    {"spine",       kBall, {0, 0.1f, 0},       {0.28f, 0.28f, 0.19f}, &P::top},
    {"chest",       kBox,  {0, 0.13f, 0},      {0.44f, 0.3f, 0.22f}, &P::top},
    {"neck",        kLimb, {0, 0.05f, 0},      {0.09f, 0.16f, 0.09f}, &P::skin},
    {"head",        kBall, {0, 0.11f, 0.01f},  {0.21f, 0.27f, 0.23f}, &P::skin},
    {"upper_arm.L", kBall, {0, 0, 0},          {0.11f, 0.11f, 0.11f}, &P::top},
    {"upper_arm.L", kLimb, {0, -0.15f, 0},     {0.095f, 0.36f, 0.095f}, &P::top},
    {"forearm.L",   kBall, {0, 0, 0},          {0.095f, 0.095f, 0.095f}, &P::top},
    {"forearm.L",   kLimb, {0, -0.135f, 0},    {0.085f, 0.33f, 0.085f}, &P::skin},
    {"hand.L",      kBox,  {0, -0.055f, 0.005f}, {0.075f, 0.14f, 0.05f}, &P::skin},
    {"upper_arm.R", kBall, {0, 0, 0},          {0.11f, 0.11f, 0.11f}, &P::top},
    {"upper_arm.R", kLimb, {0, -0.15f, 0},     {0.095f, 0.36f, 0.095f}, &P::top},
    {"forearm.R",   kBall, {0, 0, 0},          {0.095f, 0.095f, 0.095f}, &P::top},
    {"forearm.R",   kLimb, {0, -0.135f, 0},    {0.085f, 0.33f, 0.085f}, &P::skin},
    {"hand.R",      kBox,  {0, -0.055f, 0.005f}, {0.075f, 0.14f, 0.05f}, &P::skin},
    {"thigh.L",     kLimb, {0, -0.215f, 0},    {0.14f, 0.54f, 0.14f}, &P::bottom},
    {"shin.L",      kBall, {0, 0, 0},          {0.125f, 0.125f, 0.125f}, &P::bottom},
    {"shin.L",      kLimb, {0, -0.22f, 0},     {0.11f, 0.52f, 0.11f}, &P::bottom},
    {"foot.L",      kBox,  {0, -0.01f, 0.05f}, {0.1f, 0.08f, 0.26f}, &P::shoes},
    {"thigh.R",     kLimb, {0, -0.215f, 0},    {0.14f, 0.54f, 0.14f}, &P::bottom},
    {"shin.R",      kBall, {0, 0, 0},          {0.125f, 0.125f, 0.125f}, &P::bottom},
    {"shin.R",      kLimb, {0, -0.22f, 0},     {0.11f, 0.52f, 0.11f}, &P::bottom},
    {"foot.R",      kBox,  {0, -0.01f, 0.05f}, {0.1f, 0.08f, 0.26f}, &P::shoes},
};
// clang-format on

constexpr std::array kParts = {&P::skin, &P::top, &P::bottom, &P::shoes};

}  // namespace

// The span views a constant array with static storage, so callers may keep it.
std::span<const MannequinPiece> MannequinPieces() { return kPieces; }

void DressMannequin(const Avatar& rig, Transform* root, const MannequinPalette& palette) {
  if (!root) return;
  std::unordered_map<std::string, Transform*> below;
  // Names are gathered before this call makes its pieces, so the new look objects are not among
  // them. emplace keeps the first transform of a name and ignores later ones.
  for (Transform* t : root->GetComponentsInChildren<Transform>(true)) below.emplace(t->Name(), t);
  // One material for each part of the palette, shared by the figure's pieces.
  std::array<std::shared_ptr<Material>, kParts.size()> paints;
  // paints[i] belongs to kParts[i]; the loop over the pieces relies on this shared index.
  for (std::size_t i = 0; i < kParts.size(); ++i) {
    paints[i] = Material::Create("Standard");
    paints[i]->SetColor(palette.*kParts[i]);
  }
  for (const MannequinPiece& piece : kPieces) {
    const int index = rig.FindBone(piece.bone);
    if (index < 0) continue;
    Transform* bone = nullptr;
    // The bone may stand under any of its names, depending on the naming the model was built with.
    // The first name that matches wins.
    for (const std::string& name : rig.NamesOf(index))
      if (auto found = below.find(name); found != below.end() && !bone) bone = found->second;
    if (!bone) continue;
    GameObject* look = CreatePrimitive(piece.type, bone);
    look->SetName(bone->Name() + " Look");
    // The centre is measured from the bone's joint: a thigh 0.54 long centred at -0.215 runs from
    // 0.055 above the hip joint to 0.485 below it, 0.035 past the knee.
    look->transform()->SetLocalPosition(piece.centre);
    // The capsule primitive is 1 wide and 2 tall; the others are 1 across.
    const float lengthScale = piece.type == kLimb ? 0.5f : 1.0f;
    // A thigh 0.54 long gets a y scale of 0.27, which the 2 tall capsule turns back into 0.54.
    look->transform()->SetLocalScale({piece.size.x, piece.size.y * lengthScale, piece.size.z});
    // This compares palette members, not colour values, so a palette may give two parts the same
    // colour.
    for (std::size_t i = 0; i < kParts.size(); ++i)
      if (kParts[i] == piece.colour) look->GetComponent<MeshRenderer>()->SetSharedMaterial(paints[i]);
  }
}

GameObject* BuildMannequin(const Avatar& rig, Transform* parent, const MannequinPalette& palette) {
  GameObject* root = BuildRigModel(rig, parent, RigNaming::Alias, false);
  // The search for bones starts at the parent if there is one, else at the new root bone; with
  // neither, DressMannequin returns at once.
  DressMannequin(rig, parent ? parent : (root ? root->transform() : nullptr), palette);
  return root;
}

}  // namespace Content
