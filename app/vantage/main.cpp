// vantage: the game. It opens a window when there is a display (else, or with --headless, it runs
// headless) and ends with a one-line summary.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/scenes/Scenes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/DesktopRunner.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/platform/QuitSignals.h"
#include "engine/render/RenderSystem.h"
#include "engine/vendor/AdSimulation.h"

namespace {

// Exit statuses (README.md lists them).
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;         // a bad command line or input script
constexpr int kExitNotSaved = 3;      // the run ended, but its preferences could not be saved
constexpr int kExitNoScreenshot = 4;  // the run ended, but the screenshot asked for was not saved

// One simulated year: far beyond any test or session, and well inside the frame counter.
constexpr double kMaxSeconds = 365.0 * 24 * 60 * 60;

// Holds the defaults; the rows of kOptions overwrite them during Parse, and main reads the result
// only if Parse returned nothing.
struct Options {
  bool headless = false;
  bool verbose = false;
  double seconds = 30;
  // Keeps a typed "--seconds 30" apart from the default 30: a window run stays open until closed
  // unless this is set.
  bool secondsGiven = false;
  std::uint64_t seed = 1;
  std::string inputFile;
  std::string dataDir;
  int windowWidth = 1280, windowHeight = 720;
  bool fullScreen = false;
  bool fixedFrame = false;
  std::string screenshot;
  std::string audio;  // empty: OpenAL with a window, silent headless
  bool debugLines = false;
};

template <class T>
bool ParseNumber(std::string_view text, T& out) {
  // The number has to fill the whole text: "12abc", "" and " 5" are all refused, as is a value too
  // large for the type. An unsigned target such as the seed also refuses "-1".
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

// What an option does with its value (flags get none); an error text refuses the command line.
using Apply = std::optional<std::string> (*)(Options&, std::string_view);

// One row serves both Parse and Usage, so an option and its help cannot drift apart.
struct OptionRow {
  const char* name;
  // Also decides whether Parse consumes the next argument.
  const char* value;  // the value's name in the usage, or nullptr for a flag
  const char* help;
  Apply apply;
};

// A new option needs a row here and a field in Options. The lambdas must capture nothing, or they
// would not convert to the plain function pointer Apply; they reach the options through their
// parameter. "--help" has no row because it ends the program, so Parse and Usage treat it apart.
const OptionRow kOptions[] = {
    {"--headless", nullptr, "run without a window",
     [](Options& o, std::string_view) -> std::optional<std::string> {
       o.headless = true;
       return {};
     }},
    {"--seconds", "N", "seconds to run, 0 to 31536000 (one year); default 30 headless, a window until closed",
     [](Options& o, std::string_view v) -> std::optional<std::string> {
       double s = 0;
       // from_chars accepts "inf" and "nan" for a double. A NaN would pass both range comparisons,
       // so isfinite is needed as well.
       if (!ParseNumber(v, s) || !std::isfinite(s) || s < 0 || s > kMaxSeconds)
         return "--seconds needs a number of seconds from 0 to 31536000 (one simulated year)";
       o.seconds = s;
       o.secondsGiven = true;
       return {};
     }},
    {"--seed", "S", "seed of the random generator (default 1)",
     [](Options& o, std::string_view v) -> std::optional<std::string> {
       if (!ParseNumber(v, o.seed)) return "--seed needs a whole number";
       return {};
     }},
    {"--input", "FILE", "a timed input script (see docs/input.md)",
     [](Options& o, std::string_view v) -> std::optional<std::string> {
       if (v.empty()) return "--input needs a file name";
       o.inputFile = v;
       return {};
     }},
    {"--data-dir", "DIR", "where the game keeps its data (default $XDG_DATA_HOME/vantage)",
     [](Options& o, std::string_view v) -> std::optional<std::string> {
       if (v.empty()) return "--data-dir needs a folder name";
       o.dataDir = v;
       return {};
     }},
    {"--audio", "KIND", "silent or openal (default: openal with a window, silent headless)",
     [](Options& o, std::string_view v) -> std::optional<std::string> {
       // Refused here, so the audio name is either one of these two or empty, and empty lets main
       // choose by kind of run.
       if (v != "silent" && v != "openal") return "--audio needs silent or openal";
       o.audio = v;
       return {};
     }},
    {"--verbose", nullptr, "log at debug level",
     [](Options& o, std::string_view) -> std::optional<std::string> {
       o.verbose = true;
       return {};
     }},
    {"--window", "WxH", "the window's size (default 1280x720)",
     [](Options& o, std::string_view v) -> std::optional<std::string> {
       const std::size_t x = v.find('x');
       // A missing x has to be caught before the substr calls, since npos + 1 wraps to 0. "1280x"
       // fails because the height is empty, and "1280x720x2" because "720x2" is not wholly a
       // number.
       if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), o.windowWidth) ||
           !ParseNumber(v.substr(x + 1), o.windowHeight) || o.windowWidth < 1 || o.windowHeight < 1 ||
           o.windowWidth > 16384 || o.windowHeight > 16384)
         return "--window needs a size such as 1280x720 (each side 1 to 16384)";
       return {};
     }},
    {"--fullscreen", nullptr, "fill the display",
     [](Options& o, std::string_view) -> std::optional<std::string> {
       o.fullScreen = true;
       return {};
     }},
    {"--fixed-frame", nullptr, "1/60 s a frame whatever the clock, so a window run ends as a headless one",
     [](Options& o, std::string_view) -> std::optional<std::string> {
       o.fixedFrame = true;
       return {};
     }},
    {"--debug-lines", nullptr, "draw the game's debug lines, such as where the hero looks",
     [](Options& o, std::string_view) -> std::optional<std::string> {
       o.debugLines = true;
       return {};
     }},
    {"--screenshot", "FILE", "save the last frame as a PNG file at exit",
     [](Options& o, std::string_view v) -> std::optional<std::string> {
       if (v.empty()) return "--screenshot needs a file name";
       o.screenshot = v;
       return {};
     }},
};

// Builds the text from kOptions: first one line with the options in brackets, then a row of help
// for each.
std::string Usage() {
  std::string text = "usage: vantage";
  for (const auto& o : kOptions) text += std::string(" [") + o.name + (o.value ? std::string(" ") + o.value : "") + "]";
  text += "\n\n";
  auto row = [&](std::string left, const char* help) {
    // Pads the left part to 17 columns, or by one space if it is already that long. "--seconds N"
    // has 11 characters and gets 6 spaces; "--screenshot FILE" has 17 and becomes 18, so its help
    // starts one column later.
    left.resize(std::max<std::size_t>(left.size() + 1, 17), ' ');
    text += "  " + left + help + "\n";
  };
  for (const auto& o : kOptions) row(std::string(o.name) + (o.value ? std::string(" ") + o.value : ""), o.help);
  row("--help", "this text");
  text +=
      "\nexit status: 0 done, 2 bad command line or input script, 3 the run ended but its preferences could not "
      "be saved, 4 the run ended but the screenshot could not be saved\n";
  return text;
}

// Returns the exit code to stop with, or nothing to go on.
std::optional<int> Parse(int argc, char** argv, Options& o) {
  // Arguments take effect from left to right, so a repeated option keeps its last value. "--help"
  // stops at once with status 0, whatever follows it, but a bad option before it has already ended
  // with 2.
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(Usage().c_str(), stdout);
      return kExitOk;
    }
    const OptionRow* row = nullptr;
    // The comparison is by content, as a is a string_view, and has to match the whole name;
    // abbreviations are not recognised.
    for (const auto& candidate : kOptions)
      if (a == candidate.name) row = &candidate;
    if (!row) {
      std::fprintf(stderr, "vantage: unknown option '%s'\n%s", argv[i], Usage().c_str());
      return kExitUsage;
    }
    std::optional<std::string> error;
    // Only a missing argument is caught here. The next one is taken as the value even if it looks
    // like an option: "--input --verbose" names a file called "--verbose".
    if (row->value && i + 1 >= argc)
      error = std::string(row->name) + " needs a value (" + row->value + ")";
    else
      error = row->apply(o, row->value ? std::string_view(argv[++i]) : std::string_view());
    if (error) {
      std::fprintf(stderr, "vantage: %s\n%s", error->c_str(), Usage().c_str());
      return kExitUsage;
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  Engine::QuitSignals::Install();
  Options o;
  if (auto code = Parse(argc, argv, o)) return *code;
  Engine::Log::SetMinimumLevel(o.verbose ? Engine::LogLevel::Debug : Engine::LogLevel::Info);
  // The game's log filter quietens the console later on; --verbose keeps every line there.
  if (o.verbose) Engine::Log::PinConsoleLevel(Engine::LogLevel::Debug);
  // Filled once and used twice: copied into the window run's options, and passed as it is to the
  // headless run that replaces a window that failed.
  Engine::HeadlessOptions run;
  run.seconds = o.seconds;
  run.seed = o.seed;
  run.startScene = Content::kSplashScene;
  run.dataDir = o.dataDir;
  run.screenshot = o.screenshot;
  // Loaded before either runner starts, so an unusable script ends with the usage status and no
  // window opens.
  if (!o.inputFile.empty()) {
    std::string error;
    auto script = Engine::InputScript::Load(o.inputFile, error);
    if (!script) {
      std::fprintf(stderr, "vantage: %s\n", error.c_str());
      return kExitUsage;
    }
    // Shared ownership lets the copy in desktop.run and run itself refer to one script.
    run.input = std::make_shared<Engine::InputScript>(std::move(*script));
  }
  // Sound as asked, else OpenAL in a window and silence headless (also when the window failed).
  const auto installWith = [&o](const char* fallbackAudio) {
    std::string audio = !o.audio.empty() ? o.audio : fallbackAudio;
    // Takes its own copies of the audio name and the flag, because the local audio string is gone
    // once installWith returns.
    return [audio, debugLines = o.debugLines](Engine::World& world) {
      Engine::Audio::UseBackend(world, audio);
      world.GetSystem<Engine::RenderSystem>().Settings().debugLines = debugLines;
      Content::Install(world);
    };
  };
  std::optional<Engine::RunSummary> summary;
  // Nobody presses an ad's close button in a replay of fixed frames or a headless run.
  Engine::Vendor::AdSimulation::SetUnattended(o.headless || o.fixedFrame);
  if (!o.headless) {
    Engine::DesktopOptions desktop;
    desktop.run = run;
    // Without "--seconds" the window stays open until it is closed, and the default of 30 does not
    // end it.
    desktop.untilClosed = !o.secondsGiven;
    desktop.width = o.windowWidth;
    desktop.height = o.windowHeight;
    desktop.fullScreen = o.fullScreen;
    desktop.fixedFrame = o.fixedFrame;
    std::string why;
    // An empty result means that no window run took place; the reason is in why, and the headless
    // run below takes over.
    summary = Engine::DesktopRunner::Run(desktop, installWith("openal"), why);
    if (!summary) std::fprintf(stderr, "vantage: no window: %s; running headless\n", why.c_str());
  }
  // Reached without a summary both with "--headless" and after a failed window. In the second case
  // run still holds the 30 second default if no time was given.
  if (!summary) {
    // Needed again after a failed window, because the earlier call had counted on someone being
    // there unless frames were fixed.
    Engine::Vendor::AdSimulation::SetUnattended(true);
    summary = Engine::HeadlessRunner::Run(run, installWith("silent"));
  }
  std::puts(summary->ToString().c_str());
  // Tested before the screenshot, so a run that fails at both ends with 3, not 4.
  if (!summary->notSaved.empty()) return kExitNotSaved;
  // An absent screenshot result is no failure; only one that is present and not ok changes the
  // exit status.
  if (summary->screenshot && !summary->screenshot->ok) {
    std::fprintf(stderr, "vantage: no screenshot: %s\n", summary->screenshot->error.c_str());
    return kExitNoScreenshot;
  }
  return kExitOk;
}
