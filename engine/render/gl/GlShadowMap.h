#pragma once
// The sun's shadow map: a depth texture the casters near a camera are drawn into from the light
// (ShadowCascade), which the lit program samples with hardware depth compares.
#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/ShadowCascade.h"
#include "engine/render/gl/GlProgram.h"

namespace Engine {
class Camera;
class Light;
class Mesh;
class Renderer;
class RenderSystem;
}  // namespace Engine

namespace Engine::Gl {

class MeshCache;

// The mesh a mesh or skinned renderer draws and where; false for other kinds or without a mesh
// with triangles. Skinned meshes ride rigidly on their root bone.
bool MeshPlacement(Renderer& renderer, std::shared_ptr<Mesh>& mesh, Matrix4x4& model);

class ShadowMap {
 public:
  // Texels a side. Under llvmpipe the city frame's shadow pass took 7.6 ms at 2048 and 4.8 ms at
  // 1024 (each timed between two glFinish calls); at 1024 a texel is about 14 cm over the game's
  // 60 m, which soft filtering hides.
  static constexpr int kSize = 1024;

  ShadowMap() = default;
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // The casters' program; false with the compiler's reason.
  bool Build(std::string& error);
  // Fits the cascade to the camera and draws the casters whose shadows may be seen in it: opaque
  // mesh and skinned renderers and static batches on the camera's layers whose casting is not Off.
  // Batches draw one by one, the other casters together. Leaves the frame buffer and viewport to
  // the caller. The draws made; 0 (and nothing drawn, the map left as it was) when no caster
  // reaches the cascade.
  int Draw(RenderSystem& scene, const Camera& camera, const Light& sun, MeshCache& meshes);
  const ShadowCascade& Cascade() const { return cascade_; }
  GLuint Texture() const { return depth_; }

 private:
  void Ensure();

  Program casters_;
  GLuint fbo_ = 0, depth_ = 0;
  // The casters not in static batches, in world space: one-sided ones' faces first, then the
  // two-sided ones'.
  GLuint streamVao_ = 0, streamVbo_ = 0, streamIbo_ = 0;
  std::vector<Vector3> positions_;
  std::array<std::vector<GLuint>, 2> indices_;
  ShadowCascade cascade_;
};

}  // namespace Engine::Gl
