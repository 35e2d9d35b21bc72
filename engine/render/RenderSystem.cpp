/*
 * Keeps the world's render-side registries and runs its render step. Components enter and leave
 * the lists through Add and Remove; Render then steps particles, advances trails, hands the whole
 * system to the backend and drops expired debug lines, in that order. The lists hold plain
 * pointers, so a component must be removed before it is destroyed. A backend is installed from
 * construction on, so callers need no null check.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace Engine {

void RenderBackend::Blit(const RenderTexture& source, RenderTexture& destination, const Material* /*material*/) {
  const PixelImage& src = source.Pixels();
  PixelImage& dst = destination.Pixels();
  if (src.Empty() || dst.Empty()) return;
  if (src.width == dst.width && src.height == dst.height) {
    dst.rgba = src.rgba;
    return;
  }
  // Each target pixel takes the source pixel at its scaled position, rounded down: from 4 wide to
  // 2, columns 0 and 1 read columns 0 and 2.
  for (int y = 0; y < dst.height; ++y)
    for (int x = 0; x < dst.width; ++x)
      dst.SetPixel(x, y, src.GetPixel(x * src.width / dst.width, y * src.height / dst.height));
}

bool HeadlessBackend::ReadFrame(PixelImage& /*out*/, std::string& error) {
  error = "the headless backend draws no picture";
  return false;
}

namespace {

RenderGlobals MakeGlobals() {
  RenderGlobals g;
  g.skybox = Material::Create("Skybox/Procedural");
  g.defaultMaterial = Material::Create("Standard");
  g.defaultMaterial->SetName("Default-Material");
  return g;
}

}  // namespace

RenderSystem::RenderSystem(World& world)
    : world_(world), globals_(MakeGlobals()), backend_(std::make_unique<HeadlessBackend>()) {}

RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Current() {
  World* w = World::Current();
  return w ? &w->GetSystem<RenderSystem>() : nullptr;
}

RenderGlobals& RenderSystem::Globals() {
  if (RenderSystem* s = Current()) return s->globals_;
  // Built on the first call without a world and kept for the process. A RenderSystem makes its own
  // set, so what is written here does not carry over to a world.
  static RenderGlobals detached = MakeGlobals();
  return detached;
}

std::unique_ptr<RenderBackend> RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
  if (!backend) backend = std::make_unique<HeadlessBackend>();
  // After the swap the parameter holds the old backend, so returning it hands its ownership to the
  // caller.
  std::swap(backend, backend_);
  return backend;
}

void RenderSystem::Add(Renderer* r) {
  AddTo(renderers_, r);
  // A trail sits in both lists: renderers_ for drawing, trails_ so Render can advance it. Remove
  // must take it out of both.
  if (auto* t = dynamic_cast<TrailRenderer*>(r)) AddTo(trails_, t);
}

void RenderSystem::Remove(Renderer* r) {
  RemoveFrom(renderers_, r);
  batches_.Forget(r);
  if (auto* t = dynamic_cast<TrailRenderer*>(r)) RemoveFrom(trails_, t);
}

void RenderSystem::Render() {
  // Copies, so a system that disables another while it steps does not upset the walk.
  std::vector<ParticleSystem*> particles = particles_;
  for (ParticleSystem* p : particles)
    if (p->IsAlive()) p->Simulate(p->FrameTime());
  std::vector<TrailRenderer*> trails = trails_;
  for (TrailRenderer* t : trails) t->Advance(Time::DeltaTime());
  backend_->DrawFrame(*this);
  const float now = Time::GameTime();
  // This runs after the draw, so a line whose time is already up is still drawn once.
  std::erase_if(debugLines_, [now](const DebugLine& l) { return l.until <= now; });
}

std::uint64_t RenderSystem::StateHash() const {
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](std::uint64_t v) {
    h ^= v;
    h *= 1099511628211ULL;
  };
  mix(static_cast<std::uint64_t>(globals_.quality.level));
  mix(globals_.fog.enabled);
  for (const ParticleSystem* p : particles_) {
    mix(static_cast<std::uint64_t>(p->ParticleCount()));
    mix(p->IsPlaying());
  }
  mix(cameras_.size());
  return h;
}

}  // namespace Engine
