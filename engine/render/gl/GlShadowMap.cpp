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

  struct Caster {
    std::shared_ptr<Mesh> mesh;
    Matrix4x4 model;
    bool twoSided = false;
  };
  std::vector<Caster> casters;
  const LayerMask layers = camera.CullingMask();
  StaticBatcher& batcher = scene.StaticBatches();
  std::vector<StaticBatch*> batches;
  batcher.CollectCasters(
      layers, [&](const Bounds& b) { return cascade_.MayShade(b); }, batches);
  for (StaticBatch* b : batches) {
    batcher.Prepare(*b);
    casters.push_back({b->mesh, b->model, b->shadowCasting == ShadowCastingMode::TwoSided});
  }
  for (Renderer* r : scene.Renderers()) {
    if (r->ShadowCasting() == ShadowCastingMode::Off || batcher.IsBatched(*r) ||
        !layers.Contains(r->gameObject()->Layer()))
      continue;
    // See-through things cast none.
    const auto& materials = r->sharedMaterials();
    if (!materials.empty() && materials[0] && materials[0]->renderQueue() > RenderQueue::LastOpaque) continue;
    Caster c;
    if (!MeshPlacement(*r, c.mesh, c.model) || !cascade_.MayShade(r->bounds())) continue;
    c.twoSided = r->ShadowCasting() == ShadowCastingMode::TwoSided;
    casters.push_back(std::move(c));
  }
  if (casters.empty()) return 0;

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
  glCullFace(GL_BACK);
  casters_.Use();
  casters_.Set("uViewProjection", cascade_.ViewProjection());
  bool culling = false;
  glDisable(GL_CULL_FACE);
  GLenum frontFace = 0;
  for (const Caster& c : casters) {
    const bool cull = !c.twoSided;
    if (cull != culling) {
      cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
      culling = cull;
    }
    const GLenum face = MirrorsFaces(c.model) ? GL_CCW : GL_CW;  // meshes wind clockwise from the front
    if (cull && face != frontFace) {
      glFrontFace(face);
      frontFace = face;
    }
    const GpuMesh& gpu = meshes.Get(c.mesh);
    casters_.Set("uModel", c.model);
    glBindVertexArray(gpu.vao);
    glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
  }
  glBindVertexArray(0);
  glDisable(GL_DEPTH_CLAMP);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDepthFunc(GL_LEQUAL);
  return static_cast<int>(casters.size());
}

}  // namespace Engine::Gl
