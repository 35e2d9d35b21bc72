#pragma once
// Renderers: what an object shows, with which materials, and whether it casts and takes shadows.
// Materials are shared handles: changing a shared material changes every renderer that uses it.
// material() and materials() give this renderer its own copy on first access.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/math/Geometry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace Engine {

class RenderSystem;
class MeshFilter;
struct StaticBatch;
class StaticBatcher;

// Off: no shadow; On: a shadow, drawn from the faces turned from the light (a closed mesh casts
// whole, a lone one-sided plane lit from its front casts none); TwoSided: from every face;
// ShadowsOnly: as On, with the renderer itself not drawn.
enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Component {
 public:
  // World-space box around what is drawn.
  virtual Bounds bounds() const;

  ShadowCastingMode ShadowCasting() const { return shadowCasting_; }
  void SetShadowCasting(ShadowCastingMode mode) { shadowCasting_ = mode; }
  bool ReceiveShadows() const { return receiveShadows_; }
  void SetReceiveShadows(bool on) { receiveShadows_ = on; }

  // The first slot; null when there is none.
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material);
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
  // The first slot as this renderer's own: a copy named "<name> (Instance)" is made on first
  // access and kept. Null when the slot is empty.
  std::shared_ptr<Material> material();
  std::vector<std::shared_ptr<Material>> materials();
  // Installs materials as this renderer's own (no copy is made of them later).
  void SetMaterial(std::shared_ptr<Material> material);
  void SetMaterials(std::vector<std::shared_ptr<Material>> materials);

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Box in the object's own space; the base bounds() turns it into a world box.
  virtual Bounds LocalBounds() const { return {}; }

 private:
  std::shared_ptr<Material> OwnSlot(std::size_t index);

  // What StaticBatcher last saw of this renderer, to tell whether it has stood still.
  friend class StaticBatcher;
  struct BatchState {
    StaticBatch* batch = nullptr;
    std::size_t index = 0;  // in the batch's members
    bool kindChecked = false, meshKind = false;
    Ref<MeshFilter> filter;
    std::uint64_t worldVersion = 0, meshVersion = 0;
    const Material* material = nullptr;
    int layer = -1;
    ShadowCastingMode shadowCasting = ShadowCastingMode::On;
    bool receiveShadows = true;
    int stillFrames = 0;
    int settleFrames = 0;  // 0: the batcher's first wait
  };
  BatchState batching_;

  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;
  ShadowCastingMode shadowCasting_ = ShadowCastingMode::On;
  bool receiveShadows_ = true;
  RenderSystem* system_ = nullptr;
};

// The box around a local box seen through a matrix.
Bounds TransformBounds(const Matrix4x4& localToWorld, const Bounds& local);
// What turns a model's normals into world space: the inverse transpose of its 3 x 3 part.
Matrix4x4 NormalMatrix(const Matrix4x4& model);
// Whether the placement mirrors (a negative determinant), which turns faces round.
bool MirrorsFaces(const Matrix4x4& model);

// Holds the mesh that a MeshRenderer on the same object draws.
class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  // This object's own copy, made on first access (so editing it leaves shared meshes alone).
  std::shared_ptr<Mesh> mesh();
  void SetMesh(std::shared_ptr<Mesh> mesh);

 private:
  std::shared_ptr<Mesh> mesh_;
  bool owned_ = false;
};

class MeshRenderer : public Renderer {
 protected:
  Bounds LocalBounds() const override;
};

// A mesh that follows bones. There is no skinning: the bones are plain transforms, and the box
// is localBounds in the root bone's space (the renderer's own when no root bone is set).
class SkinnedMeshRenderer : public Renderer {
 public:
  std::shared_ptr<Mesh> sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  const std::vector<Ref<Transform>>& Bones() const { return bones_; }
  void SetBones(std::vector<Ref<Transform>> bones) { bones_ = std::move(bones); }
  Transform* RootBone() const { return rootBone_.Get(); }
  void SetRootBone(Transform* bone) { rootBone_ = bone; }
  // Follows the mesh until set.
  Bounds LocalBoundsOfMesh() const { return localBounds_; }
  void SetLocalBounds(const Bounds& b) { localBounds_ = b; }

  Bounds bounds() const override;

 private:
  std::shared_ptr<Mesh> mesh_;
  std::vector<Ref<Transform>> bones_;
  Ref<Transform> rootBone_;
  Bounds localBounds_;
};

class SpriteRenderer : public Renderer {
 public:
  std::shared_ptr<Sprite> sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  bool FlipX() const { return flipX_; }
  void SetFlipX(bool on) { flipX_ = on; }
  bool FlipY() const { return flipY_; }
  void SetFlipY(bool on) { flipY_ = on; }

 protected:
  Bounds LocalBounds() const override;

 private:
  std::shared_ptr<Sprite> sprite_;
  Color color_ = Color::White();
  bool flipX_ = false, flipY_ = false;
};

// A new object with a MeshFilter holding the shared primitive mesh and a MeshRenderer with a
// "Standard" material shared by all primitives. No collider: physics adds its own.
GameObject* CreatePrimitive(PrimitiveType type, Transform* parent = nullptr);

}  // namespace Engine
