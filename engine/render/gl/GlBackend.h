#pragma once
// The desktop renderer on OpenGL 3.3 core: draws the world's render state camera by camera, then
// the screen-space canvases and the immediate-mode GUI, into an off-screen frame that is shown in
// the window and kept for ReadFrame. Needs a current GL context (DesktopWindow makes one).
#include <array>
#include <memory>
#include <set>
#include <string>

#include "engine/render/RenderSystem.h"

struct ImGuiContext;

namespace Engine {

class Camera;
class Renderer;

namespace Gl {
class Program;
class MeshCache;
class TextureCache;
class StreamBuffer;
class CanvasPainter;
class ShadowMap;
}  // namespace Gl

class GlBackend final : public RenderBackend {
 public:
  // Null with the reason when a program does not build on this context.
  static std::unique_ptr<GlBackend> Create(std::string& error);
  ~GlBackend() override;

  std::string_view Name() const override { return "opengl"; }
  void DrawFrame(RenderSystem& scene) override;
  bool ReadFrame(PixelImage& out, std::string& error) override;

  // The draw calls of the last frame (shadow casters, 3D, interface and GUI lists), for benchmarks.
  int DrawCalls() const { return drawCalls_; }
  // Of those, the casters drawn into the sun's shadow map; 0 when no shadow pass ran.
  int ShadowDrawCalls() const { return shadowDrawCalls_; }
  // The frame buffer the window shows: the back buffer of the context, 0.
  void SetPresentTarget(unsigned framebuffer, int width, int height);

 private:
  GlBackend();
  struct Frame;
  void EnsureFrame(int width, int height);
  void DrawCamera(RenderSystem& scene, Camera& camera);
  // The lit or unlit program with the fog mode and texturing fixed, and the local lights (lit) or
  // the cut at a progress (unlit) on or off, and (lit) the sun's shadow taps (0 none, 1 or 4);
  // built on first use.
  Gl::Program& SurfaceProgram(bool lit, int fogMode, bool textured, bool extra, int shadows = 0);
  // The "Water" program for the fog mode; null when it does not build.
  Gl::Program* WaterProgram(int fogMode);
  // The opaque pass's depth in the camera's rectangle, copied for the water program to read.
  void CopySceneDepth(int x, int y, int w, int h);
  void DrawSky(const Camera& camera, const Material* sky, RenderSystem& scene);
  void DrawGui(World& world);
  void Present();

  // The general surface programs read every feature from uniforms (the interface draws with the
  // unlit one); the world's draws use the variants.
  std::unique_ptr<Gl::Program> lit_, unlit_, sky_;
  std::array<std::unique_ptr<Gl::Program>, 128> variants_;
  std::array<bool, 128> variantFailed_{};
  std::array<std::unique_ptr<Gl::Program>, 4> water_;
  std::array<bool, 4> waterFailed_{};
  std::unique_ptr<Gl::ShadowMap> shadows_;
  std::unique_ptr<Gl::MeshCache> meshes_;
  std::unique_ptr<Gl::TextureCache> textures_;
  std::unique_ptr<Gl::StreamBuffer> stream_;
  std::unique_ptr<Gl::CanvasPainter> canvas_;
  unsigned fbo_ = 0, colour_ = 0, depth_ = 0, emptyVao_ = 0;
  // The copy of the depth that the water reads, at the frame's size.
  unsigned depthCopyFbo_ = 0, depthCopy_ = 0;
  int depthCopyWidth_ = 0, depthCopyHeight_ = 0;
  int width_ = 0, height_ = 0;
  bool drawn_ = false;
  unsigned presentFbo_ = 0;
  int presentWidth_ = -1, presentHeight_ = -1;
  int drawCalls_ = 0, shadowDrawCalls_ = 0;
  std::int64_t frames_ = 0;
  std::set<std::string, std::less<>> warnedShaders_;
  World* world_ = nullptr;
  ImGuiContext* gui_ = nullptr;  // the GUI context the ImGui renderer was set up on
};

}  // namespace Engine
