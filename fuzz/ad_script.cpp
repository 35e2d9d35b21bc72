// Arbitrary text as vendor/ads.json in the data folder, read as the simulated networks read it at
// the start. Whatever the file holds, the script comes out within its bounds (the file's values or
// the defaults), with at most one error line, and no log line carries a byte that is not printable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/vendor/AdScript.h"

using Engine::Vendor::AdScript;

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "ad script: %s\n", what);
  std::abort();
}

bool Printable(std::string_view text) {
  for (char c : text)
    if (c < ' ' || c > '~') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file = [] {
    Engine::Log::SetConsole(false);
    char folder[] = "/tmp/vantage-fuzz-ads-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    Engine::DataFolder::SetPath(folder);
    std::filesystem::create_directories(std::filesystem::path(folder) / "vendor");
    return std::filesystem::path(folder) / AdScript::FileName;
  }();
  {
    // A plain write: the atomic one syncs the disk on every input.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Fail("cannot write the file");
  }
  Engine::LogCapture log(Engine::LogLevel::Debug);
  const AdScript script = AdScript::Load();
  for (const auto& f : script.formats) {
    if (f.outcomes.empty() || f.outcomes.size() > 1000) Fail("an outcome cycle of the wrong length");
    if (!(f.loadDelay >= 0 && f.loadDelay <= AdScript::MaxSeconds)) Fail("a load delay out of bounds");
    if (!(f.countdown >= 0 && f.countdown <= AdScript::MaxSeconds)) Fail("a countdown out of bounds");
    if (!(f.revenue >= 0 && f.revenue <= 1000)) Fail("a revenue out of bounds");
    if (f.network.empty() || f.network.size() > 64 || !Printable(f.network)) Fail("a network name out of bounds");
  }
  if (log.Count(Engine::LogLevel::Error) > 1) Fail("more than one error for one file");
  for (const Engine::LogEntry& e : log.Entries())
    if (!Printable(e.text)) Fail("a log line with a byte that is not printable");
  return 0;
}
