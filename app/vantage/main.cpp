// vantage: the game. It opens a window when there is a display (else, or with --headless, it runs
// headless) and ends with a one-line summary.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/scenes/Scenes.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopRunner.h"
#include "engine/platform/HeadlessRunner.h"

namespace {

constexpr const char* kUsage =
    "usage: vantage [--headless] [--seconds N] [--seed S] [--input FILE] [--data-dir DIR] [--verbose]\n"
    "               [--window WxH] [--fullscreen] [--fixed-frame] [--screenshot FILE]\n"
    "\n"
    "  --headless       run without a window\n"
    "  --seconds N      seconds to run (default: 30 headless; in a window, until it is closed)\n"
    "  --seed S         seed of the random generator (default 1)\n"
    "  --input FILE     a timed input script (see docs/input.md)\n"
    "  --data-dir DIR   where the game keeps its data (default $XDG_DATA_HOME/vantage)\n"
    "  --verbose        log at debug level\n"
    "  --window WxH     the window's size (default 1280x720)\n"
    "  --fullscreen     fill the display\n"
    "  --fixed-frame    1/60 s a frame whatever the clock, so a window run ends as a headless one\n"
    "  --screenshot F   save the last frame as a PNG file at exit\n"
    "  --help           this text\n";

struct Options {
  bool headless = false;
  bool verbose = false;
  double seconds = 30;
  bool secondsGiven = false;
  int windowWidth = 1280, windowHeight = 720;
  bool fullScreen = false;
  bool fixedFrame = false;
  std::string screenshot;
  std::uint64_t seed = 1;
  std::string inputFile;
  std::string dataDir;
};

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// Returns the exit code to stop with, or nothing to go on.
std::optional<int> Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--seconds") {
      if (!value(v) || !ParseNumber(v, o.seconds) || !(o.seconds >= 0)) {
        std::fprintf(stderr, "vantage: --seconds needs a number of seconds\n%s", kUsage);
        return 2;
      }
      o.secondsGiven = true;
    } else if (a == "--seed") {
      if (!value(v) || !ParseNumber(v, o.seed)) {
        std::fprintf(stderr, "vantage: --seed needs a whole number\n%s", kUsage);
        return 2;
      }
    } else if (a == "--input") {
      if (!value(v)) {
        std::fprintf(stderr, "vantage: --input needs a file\n%s", kUsage);
        return 2;
      }
      o.inputFile = v;
    } else if (a == "--data-dir") {
      if (!value(v)) {
        std::fprintf(stderr, "vantage: --data-dir needs a folder\n%s", kUsage);
        return 2;
      }
      o.dataDir = v;
    } else if (a == "--window") {
      std::size_t x = std::string_view::npos;
      if (value(v)) x = v.find('x');
      if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), o.windowWidth) ||
          !ParseNumber(v.substr(x + 1), o.windowHeight) || o.windowWidth < 1 || o.windowHeight < 1) {
        std::fprintf(stderr, "vantage: --window needs a size such as 1280x720\n%s", kUsage);
        return 2;
      }
    } else if (a == "--fullscreen") {
      o.fullScreen = true;
    } else if (a == "--fixed-frame") {
      o.fixedFrame = true;
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) {
        std::fprintf(stderr, "vantage: --screenshot needs a file\n%s", kUsage);
        return 2;
      }
      o.screenshot = v;
    } else {
      std::fprintf(stderr, "vantage: unknown option '%s'\n%s", argv[i], kUsage);
      return 2;
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (auto code = Parse(argc, argv, o)) return *code;
  Engine::Log::SetMinimumLevel(o.verbose ? Engine::LogLevel::Debug : Engine::LogLevel::Info);
  Engine::HeadlessOptions run;
  run.seconds = o.seconds;
  run.seed = o.seed;
  run.startScene = Content::kSplashScene;
  run.dataDir = o.dataDir;
  run.screenshot = o.screenshot;
  if (!o.inputFile.empty()) {
    std::string error;
    auto script = Engine::InputScript::Load(o.inputFile, error);
    if (!script) {
      std::fprintf(stderr, "vantage: %s\n", error.c_str());
      return 2;
    }
    run.input = std::make_shared<Engine::InputScript>(std::move(*script));
  }
  const auto install = [](Engine::World& world) { Content::Install(world); };
  std::optional<Engine::RunSummary> summary;
  if (!o.headless) {
    Engine::DesktopOptions desktop;
    desktop.run = run;
    desktop.untilClosed = !o.secondsGiven;
    desktop.width = o.windowWidth;
    desktop.height = o.windowHeight;
    desktop.fullScreen = o.fullScreen;
    desktop.fixedFrame = o.fixedFrame;
    std::string why;
    summary = Engine::DesktopRunner::Run(desktop, install, why);
    if (!summary) std::fprintf(stderr, "vantage: no window: %s; running headless\n", why.c_str());
  }
  if (!summary) summary = Engine::HeadlessRunner::Run(run, install);
  std::puts(summary->ToString().c_str());
  if (summary->screenshot && !summary->screenshot->ok) {
    std::fprintf(stderr, "vantage: no screenshot: %s\n", summary->screenshot->error.c_str());
    return 1;
  }
  return 0;
}
