#pragma once
// A hidden 320 x 240 window shared by a test program (SDL's video is process-wide), and a fresh
// world per test set up as a run sets it up, drawing through the OpenGL backend. Without a
// display the tests skip and say why.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/DesktopWindow.h"
#include "engine/platform/RunSession.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlBackend.h"

namespace TestSupport {

class WindowTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  // The program's window, opened on first use; null with the reason when there is no display.
  static Engine::DesktopWindow* Window(std::string& error) {
    static std::string why;
    static std::unique_ptr<Engine::DesktopWindow> window = [] {
      Engine::WindowOptions o;
      o.width = kWidth;
      o.height = kHeight;
      o.hidden = true;
      return Engine::DesktopWindow::Open(o, why);
    }();
    error = why;
    return window.get();
  }
  // The scene's main camera, clearing to one colour so that every other pixel is a draw.
  static Engine::Camera* MainCamera(Engine::Color background, Engine::Vector3 position = {0, 0, -5}) {
    Engine::GameObject* go = Engine::GameObject::Create("Main Camera");
    go->SetTag(Engine::Camera::MainCameraTag);
    go->transform()->SetPosition(position);
    auto* camera = go->AddComponent<Engine::Camera>();
    camera->SetClearFlags(Engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(background);
    return camera;
  }
  // Pixels from the bottom-left, as screen points are.
  static Engine::Color At(const Engine::PixelImage& image, int x, int y) {
    return image.GetPixel(x, image.height - 1 - y);
  }

  // A moment of a scripted run: seconds from its start, and what looks at the world and the frame
  // just drawn then.
  struct Moment {
    double seconds;
    std::function<void(Engine::World&, const Engine::PixelImage&)> look;
  };
  // Plays a run as `vantage --fixed-frame` does (the run's seconds, fixed frames, its input fed as
  // in a headless run) drawing into a frame of the given size, and hands the frames of the moments
  // (in ascending order) to their looks: several pictures of one run. False with the reason when
  // there is no window or the backend cannot be made.
  static bool PlayScript(const Engine::HeadlessOptions& options, const std::function<void(Engine::World&)>& setup,
                         const std::vector<Moment>& moments, std::string& error, int width = 1280, int height = 720) {
    Engine::DesktopWindow* shown = Window(error);
    if (!shown) return false;
    shown->MakeCurrent();
    Engine::RunSession run(options, setup);
    auto made = Engine::GlBackend::Create(error);
    if (!made) return false;
    Engine::GlBackend* gl = made.get();
    run.GetWorld().GetSystem<Engine::RenderSystem>().SetBackend(std::move(made));
    Engine::Screen::SetDisplay(width, height, shown->Dpi());
    const std::int64_t frames = run.FixedFrameCount();
    std::size_t next = 0;
    for (std::int64_t frame = 1; frame <= frames; ++frame) {
      run.GetWorld().Step(options.frameSeconds);
      for (; next < moments.size() && std::llround(moments[next].seconds / options.frameSeconds) <= frame; ++next) {
        Engine::PixelImage image;
        if (!gl->ReadFrame(image, error)) return false;
        moments[next].look(run.GetWorld(), image);
      }
    }
    run.Finish(static_cast<double>(frames) * options.frameSeconds);
    return true;
  }

 protected:
  void SetUp() override {
    std::string error;
    window = Window(error);
    if (!window) GTEST_SKIP() << "no window on this machine: " << error;
    window->MakeCurrent();
    Engine::HeadlessOptions o;
    o.inMemoryStore = true;
    session = std::make_unique<Engine::RunSession>(o, nullptr);
    auto made = Engine::GlBackend::Create(error);
    ASSERT_TRUE(made) << error;
    backend = made.get();
    World().GetSystem<Engine::RenderSystem>().SetBackend(std::move(made));
    Engine::Screen::SetDisplay(kWidth, kHeight, 160);
  }
  void TearDown() override { session.reset(); }

  Engine::World& World() { return session->GetWorld(); }
  // One frame, then the picture it left.
  Engine::PixelImage Frame() {
    World().Step(1.0f / 60.0f);
    Engine::PixelImage image;
    std::string error;
    EXPECT_TRUE(backend->ReadFrame(image, error)) << error;
    return image;
  }
  Engine::DesktopWindow* window = nullptr;
  std::unique_ptr<Engine::RunSession> session;
  Engine::GlBackend* backend = nullptr;
};

}  // namespace TestSupport
