#include "engine/storage/TextResources.h"

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"

#include <cstdlib>
#include <system_error>

namespace Engine {
namespace fs = std::filesystem;

fs::path TextResources::ContentRoot() {
  if (const char* dir = std::getenv("VANTAGE_CONTENT_DIR"); dir && *dir) return dir;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path beside = exe.parent_path() / ".." / ".." / "content";
    if (fs::is_directory(beside, ec)) return beside.lexically_normal();
  }
  return VANTAGE_SOURCE_CONTENT_DIR;
}

std::optional<std::string> TextResources::Load(std::string_view path) {
  if (!DataFolder::IsSafeRelativePath(path)) {
    Log::Error("TextResources: refused path \"{0}\": it must be relative and stay inside the content folder",
               std::string(path));
    return std::nullopt;
  }
  fs::path file = ContentRoot() / fs::path(path);
  std::string error;
  auto text = ReadWholeFile(file, &error);
  if (!text && !error.empty()) Log::Error("TextResources: cannot read {0}: {1}", file.string(), error);
  return text;
}

}  // namespace Engine
