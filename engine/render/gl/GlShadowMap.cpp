#include "engine/render/gl/GlShadowMap.h"

#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlResources.h"

namespace Engine::Gl {

bool MeshPlacement(Renderer& renderer, std::shared_ptr<Mesh>& mesh, Matrix4x4& model) {
  model = renderer.transform()->LocalToWorldMatrix();
  if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(&renderer)) {
    mesh = skinned->sharedMesh();
    if (Transform* root = skinned->RootBone()) model = root->LocalToWorldMatrix();
  } else if (dynamic_cast<MeshRenderer*>(&renderer)) {
    auto* filter = renderer.GetComponent<MeshFilter>();
    mesh = filter ? filter->sharedMesh() : nullptr;
  } else {
    mesh = nullptr;
  }
  return mesh && mesh->TriangleCount() > 0;
}

ShadowMap::~ShadowMap() {
  if (streamVao_) glDeleteVertexArrays(1, &streamVao_);
  if (streamVbo_) glDeleteBuffers(1, &streamVbo_);
  if (streamIbo_) glDeleteBuffers(1, &streamIbo_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depth_) glDeleteTextures(1, &depth_);
}

bool ShadowMap::Build(std::string& error) {
  return casters_.Build("shadow caster", kShadowCasterVertex, kShadowCasterFragment, error);
}

void ShadowMap::Ensure() {
  if (fbo_) return;
  glGenTextures(1, &depth_);
  glBindTexture(GL_TEXTURE_2D, depth_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Linear filtering of the compares: each sample is a 2 x 2 percentage-closer filter for free.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // Outside the map nothing is shadowed.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float border[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
}

int ShadowMap::Draw(RenderSystem& scene, const Camera& camera, const Light& sun, MeshCache& meshes) {
  cascade_ = FitShadowCascade(camera, sun.transform()->Rotation(), ShadowCascade::kDefaultDistance, kSize);
  if (!cascade_.valid) return 0;

  const LayerMask layers = camera.CullingMask();
  StaticBatcher& batcher = scene.StaticBatches();
  std::vector<StaticBatch*> batches;
  batcher.CollectCasters(
      layers, [&](const Bounds& b) { return cascade_.ShadowMayBeSeen(b); }, batches);
  // The rest, which move or stand alone, go into one stream in world space: software GL pays
  // more for each draw than for the few thousand corners they share.
  positions_.clear();
  for (auto& list : indices_) list.clear();
  for (Renderer* r : scene.Renderers()) {
    if (r->ShadowCasting() == ShadowCastingMode::Off || batcher.IsBatched(*r) ||
        !layers.Contains(r->gameObject()->Layer()))
      continue;
    // See-through things cast none.
    const auto& materials = r->sharedMaterials();
    if (!materials.empty() && materials[0] && materials[0]->renderQueue() > RenderQueue::LastOpaque) continue;
    std::shared_ptr<Mesh> mesh;
    Matrix4x4 model;
    if (!cascade_.ShadowMayBeSeen(r->bounds()) || !MeshPlacement(*r, mesh, model)) continue;
    // Round primitives cast as well with a quarter of their faces at the map's texel size.
    const Mesh& m = *Mesh::CoarseTwin(mesh);
    const auto base = static_cast<GLuint>(positions_.size());
    for (const Vector3& v : m.Vertices()) positions_.push_back(model.MultiplyPoint3x4(v));
    // A mirroring placement turns the faces round; in world space they wind as the rest.
    const bool mirrored = MirrorsFaces(model);
    auto& out = indices_[r->ShadowCasting() == ShadowCastingMode::TwoSided ? 1 : 0];
    const auto& t = m.Triangles();
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
      out.push_back(base + static_cast<GLuint>(t[i]));
      out.push_back(base + static_cast<GLuint>(mirrored ? t[i + 2] : t[i + 1]));
      out.push_back(base + static_cast<GLuint>(mirrored ? t[i + 1] : t[i + 2]));
    }
  }
  if (batches.empty() && indices_[0].empty() && indices_[1].empty()) return 0;

  Ensure();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, kSize, kSize);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Casters between the light and the box are pressed onto its near face rather than cut away.
  glEnable(GL_DEPTH_CLAMP);
  // The faces turned from the light: the ground and the lit sides of things, which can shade
  // nothing, cost no fill here and cannot shade themselves in speckles.
  glCullFace(GL_FRONT);
  casters_.Use();
  casters_.Set("uViewProjection", cascade_.ViewProjection());
  int draws = 0;
  bool culling = false;
  glDisable(GL_CULL_FACE);
  GLenum frontFace = 0;
  auto cullFaces = [&](bool cull, bool mirrored) {
    if (cull != culling) {
      cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
      culling = cull;
    }
    const GLenum face = mirrored ? GL_CCW : GL_CW;  // meshes wind clockwise from the front
    if (cull && face != frontFace) {
      glFrontFace(face);
      frontFace = face;
    }
  };
  for (StaticBatch* b : batches) {
    batcher.Prepare(*b);
    cullFaces(b->shadowCasting != ShadowCastingMode::TwoSided, MirrorsFaces(b->model));
    const GpuMesh& gpu = meshes.Get(b->mesh);
    casters_.Set("uModel", b->model);
    glBindVertexArray(gpu.vao);
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
    ++draws;
  }
  if (!positions_.empty()) {
    if (!streamVao_) {
      glGenVertexArrays(1, &streamVao_);
      glGenBuffers(1, &streamVbo_);
      glGenBuffers(1, &streamIbo_);
      glBindVertexArray(streamVao_);
      glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
      glEnableVertexAttribArray(kPosition);
      glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3), nullptr);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
    }
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions_.size() * sizeof(Vector3)), positions_.data(),
                 GL_STREAM_DRAW);
    const std::size_t culled = indices_[0].size();
    indices_[0].insert(indices_[0].end(), indices_[1].begin(), indices_[1].end());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_[0].size() * sizeof(GLuint)),
                 indices_[0].data(), GL_STREAM_DRAW);
    casters_.Set("uModel", Matrix4x4::Identity());
    for (const bool twoSided : {false, true}) {
      const std::size_t first = twoSided ? culled : 0;
      const std::size_t count = twoSided ? indices_[0].size() - culled : culled;
      if (count == 0) continue;
      cullFaces(!twoSided, false);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(first * sizeof(GLuint)));
      ++draws;
    }
  }
  glBindVertexArray(0);
  glDisable(GL_DEPTH_CLAMP);
  glDisable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glDepthFunc(GL_LEQUAL);
  return draws;
}

}  // namespace Engine::Gl
