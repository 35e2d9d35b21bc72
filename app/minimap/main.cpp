// minimap: writes the city's top-down minimap picture and its world rectangle, at build time.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "content/city/CityData.h"
#include "content/city/CityLayout.h"
#include "content/city/Minimap.h"
#include "engine/render/ScreenCapture.h"
#include "engine/storage/DataFolder.h"

namespace {

// The demo city's file is under 40 KB; a city file is read whole, so it is capped.
constexpr std::uint64_t kMaxCityBytes = 16 << 20;

constexpr const char* kUsage =
    "usage: minimap --city FILE --out DIR [--pixels N]\n"
    "  writes DIR/minimap.png and DIR/minimap.json (the world rectangle the picture covers)\n";

}  // namespace

// Returns 2 for a bad command line, 1 when the city cannot be read or parsed or a result cannot be
// written, and 0 once both files are in place. The picture is written before the rectangle, so a
// failure at the rectangle leaves the new picture behind.
int main(int argc, char** argv) {
  std::string cityFile, outDir;
  int pixels = 1000;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--city" && i + 1 < argc) {
      cityFile = argv[++i];
    } else if (a == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (a == "--pixels" && i + 1 < argc) {
      // Text that is not a number gives 0 here, which the range check after the loop turns into
      // the usage message.
      pixels = std::atoi(argv[++i]);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (cityFile.empty() || outDir.empty() || pixels < 16 || pixels > 8192) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string error;
  const auto text = Engine::ReadWholeFile(cityFile, &error, kMaxCityBytes);
  if (!text) {
    std::fprintf(stderr, "minimap: cannot read %s: %s; no minimap was drawn\n", cityFile.c_str(),
                 error.empty() ? "No such file or directory" : error.c_str());
    return 1;
  }
  try {
    const Content::City::CityData city = Content::City::ParseCity(*text);
    const Content::City::Layout layout = Content::City::MakeLayout(city);
    std::error_code ec;
    // The error_code overload does not throw, which matters because the catch below takes only
    // CityDataError.
    std::filesystem::create_directories(outDir, ec);
    const std::string png = (std::filesystem::path(outDir) / "minimap.png").string();
    if (!Engine::ScreenCapture::WritePng(Content::City::DrawMinimap(city, layout, pixels), png, error)) {
      std::fprintf(stderr, "minimap: %s\n", error.c_str());
      return 1;
    }
    const std::string rect = (std::filesystem::path(outDir) / "minimap.json").string();
    // Written beside the target and renamed over it, so a write cut short never leaves half a
    // minimap.json.
    std::ofstream out(rect + ".part", std::ios::binary | std::ios::trunc);
    out << Content::City::MinimapRect(city, pixels, "minimap.png");
    // Closing flushes the buffer, so a late write error shows in the stream's state before the
    // rename is decided.
    out.close();
    // The rename runs only when the stream is good; it returns nothing, so the comma hands its ec
    // to the test. Success clears ec, so nothing left from create_directories counts.
    if (!out || (std::filesystem::rename(rect + ".part", rect, ec), ec)) {
      std::fprintf(stderr, "minimap: cannot write %s\n", rect.c_str());
      return 1;
    }
  } catch (const Content::City::CityDataError& e) {
    std::fprintf(stderr, "minimap: %s\n", e.what());
    return 1;
  }
  return 0;
}
