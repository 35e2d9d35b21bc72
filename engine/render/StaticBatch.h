#pragma once
// Static mesh renderers gathered by grid cell, layer, material and shadow settings into batches, so a
// backend culls and draws one batch where it would cull and draw each renderer. A mesh renderer joins
// once it has stood still for a while (the same world pose, mesh, material, layer and shadow
// settings, an opaque material); it
// leaves as soon as any of those changes, or when it is disabled or destroyed, and then draws on its
// own again. A batch's combined mesh is made again only when it is next drawn.
//
// Nothing headless reads changes: the registry, Camera::IsVisible and the world's state hash stay
// as they are, and the batches are only kept up to date by a backend that calls Update.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/math/Geometry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

class Camera;
class Renderer;
enum class ShadowCastingMode;

struct StaticBatch {
  // The grid cell of the members' box centres, in cells from the origin along x and z.
  int cellX = 0, cellZ = 0;
  int layer = 0;
  std::shared_ptr<Material> material;
  // What every member has: how it casts the sun's shadow and whether it takes shadows.
  ShadowCastingMode shadowCasting{};
  bool receiveShadows = true;
  // In no particular order; every one is enabled and has stood still since it joined.
  std::vector<Renderer*> members;
  // The world box around the members.
  Bounds bounds;
  // What to draw once StaticBatcher::Prepare has run: the members' meshes combined in world space
  // (model is the identity), or for a batch of one the member's own mesh and placement.
  std::shared_ptr<Mesh> mesh;
  Matrix4x4 model;
  bool stale = true;               // the mesh no longer matches the members
  bool boundsStale = true;         // nor the box
  std::shared_ptr<Mesh> combined;  // the batch's own mesh, refilled when the members change
};

class StaticBatcher {
 public:
  // The city's sectors are 100 m on a side, from the origin.
  static constexpr float kDefaultCellSize = 100;
  // Frames in a row a renderer is seen the same before it joins. After each time it leaves by
  // changing it waits twice as long (up to kMaxSettleFrames), so a thing that moves now and then
  // does not have its batch made again each time.
  static constexpr int kSettleFrames = 30;
  static constexpr int kMaxSettleFrames = 30 * 64;

  explicit StaticBatcher(float cellSize = kDefaultCellSize) : cellSize_(cellSize) {}
  // Renderers still in batches draw on their own again.
  ~StaticBatcher();
  StaticBatcher(const StaticBatcher&) = delete;
  StaticBatcher& operator=(const StaticBatcher&) = delete;

  // Once a frame, with the enabled renderers: those that changed leave their batches, those that
  // have stood still long enough join one.
  void Update(const std::vector<Renderer*>& renderers);
  // A renderer that is disabled or goes: out of its batch at once.
  void Forget(Renderer* renderer);

  bool IsBatched(const Renderer& renderer) const;
  // The batch a renderer draws in; null when it draws on its own.
  StaticBatch* BatchOf(const Renderer& renderer);
  std::size_t BatchCount() const { return batches_.size(); }
  // Every batch, by cell, layer and material.
  std::vector<StaticBatch*> Batches();

  // The batches the camera draws: a layer of its culling mask, at least partly inside its frustum
  // (far clip included) and not beyond the layer's cull distance. A batch that reaches past a cull
  // distance nearer than the far clip gives its members instead, to be culled one by one as they
  // would be on their own.
  void CollectVisible(const Camera& camera, std::vector<StaticBatch*>& out, std::vector<Renderer*>& members);
  // The batches that may cast a shadow into a box: casting, on a layer of the mask, and whose box
  // the test accepts (it sees each batch's up-to-date box).
  template <class BoxTest>
  void CollectCasters(LayerMask layers, BoxTest&& test, std::vector<StaticBatch*>& out);
  // Makes the batch's mesh again if its members changed.
  void Prepare(StaticBatch& batch);

 private:
  struct Key {
    int cellX = 0, cellZ = 0, layer = 0;
    const Material* material = nullptr;
    int shadowCasting = 0;
    bool receiveShadows = true;
    friend auto operator<=>(const Key&, const Key&) = default;
  };
  static Key KeyOf(const StaticBatch& batch);
  static bool Casts(const StaticBatch& batch);
  void Join(Renderer& renderer);
  void Leave(Renderer& renderer);
  static void RefreshBounds(StaticBatch& batch);

  float cellSize_;
  std::map<Key, std::unique_ptr<StaticBatch>> batches_;
};

template <class BoxTest>
void StaticBatcher::CollectCasters(LayerMask layers, BoxTest&& test, std::vector<StaticBatch*>& out) {
  for (auto& [key, batch] : batches_) {
    if (!Casts(*batch) || !layers.Contains(batch->layer)) continue;
    RefreshBounds(*batch);
    if (test(batch->bounds)) out.push_back(batch.get());
  }
}

}  // namespace Engine
