#pragma once
// The world's render-side state: the registries of cameras, renderers, lights and particle
// systems, the scene-wide settings (fog, sky, quality, screen) and the backend that draws them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Material.h"
#include "engine/render/StaticBatch.h"
#include "engine/render/Texture.h"

namespace Engine {

class Camera;
class Renderer;
class Light;
class ParticleSystem;
class TrailRenderer;
class RenderSystem;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct FogSettings {
  bool enabled = false;
  FogMode mode = FogMode::Linear;
  Color color{0.5f, 0.5f, 0.5f, 1};
  float startDistance = 0;
  float endDistance = 300;
  float density = 0.01f;
};

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 60;
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

// What Screen reads and writes. The headless screen is 1280 x 720; a window backend sets its own.
struct ScreenState {
  int width = 1280;
  int height = 720;
  float dpi = 160;
  bool fullScreen = false;
  Resolution display{1280, 720, 60};
  std::optional<Rect> safeArea;  // none: the whole screen
  int sleepTimeout = -2;         // SleepTimeout::SystemSetting
};

// Which lights' shadows are drawn: none (no shadow pass at all), soft ones as hard, or all as set.
enum class ShadowQuality { Disable, HardOnly, All };

struct QualityState {
  std::vector<std::string> names{"Default"};
  int level = 0;
  // Off until the project turns them on; the state hash leaves it out, as it draws nothing headless.
  ShadowQuality shadows = ShadowQuality::Disable;
};

struct RenderGlobals {
  FogSettings fog;
  std::shared_ptr<Material> skybox;
  // Shared by the primitives that CreatePrimitive makes.
  std::shared_ptr<Material> defaultMaterial;
  QualityState quality;
  ScreenState screen;
  // Whether Debug::DrawLine keeps its lines for the backend to draw.
  bool debugLines = false;
};

// Draws the world's render state and gives the picture back. The desktop window fills one in;
// headless runs use HeadlessBackend.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual std::string_view Name() const = 0;
  // Called once a frame, after the late step and the particle and trail updates.
  virtual void DrawFrame(RenderSystem& /*scene*/) {}
  // The last frame drawn, at the screen's size. False with the reason when there is none.
  virtual bool ReadFrame(PixelImage& out, std::string& error) = 0;
  // Whether full-screen filters run here.
  virtual bool SupportsImageEffects() const { return false; }
  // Draws source into destination through the material; the base only copies (scaling to fit).
  virtual void Blit(const RenderTexture& source, RenderTexture& destination, const Material* material);
};

class HeadlessBackend final : public RenderBackend {
 public:
  std::string_view Name() const override { return "headless"; }
  bool ReadFrame(PixelImage& out, std::string& error) override;
};

class RenderSystem final : public WorldSystem {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;

  // The current world's system, made on first use; null when no world runs.
  static RenderSystem* Current();
  // The current world's settings, or (with no world) a process-wide set, so statics never fail.
  static RenderGlobals& Globals();

  RenderGlobals& Settings() { return globals_; }
  World& GetWorld() { return world_; }

  RenderBackend& Backend() { return *backend_; }
  // Installs a backend and hands back the old one; null goes back to a headless backend.
  std::unique_ptr<RenderBackend> SetBackend(std::unique_ptr<RenderBackend> backend);

  // Enabled components in the order they were enabled.
  const std::vector<Camera*>& Cameras() const { return cameras_; }
  const std::vector<Renderer*>& Renderers() const { return renderers_; }
  const std::vector<Light*>& Lights() const { return lights_; }
  const std::vector<ParticleSystem*>& ParticleSystems() const { return particles_; }

  void Add(Camera* c) { AddTo(cameras_, c); }
  void Remove(Camera* c) { RemoveFrom(cameras_, c); }
  void Add(Renderer* r);
  void Remove(Renderer* r);
  void Add(Light* l) { AddTo(lights_, l); }
  void Remove(Light* l) { RemoveFrom(lights_, l); }
  void Add(ParticleSystem* p) { AddTo(particles_, p); }
  void Remove(ParticleSystem* p) { RemoveFrom(particles_, p); }

  // The static renderers gathered into batches; kept up to date only by a backend that draws them.
  StaticBatcher& StaticBatches() { return batches_; }

  // Kept while debug lines are on; each goes after the first frame drawn past its time.
  void AddDebugLine(const DebugLine& line) { debugLines_.push_back(line); }
  const std::vector<DebugLine>& DebugLines() const { return debugLines_; }

  // Particles and trails advance on the game clock here; then the backend draws.
  void Render() override;
  std::uint64_t StateHash() const override;

 private:
  template <class T>
  static void AddTo(std::vector<T*>& list, T* item) {
    for (T* x : list)
      if (x == item) return;
    list.push_back(item);
  }
  template <class T>
  static void RemoveFrom(std::vector<T*>& list, T* item) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (*it == item) {
        list.erase(it);
        return;
      }
  }

  World& world_;
  RenderGlobals globals_;
  std::unique_ptr<RenderBackend> backend_;
  std::vector<Camera*> cameras_;
  std::vector<Renderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<ParticleSystem*> particles_;
  std::vector<TrailRenderer*> trails_;
  std::vector<DebugLine> debugLines_;
  StaticBatcher batches_;
};

}  // namespace Engine
