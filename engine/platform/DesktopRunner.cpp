#include "engine/platform/DesktopRunner.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui/backends/imgui_impl_sdl.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "engine/core/Log.h"
#include "engine/platform/DesktopWindow.h"
#include "engine/platform/QuitSignals.h"
#include "engine/platform/RunSession.h"
#include "engine/platform/SdlInput.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/ui/Gui.h"

namespace Engine {
namespace {

// ImGui's SDL backend gives the GUI the display size, the clipboard and mouse cursors; its key
// table is put back, since keys reach the GUI through the engine's input as in headless runs.
class GuiPlatform {
 public:
  GuiPlatform(GuiSystem& gui, DesktopWindow& window) : context_(gui.Context()) {
    Scope scope(context_);
    ImGuiIO& io = ImGui::GetIO();
    std::copy(std::begin(io.KeyMap), std::end(io.KeyMap), keys_.begin());
    ImGui_ImplSDL2_InitForOpenGL(window.Handle(), window.GlContext());
    std::copy(keys_.begin(), keys_.end(), std::begin(io.KeyMap));
  }
  ~GuiPlatform() {
    Scope scope(context_);
    ImGui_ImplSDL2_Shutdown();
  }
  GuiPlatform(const GuiPlatform&) = delete;
  GuiPlatform& operator=(const GuiPlatform&) = delete;
  // While the game hides or locks the cursor, the GUI must not show it again.
  void NewFrame(bool cursorIsTheGames) {
    Scope scope(context_);
    ImGuiIO& io = ImGui::GetIO();
    if (cursorIsTheGames)
      io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    else
      io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
    ImGui_ImplSDL2_NewFrame();
  }

 private:
  struct Scope {
    explicit Scope(ImGuiContext* c) : previous(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(c); }
    ~Scope() { ImGui::SetCurrentContext(previous); }
    ImGuiContext* previous;
  };
  ImGuiContext* context_;
  std::array<int, ImGuiKey_COUNT> keys_{};
};

}  // namespace

std::optional<RunSummary> DesktopRunner::Run(const DesktopOptions& options, const HeadlessRunner::Setup& setup,
                                             std::string& error) {
  WindowOptions wo;
  wo.width = options.width;
  wo.height = options.height;
  wo.fullScreen = options.fullScreen;
  auto window = DesktopWindow::Open(wo, error);
  if (!window) return std::nullopt;
  auto backend = GlBackend::Create(error);
  if (!backend) return std::nullopt;
  GlBackend* gl = backend.get();

  auto sdl = std::make_shared<SdlInput>(*window);
  sdl->SetScript(options.run.input);
  HeadlessOptions run = options.run;
  // Only a replay of fixed frames keeps to the simulated clock; a played window runs on the real one.
  run.simulatedWallClock = options.fixedFrame;
  run.input = sdl;
  std::optional<RunSummary> summary;
  {
    RunSession session(run, setup);
    World& world = session.GetWorld();
    InputSystem& input = world.GetSystem<InputSystem>();
    // The mouse is the touch pointer, as on the phone the game is made for.
    input.SetSimulateTouchWithMouse(true);
    RenderSystem& render = world.GetSystem<RenderSystem>();
    render.SetBackend(std::move(backend));
    PixelSize fb = window->DrawableSize();
    Screen::SetDisplay(fb.width, fb.height, window->Dpi());
    Screen::SetFullScreen(window->FullScreen());
    GuiPlatform guiPlatform(world.GetSystem<GuiSystem>(), *window);

    // What the window is now, so changes the game makes to the screen can be told apart.
    ScreenState shown = render.Settings().screen;
    CursorLockMode lock = input.CursorLockState();
    bool cursorVisible = input.CursorVisible();
    window->SetCursor(lock, cursorVisible);

    const std::int64_t fixedFrames = session.FixedFrameCount();
    double simulated = 0;
    auto last = std::chrono::steady_clock::now();
    for (std::int64_t frame = 0;; ++frame) {
      if (QuitSignals::Requested()) {
        Log::Warning("Window run: quitting on signal {0} after {1} frames", QuitSignals::Requested(), frame);
        break;
      }
      if (!options.untilClosed) {
        if (options.fixedFrame ? frame >= fixedFrames : simulated >= options.run.seconds) break;
      }
      float dt = options.run.frameSeconds;
      auto now = std::chrono::steady_clock::now();
      if (!options.fixedFrame && frame > 0) dt = std::chrono::duration<float>(now - last).count();
      last = now;
      PixelSize drawable = window->DrawableSize();
      gl->SetPresentTarget(0, drawable.width, drawable.height);
      guiPlatform.NewFrame(!cursorVisible || lock == CursorLockMode::Locked);
      world.Step(dt);
      simulated += dt;
      window->Swap();

      if (int focus = sdl->TakeFocusChange()) world.ApplicationPause(focus < 0);
      if (sdl->QuitRequested()) break;
      // The game asked for another size or mode: the window follows, then reports its real size.
      ScreenState& screen = render.Settings().screen;
      if (screen.fullScreen != shown.fullScreen) window->SetFullScreen(screen.fullScreen);
      if (!screen.fullScreen && (screen.width != shown.width || screen.height != shown.height))
        window->SetSize(screen.width, screen.height);
      shown = screen;
      if (input.CursorLockState() != lock || input.CursorVisible() != cursorVisible) {
        lock = input.CursorLockState();
        cursorVisible = input.CursorVisible();
        window->SetCursor(lock, cursorVisible);
      }
    }
    summary = session.Finish(simulated);
  }
  return summary;
}

}  // namespace Engine
