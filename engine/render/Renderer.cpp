/*
 * Works out world boxes, registers renderers while they are enabled, and tracks which materials
 * and meshes belong to one object alone. Each material slot has a flag at the same index in
 * owned_, so both vectors must change size together; a MeshFilter has a single flag. The shared
 * setters clear the flag and the others set it. Reading through material(), materials() or mesh()
 * copies an asset whose flag is clear, then sets the flag so later reads return the same copy.
 */
#include "engine/render/Renderer.h"

#include <cmath>

#include "engine/render/RenderSystem.h"

namespace Engine {

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
  // The centre moves with the matrix; each world half-extent sums the absolute matrix row.
  Vector3 c = m.MultiplyPoint3x4(local.center);
  Vector3 e;
  // Absolute values stop terms of opposite sign from cancelling: a row of (1, -2, 0) with extents
  // (1, 3, 1) gives 1 + 6 = 7, not -5. The result encloses the turned box, so it can be larger
  // than the mesh needs.
  for (int row = 0; row < 3; ++row) {
    e[row] = std::fabs(m.At(row, 0)) * local.extents.x + std::fabs(m.At(row, 1)) * local.extents.y +
             std::fabs(m.At(row, 2)) * local.extents.z;
  }
  Bounds out;
  out.center = c;
  out.extents = e;
  return out;
}

Matrix4x4 NormalMatrix(const Matrix4x4& model) {
  Matrix4x4 n = model.Inverse().Transpose();
  // Transposing puts the inverse's translation in the bottom row; clearing it leaves only the 3 x
  // 3 part. A scale of 2 along x becomes 0.5 here, so transformed normals may need normalizing.
  for (int i = 0; i < 3; ++i) n.At(i, 3) = n.At(3, i) = 0;
  n.At(3, 3) = 1;
  return n;
}

// Expands the 3 x 3 determinant along the first row. Scale (-1, 1, 1) gives -1 and mirrors; (-1,
// -1, 1) gives 1 and does not. A flattened axis gives 0, which counts as not mirrored.
bool MirrorsFaces(const Matrix4x4& m) {
  const float determinant = m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
                            m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
                            m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
  return determinant < 0;
}

Bounds Renderer::bounds() const { return TransformBounds(transform()->LocalToWorldMatrix(), LocalBounds()); }

void Renderer::OnEnable() {
  // The system is remembered so that OnDisable leaves the same one it joined, even if another
  // world is current by then.
  system_ = RenderSystem::Current();
  if (system_) system_->Add(this);
}

void Renderer::OnDisable() {
  if (system_) system_->Remove(this);
  system_ = nullptr;
}

std::shared_ptr<Material> Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    owned_.push_back(false);
  } else {
    // Only the first slot changes; later slots keep their materials and flags.
    materials_[0] = std::move(material);
    owned_[0] = false;
  }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  owned_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::OwnSlot(std::size_t index) {
  std::shared_ptr<Material>& slot = materials_[index];
  // An empty slot is returned as null with its flag still clear, so a shared material put there
  // later is copied as usual.
  if (!slot || owned_[index]) return slot;
  auto copy = std::make_shared<Material>(*slot);
  copy->SetName(slot->Name() + " (Instance)");
  slot = std::move(copy);
  owned_[index] = true;
  return slot;
}

std::shared_ptr<Material> Renderer::material() { return materials_.empty() ? nullptr : OwnSlot(0); }

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  for (std::size_t i = 0; i < materials_.size(); ++i) OwnSlot(i);
  return materials_;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
  SetSharedMaterial(std::move(material));
  // SetSharedMaterial has just made sure that slot 0 exists and cleared its flag, so this must
  // come after it.
  owned_[0] = true;
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  owned_.assign(materials_.size(), true);
}

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  owned_ = false;
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
  if (mesh_ && !owned_) {
    auto copy = std::make_shared<Mesh>(*mesh_);
    copy->SetName(mesh_->Name() + " Instance");
    mesh_ = std::move(copy);
    owned_ = true;
  }
  return mesh_;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  owned_ = true;
}

Bounds MeshRenderer::LocalBounds() const {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  return filter && filter->sharedMesh() ? filter->sharedMesh()->bounds() : Bounds();
}

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  // A null mesh leaves the last box in place. A new mesh replaces the box, so a custom one has to
  // be set after the mesh.
  if (mesh_) localBounds_ = mesh_->bounds();
}

Bounds SkinnedMeshRenderer::bounds() const {
  const Transform* space = rootBone_ ? rootBone_.Get() : transform();
  return TransformBounds(space->LocalToWorldMatrix(), localBounds_);
}

Bounds SpriteRenderer::LocalBounds() const { return sprite_ ? sprite_->LocalBounds() : Bounds(); }

GameObject* CreatePrimitive(PrimitiveType type, Transform* parent) {
  auto mesh = Mesh::Primitive(type);
  GameObject* go = GameObject::Create(mesh->Name(), parent);
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  // Assigned as shared, so primitives use one material until material() is called on one of them.
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(RenderSystem::Globals().defaultMaterial);
  return go;
}

}  // namespace Engine
