/*
 * Groups mesh renderers that have stopped changing into batches and rebuilds what a batch draws
 * only on demand. Update compares a renderer with the state last recorded in its batching_ member
 * and moves it through Join and Leave, which edit the member list and mark the batch stale.
 * CollectVisible later refreshes the boxes, and Prepare rebuilds the mesh of a batch about to be
 * drawn. A renderer's stored batch pointer and index must agree with the batch's member list at
 * every step, since Leave trusts them without searching. A batch exists only while it has members.
 */
#include "engine/render/StaticBatch.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace Engine {

StaticBatcher::~StaticBatcher() {
  // The batches are about to be freed, so a renderer that outlives the batcher must not keep a
  // pointer to one.
  for (auto& [key, batch] : batches_)
    for (Renderer* r : batch->members) r->batching_ = {};
}

void StaticBatcher::Update(const std::vector<Renderer*>& renderers) {
  for (Renderer* r : renderers) {
    Renderer::BatchState& s = r->batching_;
    if (!s.kindChecked) {
      // Skinned meshes, sprites, lines and trails are other kinds of renderer.
      s.kindChecked = true;
      s.meshKind = dynamic_cast<MeshRenderer*>(r) != nullptr;
    }
    if (!s.meshKind) continue;
    MeshFilter* filter = s.filter.Get();
    if (!filter) {
      filter = r->GetComponent<MeshFilter>();
      s.filter = filter;
    }
    const Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
    const auto& materials = r->sharedMaterials();
    const Material* material = materials.empty() ? nullptr : materials[0].get();
    const std::uint64_t world = r->transform()->WorldVersion();
    const std::uint64_t meshVersion = mesh ? mesh->Version() : 0;
    const int layer = r->gameObject()->Layer();
    // The material is compared by pointer, so editing its colour in place does not break up a
    // batch; the members share that material anyway.
    const bool same = world == s.worldVersion && meshVersion == s.meshVersion && material == s.material &&
                      layer == s.layer && r->ShadowCasting() == s.shadowCasting &&
                      r->ReceiveShadows() == s.receiveShadows;
    // Asked again each frame, because a material's queue can change while its pointer stays the
    // same.
    const bool opaque = material && material->renderQueue() <= RenderQueue::LastOpaque;
    if (s.batch) {
      if (same && opaque) continue;
      // Leave finds the map entry from the batch's own fields, so it does not matter that the
      // renderer's new state is not recorded yet.
      Leave(*r);
      // With settleFrames at 30 or less the first departure gives 60, the next 120, and so on up
      // to 1920. Leaving only because the queue is no longer opaque does not lengthen the wait.
      if (!same) s.settleFrames = std::min(std::max(s.settleFrames, kSettleFrames) * 2, kMaxSettleFrames);
    }
    if (!same) {
      s.worldVersion = world;
      s.meshVersion = meshVersion;
      s.material = material;
      s.layer = layer;
      s.shadowCasting = r->ShadowCasting();
      s.receiveShadows = r->ReceiveShadows();
      s.stillFrames = 1;  // the frame it is first seen so counts
    } else {
      ++s.stillFrames;
    }
    // Still frames are counted before this test, so a renderer that becomes eligible late may join
    // at once.
    if (!opaque || !mesh || mesh->TriangleCount() == 0) continue;
    if (s.stillFrames >= std::max(s.settleFrames, kSettleFrames)) Join(*r);
  }
}

void StaticBatcher::Forget(Renderer* renderer) {
  if (renderer->batching_.batch) Leave(*renderer);
  // Enabled again, it stands still for the whole wait before it joins.
  renderer->batching_.stillFrames = 0;
  // Unless the transform's version is itself 0, the next Update sees a change and starts counting
  // afresh. settleFrames is kept, and is not doubled here.
  renderer->batching_.worldVersion = 0;
}

bool StaticBatcher::IsBatched(const Renderer& renderer) const { return renderer.batching_.batch != nullptr; }

StaticBatch* StaticBatcher::BatchOf(const Renderer& renderer) { return renderer.batching_.batch; }

std::vector<StaticBatch*> StaticBatcher::Batches() {
  std::vector<StaticBatch*> out;
  out.reserve(batches_.size());
  for (const auto& [key, batch] : batches_) out.push_back(batch.get());
  return out;
}

StaticBatcher::Key StaticBatcher::KeyOf(const StaticBatch& batch) {
  // Must give the very key Join filed the batch under, so these fields may not change while the
  // batch is in the map.
  return Key{batch.cellX,         batch.cellZ, batch.layer, batch.material.get(), static_cast<int>(batch.shadowCasting),
             batch.receiveShadows};
}

bool StaticBatcher::Casts(const StaticBatch& batch) { return batch.shadowCasting != ShadowCastingMode::Off; }

void StaticBatcher::Join(Renderer& renderer) {
  const Bounds bounds = renderer.bounds();
  const Renderer::BatchState& s = renderer.batching_;
  Key key;
  // Rounds down rather than towards zero: with cells of 100, a centre at -20 falls in cell -1 and
  // one at 250 in cell 2. Truncation would put -20 and 20 together in cell 0.
  key.cellX = static_cast<int>(std::floor(bounds.center.x / cellSize_));
  key.cellZ = static_cast<int>(std::floor(bounds.center.z / cellSize_));
  key.layer = s.layer;
  key.material = s.material;
  key.shadowCasting = static_cast<int>(s.shadowCasting);
  key.receiveShadows = s.receiveShadows;
  // For a new key this inserts an empty pointer, filled just below.
  std::unique_ptr<StaticBatch>& batch = batches_[key];
  if (!batch) {
    batch = std::make_unique<StaticBatch>();
    batch->cellX = key.cellX;
    batch->cellZ = key.cellZ;
    batch->layer = key.layer;
    // Shared ownership keeps the material alive as long as the batch, so the raw pointer in the
    // key cannot come to mean another material.
    batch->material = renderer.sharedMaterials()[0];
    batch->shadowCasting = s.shadowCasting;
    batch->receiveShadows = s.receiveShadows;
  }
  renderer.batching_.index = batch->members.size();
  batch->members.push_back(&renderer);
  batch->stale = batch->boundsStale = true;
  renderer.batching_.batch = batch.get();
}

void StaticBatcher::Leave(Renderer& renderer) {
  // The renderer must be in a batch here; both callers check that first.
  StaticBatch* batch = renderer.batching_.batch;
  const std::size_t index = renderer.batching_.index;
  renderer.batching_.batch = nullptr;
  renderer.batching_.stillFrames = 0;
  // The last member takes the place of the one that leaves.
  Renderer* last = batch->members.back();
  // With members A, B, C and B leaving, C moves to index 1 and the list becomes A, C, with no
  // search or shifting. If the last member itself leaves, it is written over itself and then
  // popped.
  batch->members[index] = last;
  last->batching_.index = index;
  batch->members.pop_back();
  if (batch->members.empty()) {
    // This frees the batch, so nothing may touch it afterwards, and pointers handed out earlier by
    // BatchOf or Batches dangle.
    batches_.erase(KeyOf(*batch));
    return;
  }
  batch->stale = batch->boundsStale = true;
}

void StaticBatcher::RefreshBounds(StaticBatch& batch) {
  if (!batch.boundsStale) return;
  batch.boundsStale = false;
  // There is a first member, because Leave erases a batch that becomes empty.
  batch.bounds = batch.members.front()->bounds();
  for (std::size_t i = 1; i < batch.members.size(); ++i) batch.bounds.Encapsulate(batch.members[i]->bounds());
}

void StaticBatcher::CollectVisible(const Camera& camera, std::vector<StaticBatch*>& out,
                                   std::vector<Renderer*>& members) {
  const Frustum frustum = camera.GetFrustum();
  for (auto& [key, batch] : batches_) {
    RefreshBounds(*batch);
    if (!camera.CanSee(batch->bounds, batch->layer, frustum)) continue;
    if (camera.WhollyWithinCullDistance(batch->bounds, batch->layer))
      out.push_back(batch.get());
    else
      members.insert(members.end(), batch->members.begin(), batch->members.end());
  }
}

void StaticBatcher::Prepare(StaticBatch& batch) {
  RefreshBounds(batch);
  if (!batch.stale) return;
  batch.stale = false;
  if (batch.members.size() == 1) {
    // One renderer: its own mesh where it stands, with no copy.
    Renderer* r = batch.members.front();
    batch.mesh = r->batching_.filter->sharedMesh();
    batch.model = r->transform()->LocalToWorldMatrix();
    batch.combined.reset();
    return;
  }
  bool anyUv = false, anyColors = false;
  std::size_t vertexCount = 0, indexCount = 0;
  for (Renderer* r : batch.members) {
    const Mesh& m = *r->batching_.filter->sharedMesh();
    // One member with UVs is enough to give the whole mesh UVs; the others are padded below so the
    // arrays stay as long as the vertices.
    anyUv |= !m.UV().empty();
    anyColors |= !m.Colors().empty();
    vertexCount += m.Vertices().size();
    indexCount += m.Triangles().size();
  }
  std::vector<Vector3> vertices, normals;
  std::vector<Vector2> uv;
  std::vector<Color> colors;
  std::vector<int> triangles;
  vertices.reserve(vertexCount);
  normals.reserve(vertexCount);
  if (anyUv) uv.reserve(vertexCount);
  if (anyColors) colors.reserve(vertexCount);
  triangles.reserve(indexCount);
  for (Renderer* r : batch.members) {
    const Mesh* m = r->batching_.filter->sharedMesh().get();
    // A mesh without normals is lit by its faces' normals, as when it draws on its own.
    Mesh withNormals;
    if (m->Normals().size() != m->Vertices().size()) {
      withNormals = *m;
      withNormals.RecalculateNormals();
      m = &withNormals;
    }
    const Matrix4x4 model = r->transform()->LocalToWorldMatrix();
    const Matrix4x4 normal = NormalMatrix(model);
    // Shifts the member's indices past the vertices already added: after a first mesh of 24
    // vertices, index 0 of the second becomes 24.
    const int base = static_cast<int>(vertices.size());
    const std::size_t n = m->Vertices().size();
    for (std::size_t i = 0; i < n; ++i) {
      vertices.push_back(model.MultiplyPoint3x4(m->Vertices()[i]));
      // Not normalised: the program interpolates and normalises, as it does the model's normals.
      normals.push_back(normal.MultiplyVector(m->Normals()[i]));
      if (anyUv) uv.push_back(i < m->UV().size() ? m->UV()[i] : Vector2{});
      if (anyColors) colors.push_back(i < m->Colors().size() ? m->Colors()[i] : Color::White());
    }
    // A mirroring placement turns the faces round; in world space they wind as the rest.
    const bool mirrored = MirrorsFaces(model);
    const auto& t = m->Triangles();
    // Leftover indices that do not make a whole triangle are dropped: 7 indices give two
    // triangles.
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
      triangles.push_back(base + t[i]);
      // Swapping the last two corners reverses the winding, so 0, 1, 2 becomes 0, 2, 1.
      triangles.push_back(base + (mirrored ? t[i + 2] : t[i + 1]));
      triangles.push_back(base + (mirrored ? t[i + 1] : t[i + 2]));
    }
  }
  if (!batch.combined) batch.combined = std::make_shared<Mesh>("Static batch");
  Mesh& c = *batch.combined;
  // UVs and colours are set below only if some member has them, so those of an earlier fill have
  // to go first.
  c.Clear();
  c.SetVertices(std::move(vertices));
  c.SetNormals(std::move(normals));
  if (anyUv) c.SetUV(std::move(uv));
  if (anyColors) c.SetColors(std::move(colors));
  c.SetTriangles(std::move(triangles));
  batch.mesh = batch.combined;
  batch.model = Matrix4x4::Identity();
}

}  // namespace Engine
