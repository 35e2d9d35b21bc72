/*
 * Finds and reads shipped files by relative path: Load asks Locate for the first match in
 * ContentRoots, where the project's content folder comes before the build tree's, and reads it
 * under a size cap.
 */
#include "engine/storage/TextResources.h"

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"

#include <cstdlib>
#include <system_error>

namespace Engine {
namespace fs = std::filesystem;

fs::path TextResources::ContentRoot() {
  // An empty variable counts as unset, and a set one is used without checking that the folder
  // exists.
  if (const char* dir = std::getenv("VANTAGE_CONTENT_DIR"); dir && *dir) return dir;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path beside = exe.parent_path() / ".." / ".." / "content";
    if (fs::is_directory(beside, ec)) return beside.lexically_normal();
  }
  return VANTAGE_SOURCE_CONTENT_DIR;
}

fs::path TextResources::BuildContentRoot() {
  if (const char* dir = std::getenv("VANTAGE_BUILD_CONTENT_DIR"); dir && *dir) return dir;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path beside = exe.parent_path() / ".." / "content";
    if (fs::is_directory(beside, ec)) return beside.lexically_normal();
  }
  return VANTAGE_BUILD_CONTENT_DIR;
}

std::vector<fs::path> TextResources::ContentRoots() {
  std::vector<fs::path> roots{ContentRoot()};
  fs::path built = BuildContentRoot();
  std::error_code ec;
  // When both lead to the same folder it is searched once. If either is missing, equivalent
  // returns false and the build root stays in the list.
  if (!fs::equivalent(roots.front(), built, ec)) roots.push_back(std::move(built));
  return roots;
}

std::optional<fs::path> TextResources::Locate(std::string_view path) {
  // Checked before joining, because an absolute path would replace root in the / operator and ".."
  // could climb out of it.
  if (!DataFolder::IsSafeRelativePath(path)) {
    Log::Error("TextResources: refused path \"{0}\": it must be relative and stay inside the content folder",
               std::string(path));
    return std::nullopt;
  }
  std::error_code ec;
  for (const fs::path& root : ContentRoots()) {
    fs::path file = root / fs::path(path);
    if (fs::exists(fs::status(file, ec))) return file;
  }
  return std::nullopt;
}

std::optional<std::string> TextResources::Load(std::string_view path, std::uint64_t maxBytes, std::string* error) {
  if (error) error->clear();
  // A missing file is an ordinary answer; Locate logs an unsafe path.
  auto found = Locate(path);
  if (!found) return std::nullopt;
  return ReadFileOrReport(*found, maxBytes, error, "TextResources");
}

}  // namespace Engine
