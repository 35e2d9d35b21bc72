#pragma once
// Files shipped with the game under the project's content/ folder, read by relative path. Files
// made at build time (baked sounds) sit in the build tree's content folder, searched after it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class TextResources {
 public:
  // The text of content/<path> ("data/x.json"); nothing when the file is missing or the path
  // would leave the content folder (that is logged as an error).
  static std::optional<std::string> Load(std::string_view path);

  // The content folder: $VANTAGE_CONTENT_DIR when set, else ../../content beside the executable
  // (build/bin/vantage), else the source tree's content/ the build was made from.
  static std::filesystem::path ContentRoot();
  // The build tree's content folder: $VANTAGE_BUILD_CONTENT_DIR when set, else ../content beside
  // the executable (build/bin/vantage), else the one of the build this was made in.
  static std::filesystem::path BuildContentRoot();
  // The folders searched, in order: ContentRoot(), then BuildContentRoot().
  static std::vector<std::filesystem::path> ContentRoots();
  // The first file at <root>/<path> in ContentRoots(); nothing when none exists or the path is
  // unsafe (logged as an error).
  static std::optional<std::filesystem::path> Locate(std::string_view path);
};

}  // namespace Engine
