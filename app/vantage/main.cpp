// vantage: the game. Without a window backend it runs headless and prints a one-line summary.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/scenes/Scenes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessRunner.h"

namespace {

constexpr const char* kUsage =
    "usage: vantage [--headless] [--seconds N] [--seed S] [--input FILE] [--data-dir DIR] [--audio silent|openal]\n"
    "               [--verbose]\n"
    "\n"
    "  --headless       run without a window (the only mode in this build)\n"
    "  --seconds N      simulated seconds to run (default 30)\n"
    "  --seed S         seed of the random generator (default 1)\n"
    "  --input FILE     a timed input script (see docs/input.md)\n"
    "  --data-dir DIR   where the game keeps its data (default $XDG_DATA_HOME/vantage)\n"
    "  --audio KIND     silent or openal (default: openal with a window, silent headless)\n"
    "  --verbose        log at debug level\n"
    "  --help           this text\n";

struct Options {
  bool headless = false;
  bool verbose = false;
  double seconds = 30;
  std::uint64_t seed = 1;
  std::string inputFile;
  std::string dataDir;
  std::string audio;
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
    } else if (a == "--audio") {
      if (!value(v) || (v != "silent" && v != "openal")) {
        std::fprintf(stderr, "vantage: --audio needs silent or openal\n%s", kUsage);
        return 2;
      }
      o.audio = v;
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
  if (!o.headless) std::fputs("vantage: no window backend in this build; running headless\n", stderr);

  Engine::HeadlessOptions run;
  run.seconds = o.seconds;
  run.seed = o.seed;
  run.startScene = Content::kSplashScene;
  run.dataDir = o.dataDir;
  if (!o.inputFile.empty()) {
    std::string error;
    auto script = Engine::InputScript::Load(o.inputFile, error);
    if (!script) {
      std::fprintf(stderr, "vantage: %s\n", error.c_str());
      return 2;
    }
    run.input = std::make_shared<Engine::InputScript>(std::move(*script));
  }
  const std::string audio = !o.audio.empty() ? o.audio : o.headless ? "silent" : "openal";
  auto summary = Engine::HeadlessRunner::Run(run, [&audio](Engine::World& world) {
    Engine::Audio::UseBackend(world, audio);
    Content::Install(world);
  });
  std::puts(summary.ToString().c_str());
  return 0;
}
