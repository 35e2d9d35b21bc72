// Frames drawn by the OpenGL backend in a hidden 1280 x 720 window. Needs a display: run it as
// tests/support/with-display build/bin/bench_window (Mesa's software GL under Xvfb).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>

#include "content/scenes/Scenes.h"
#include "content/settings/ProjectLayers.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopWindow.h"
#include "engine/platform/RunSession.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/StaticBatch.h"
#include "engine/render/gl/GlBackend.h"

using namespace Engine;

namespace {

DesktopWindow* Window() {
  static std::unique_ptr<DesktopWindow> window = [] {
    std::string error;
    WindowOptions o;
    o.hidden = true;
    auto w = DesktopWindow::Open(o, error);
    if (!w) std::fprintf(stderr, "bench_window: %s\n", error.c_str());
    return w;
  }();
  return window.get();
}

// A run's world drawing through the GL backend, as the desktop runner sets it up.
struct GlWorld {
  explicit GlWorld(const HeadlessRunner::Setup& setup, const std::string& scene = {}) {
    HeadlessOptions o;
    o.inMemoryStore = true;
    o.startScene = scene;
    session = std::make_unique<RunSession>(o, setup);
    std::string error;
    auto made = GlBackend::Create(error);
    backend = made.get();
    session->GetWorld().GetSystem<RenderSystem>().SetBackend(std::move(made));
    Screen::SetDisplay(1280, 720, 160);
  }
  void Frame() {
    session->GetWorld().Step(1.0f / 60.0f);
    glFinish();  // software GL draws when asked to finish; count that in the frame
  }
  std::unique_ptr<RunSession> session;
  GlBackend* backend = nullptr;
};

void Report(benchmark::State& state, const GlBackend& backend) {
  state.counters["draw_calls"] = backend.DrawCalls();
  state.counters["shadow_draws"] = backend.ShadowDrawCalls();
  // Per millisecond of wall time, as the frame's Time column counts it.
  state.counters["draw_calls_per_ms"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * backend.DrawCalls() * 1e-3, benchmark::Counter::kIsRate);
}

// The "Game" scene with the city shown (1) or its root deactivated after the load (0), so the
// two frames differ by the city's drawing alone.
void GameSceneFrame(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no window");
  LogCapture quiet(LogLevel::Error);
  GlWorld w([](World& world) { Content::Install(world); }, "Game");
  // Load, start, settle the uploads, and let the static renderers stand still long enough to be
  // batched.
  for (int i = 0; i < 30 + StaticBatcher::kSettleFrames; ++i) w.Frame();
  if (state.range(0) == 0) {
    GameObject* city = GameObject::Find("City");
    if (!city) return state.SkipWithError("no city in the scene");
    city->SetActive(false);
    for (int i = 0; i < 5; ++i) w.Frame();
  }
  for (auto _ : state) w.Frame();
  Report(state, *w.backend);
}
BENCHMARK(GameSceneFrame)->Arg(1)->Arg(0)->ArgName("city")->Unit(benchmark::kMillisecond)->UseRealTime();

// The "Game" scene's city frame with the sun's shadows (soft, 1, or drawn hard, 2) and the "Water"
// program on the water's surfaces, against the same frame with no shadow pass and the water drawn
// as plain lit surfaces (0): what the two cost together.
void GameSceneEffects(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no window");
  LogCapture quiet(LogLevel::Error);
  const bool effects = state.range(0) != 0;
  GlWorld w([](World& world) { Content::Install(world); }, "Game");
  w.Frame();  // the scene loads
  QualitySettings::SetShadows(!effects              ? ShadowQuality::Disable
                              : state.range(0) == 2 ? ShadowQuality::HardOnly
                                                    : ShadowQuality::All);
  // Whichever shader the city gives its water, both frames draw it the one way they compare.
  int surfaces = 0;
  for (Renderer* r : w.session->GetWorld().GetSystem<RenderSystem>().Renderers()) {
    if (r->gameObject()->Layer() != Content::Layer::Water) continue;
    for (const auto& m : r->sharedMaterials())
      if (m) m->SetShader(Shader::Find(effects ? "Water" : "Standard"));
    ++surfaces;
  }
  for (int i = 0; i < 30 + StaticBatcher::kSettleFrames; ++i) w.Frame();
  for (auto _ : state) w.Frame();
  Report(state, *w.backend);
  state.counters["water_surfaces"] = surfaces;
}
BENCHMARK(GameSceneEffects)->Arg(1)->Arg(2)->Arg(0)->ArgName("effects")->Unit(benchmark::kMillisecond)->UseRealTime();

// 2 000 lit boxes in a grid before the camera, sharing one material or each with its own.
void Boxes(benchmark::State& state) {
  if (!Window()) return state.SkipWithError("no window");
  LogCapture quiet(LogLevel::Error);
  const bool shared = state.range(0) == 1;
  GlWorld w([shared](World&) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag(Camera::MainCameraTag);
    cam->transform()->SetPosition({0, 25, -40});
    cam->transform()->SetRotation(Quaternion::Euler(35, 0, 0));
    cam->AddComponent<Camera>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->SetRotation(Quaternion::Euler(50, -30, 0));
    sun->AddComponent<Light>()->SetType(LightType::Directional);
    auto common = Material::Create("Standard");
    for (int i = 0; i < 2000; ++i) {
      GameObject* box = CreatePrimitive(PrimitiveType::Cube);
      box->transform()->SetPosition({static_cast<float>(i % 50) - 25, 0, static_cast<float>(i / 50)});
      box->transform()->SetLocalScale({0.8f, 0.8f, 0.8f});
      auto* r = box->GetComponent<MeshRenderer>();
      if (shared) {
        r->SetSharedMaterial(common);
      } else {
        auto own = Material::Create("Standard");
        own->SetColor(Color(static_cast<float>(i % 7) / 7, 0.5f, static_cast<float>(i % 11) / 11));
        r->SetMaterial(own);
      }
    }
  });
  for (int i = 0; i < 5 + StaticBatcher::kSettleFrames; ++i) w.Frame();
  for (auto _ : state) w.Frame();
  Report(state, *w.backend);
}
BENCHMARK(Boxes)->Arg(1)->Arg(0)->ArgName("shared")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
