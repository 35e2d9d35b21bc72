#pragma once
// A hidden 320 x 240 window shared by a test program (SDL's video is process-wide), and a fresh
// world per test set up as a run sets it up, drawing through the OpenGL backend. Without a
// display the tests skip and say why.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/DesktopWindow.h"
#include "engine/platform/RunSession.h"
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
  // Pixels from the bottom-left, as screen points are.
  static Engine::Color At(const Engine::PixelImage& image, int x, int y) {
    return image.GetPixel(x, image.height - 1 - y);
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
