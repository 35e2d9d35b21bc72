// A look at the city from anywhere: loads the "Game" scene in a hidden window, lets it settle, then
// for each view puts a camera of its own (the game camera's clip, fog and culling) at the eye,
// looking at the target, and saves the frame as a PNG. A development tool; run it on a display, or
// as tests/support/with-display build/bin/cityview ...
//
//   cityview [--frames N] EYE_X,EYE_Y,EYE_Z:AT_X,AT_Y,AT_Z:FILE.png ...
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/scenes/Scenes.h"
#include "content/settings/ProjectLayers.h"
#include "engine/core/Log.h"
#include "engine/core/math/Quaternion.h"
#include "engine/platform/DesktopWindow.h"
#include "engine/platform/RunSession.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/gl/GlBackend.h"

using namespace Engine;

namespace {

struct View {
  Vector3 eye, at;
  std::string file;
};

bool ParseVector(const std::string& text, Vector3& v) {
  return std::sscanf(text.c_str(), "%f,%f,%f", &v.x, &v.y, &v.z) == 3;
}

bool ParseView(const std::string& text, View& v) {
  const auto a = text.find(':'), b = a == std::string::npos ? a : text.find(':', a + 1);
  if (b == std::string::npos) return false;
  v.file = text.substr(b + 1);
  return ParseVector(text.substr(0, a), v.eye) && ParseVector(text.substr(a + 1, b - a - 1), v.at) && !v.file.empty();
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 330;  // past the splash, the menu and the settling of the static batches
  std::vector<View> views;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
      continue;
    }
    View v;
    if (!ParseView(arg, v)) {
      std::fprintf(stderr, "cityview: not a view: %s (EYE_X,EYE_Y,EYE_Z:AT_X,AT_Y,AT_Z:FILE.png)\n", arg.c_str());
      return 2;
    }
    views.push_back(v);
  }
  if (views.empty()) {
    std::fprintf(stderr, "usage: cityview [--frames N] EYE_X,EYE_Y,EYE_Z:AT_X,AT_Y,AT_Z:FILE.png ...\n");
    return 2;
  }
  LogCapture quiet(LogLevel::Error);
  std::string error;
  WindowOptions wo;
  wo.hidden = true;
  auto window = DesktopWindow::Open(wo, error);
  if (!window) {
    std::fprintf(stderr, "cityview: %s\n", error.c_str());
    return 1;
  }
  HeadlessOptions o;
  o.inMemoryStore = true;
  o.startScene = "Game";
  RunSession session(o, [](World& world) { Content::Install(world); });
  auto backend = GlBackend::Create(error);
  if (!backend) {
    std::fprintf(stderr, "cityview: %s\n", error.c_str());
    return 1;
  }
  session.GetWorld().GetSystem<RenderSystem>().SetBackend(std::move(backend));
  Screen::SetDisplay(1280, 720, 160);
  for (int i = 0; i < frames; ++i) session.GetWorld().Step(1.0f / 60.0f);
  Camera* game = Camera::Main();
  GameObject* eye = GameObject::Create("CityViewEye");
  auto* cam = eye->AddComponent<Camera>();
  cam->SetDepth(100);
  cam->SetFarClipPlane(game ? game->FarClipPlane() : 200);
  cam->SetCullingMask(Content::Masks::MainCamera);
  cam->SetLayerCullDistances(Content::LayerCullDistances());
  int failed = 0;
  for (const View& v : views) {
    eye->transform()->SetPosition(v.eye);
    eye->transform()->SetRotation(Quaternion::LookRotation(v.at - v.eye, {0, 1, 0}));
    for (int i = 0; i < 3; ++i) session.GetWorld().Step(1.0f / 60.0f);
    auto saved = ScreenCapture::CaptureScreenshot(v.file);
    if (!saved.ok) {
      std::fprintf(stderr, "cityview: %s: %s\n", v.file.c_str(), saved.error.c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
